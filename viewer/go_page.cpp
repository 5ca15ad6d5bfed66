// The dialog that asks the preview for a page number.
#include "viewer/go_page.h"

#include "platform/windowing/application.h"

TGoPageForm::TGoPageForm(TComponent* AOwner) : TModalForm(AOwner) {
    SetCaption("Go to Page Number");
    Font().SetName("Tahoma");
    Font().SetStyle({fsBold});
    SetBounds(0, 0, 220, 118);
    Bevel1 = new TPanel(this);
    Bevel1->SetParent(this);
    Bevel1->SetBounds(8, 8, 204, 56);
    Bevel1->SetBevelOuter(bvLowered);
    PageNum = new TSpinEdit(this);
    PageNum->SetParent(this);
    PageNum->SetBounds(20, 20, 180, 26);
    PageNum->UseFont(Font().Name(), 10);
    PageNum->SetMinValue(1);
    PageNum->SetValue(1);
    PageNum->OnEnter = [this](TObject*) { PageNumEnter(); };
    PageNum->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        PageNumKeyDown(key, shift);
    };
    OKBtn = new TBitBtn(this);
    OKBtn->SetParent(this);
    OKBtn->SetBounds(20, 76, 80, 26);
    OKBtn->SetCaption("OK");
    OKBtn->SetKind(bkOK);
    OKBtn->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(120, 76, 80, 26);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->SetKind(bkCancel);
    CancelBtn->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
}

void TGoPageForm::DoShow() {
    // The number box is the active control: typing goes there at once.
    PageNum->SetFocus();
    TModalForm::DoShow();
}

// Selects the whole number on entry, so that the first digit typed replaces it instead of being
// added to it.
void TGoPageForm::PageNumEnter() {
    PageNum->SelectAll();
}

// Runs the OK button's own handler on Enter, so both ways of confirming give the same result. The
// key is zeroed first, which marks it as handled.
void TGoPageForm::PageNumKeyDown(uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        OKBtn->OnClick(OKBtn);
    }
}
