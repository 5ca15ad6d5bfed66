#pragma once

class TForm;

// Shows the form and runs the message loop until it is hidden or closed
// (a form's own Close ends it). The form stays the caller's.
void ShowModalForm(TForm* Form);
