#include "platform/windowing/modal_forms.h"

#include "platform/windowing/application.h"
#include "platform/windowing/forms.h"

std::function<void(TForm* Form)>& ShowModalFormHook() {
    static std::function<void(TForm * Form)> hook;
    return hook;
}

void ShowModalForm(TForm* Form) {
    if (ShowModalFormHook()) {
        ShowModalFormHook()(Form);
        return;
    }
    Form->RunModal([] { return false; });
}
