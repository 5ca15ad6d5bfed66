// The dialog that asks the preview for a page number.
#include "viewer/go_page.h"

#include <algorithm>

#include "platform/application.h"

TGoPageForm::TGoPageForm(TComponent* AOwner) : TModalForm(AOwner) {
    SetCaption("Go to Page Number");
    Font().SetName("Tahoma");
    Font().SetStyle({fsBold});
    SetBounds(0, 0, 220, 110);
    PageNum = new TLabel(this);
    PageNum->SetParent(this);
    PageNum->SetBounds(20, 14, 180, 24);
    OKBtn = new TBitBtn(this);
    OKBtn->SetParent(this);
    OKBtn->SetBounds(20, 56, 80, 26);
    OKBtn->SetCaption("OK");
    OKBtn->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(120, 56, 80, 26);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->SetCancel(true);
    CancelBtn->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    SetValue(1);
}

void TGoPageForm::SetValue(int value) {
    value_ = std::clamp(value, MinValue, std::max(MinValue, MaxValue));
    PageNum->SetCaption(std::to_string(value_));
}
