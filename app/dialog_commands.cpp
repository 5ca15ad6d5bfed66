#include <memory>

#include "app/about_box.h"
#include "app/main_form.h"
#include "app/proxy_dialog.h"
#include "platform/windowing/application.h"
#include "platform/windowing/modal_forms.h"

namespace {

// Searches depth first below parent, whose own name is not tested; null when no item matches.
TMenuItem* FindItem(TMenuItem* parent, const std::string& name) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Name() == name) return item;
        if (TMenuItem* inner = FindItem(item, name)) return inner;
    }
    return nullptr;
}

}  // namespace

void TBrovaneHTTPFormAugust1999::InstallDialogCommands() {
    AboutBox = new TAboutBox(this);
    // A menu without this item is accepted and simply gets no handler.
    if (TMenuItem* item = FindItem(MainMenu1->Items(), "About1"))
        item->OnClick = [this](TObject* s) { About1Click(s); };
    if (TMenuItem* item = FindItem(MainMenu1->Items(), "Proxy1"))
        item->OnClick = [this](TObject* s) { Proxy1Click(s); };
}

void TBrovaneHTTPFormAugust1999::About1Click(TObject*) {
    std::unique_ptr<TAboutBox> box(TAboutBox::CreateForProgram(this, "Corvessa Demo", "TCorvessa"));
    ShowModalForm(box.get());
}

void TBrovaneHTTPFormAugust1999::Proxy1Click(TObject*) {
    std::unique_ptr<TProxyForm> form(new TProxyForm(this));
    form->ProxyEdit->SetText(ProxyHost);
    form->PortEdit->SetText(ProxyPort);
    // Taken as typed: the values live in memory and apply to later fetches.
    if (form->ShowModal() == mrOk) {
        ProxyHost = form->ProxyEdit->Text();
        ProxyPort = form->PortEdit->Text();
    }
}
