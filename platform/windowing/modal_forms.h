#pragma once

#include <functional>

class TForm;

// Shows the form and runs the message loop until it is hidden or closed
// (a form's own Close ends it). The form stays the caller's.
void ShowModalForm(TForm* Form);
// Tests answer such forms here: when set, the hook runs in place of the
// loop and the form is not shown.
std::function<void(TForm* Form)>& ShowModalFormHook();
