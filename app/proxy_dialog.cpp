#include "app/proxy_dialog.h"

#include "app/new_control.h"
#include "platform/windowing/application.h"
#include "platform/windowing/modal_forms.h"

TProxyForm::TProxyForm(TComponent* AOwner) : TForm(AOwner) {
    if (TForm::MainForm() == this) TForm::SetMainForm(nullptr);
    SetName("ProxyForm");
    SetCaption("Proxy");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetBounds(Left(), Top(), 299, 122);
    Font().SetName("MS Sans Serif");
    Label1 = NewControl<TLabel>(this, this, "Label1");
    Label1->SetCaption("Proxy");
    Label1->SetBounds(16, 8, 60, 16);
    ProxyEdit = NewControl<TEdit>(this, this, "ProxyEdit");
    ProxyEdit->SetText("");
    ProxyEdit->SetBounds(16, 26, 177, 21);
    Label2 = NewControl<TLabel>(this, this, "Label2");
    Label2->SetCaption("Port");
    Label2->SetBounds(208, 8, 40, 16);
    PortEdit = NewControl<TEdit>(this, this, "PortEdit");
    PortEdit->SetText("80");
    PortEdit->SetBounds(208, 26, 57, 21);
    OKBurron = NewControl<TBitBtn>(this, this, "OKBurron");
    OKBurron->SetCaption("OK");
    OKBurron->SetKind(bkOK);
    OKBurron->SetBounds(56, 80, 77, 27);
    OKBurron->OnClick = [this](TObject*) {
        ModalResult = mrOk;
        Close();
    };
    CancelButton = NewControl<TBitBtn>(this, this, "CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetKind(bkCancel);
    CancelButton->SetBounds(160, 80, 77, 27);
    CancelButton->OnClick = [this](TObject*) {
        ModalResult = mrCancel;
        Close();
    };
}

int TProxyForm::ShowModal() {
    // Starting from cancel makes a close without either button count as a cancel, and stops an
    // earlier OK from carrying over.
    ModalResult = mrCancel;
    ShowModalForm(this);
    return ModalResult;
}
