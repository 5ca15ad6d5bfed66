/*
 * Shows a form and handles messages until it is hidden or the application terminates, unless a
 * hook takes over.
 */
#include "modal_forms.h"

#include "application.h"
#include "forms.h"

std::function<void(TForm* Form)>& ShowModalFormHook() {
    static std::function<void(TForm * Form)> hook;
    return hook;
}

void ShowModalForm(TForm* Form) {
    if (ShowModalFormHook()) {
        ShowModalFormHook()(Form);
        return;
    }
    Form->Show();
    while (Form->Visible() && !Application->Terminated()) Application->HandleMessage();
}
