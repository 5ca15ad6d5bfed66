#pragma once

#include <functional>

class TForm;

// Shows the form modally over its owner window and runs the message loop
// until it is hidden or closed (a form's own Close ends it); the program's
// other windows take no input meanwhile. The form stays the caller's.
void ShowModalForm(TForm* Form);
// Tests answer such forms here: when set, the hook runs in place of the
// loop and the form is not shown.
std::function<void(TForm* Form)>& ShowModalFormHook();
