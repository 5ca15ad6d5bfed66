#include "modal_forms.h"

#include "application.h"
#include "forms.h"

void ShowModalForm(TForm* Form) {
    Form->Show();
    while (Form->Visible() && !Application->Terminated()) Application->HandleMessage();
}
