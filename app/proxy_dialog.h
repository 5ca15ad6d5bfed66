#pragma once

#include "platform/windowing/form_widgets.h"
#include "platform/windowing/forms.h"
#include "platform/windowing/text_controls.h"

// The proxy dialog: the host and port every fetch goes through. The main
// window fills both edits, shows it and takes both texts back on OK.
class TProxyForm : public TForm {
  public:
    explicit TProxyForm(TComponent* AOwner);

    TLabel* Label1;
    TEdit* ProxyEdit;
    TLabel* Label2;
    TEdit* PortEdit;
    TBitBtn* OKBurron;
    TBitBtn* CancelButton;

    // Shows the dialog until a button closes it: mrOk or mrCancel.
    int ShowModal();
    int ModalResult = 0;
};
