#pragma once

#include <functional>

#include "platform/windowing/forms.h"

// A dialog shown modally: ShowModal runs a message loop of its own until the
// modal result is set or the window is closed (which answers mrCancel). A
// modal dialog is never the program's main form.
class TModalForm : public TForm {
  public:
    explicit TModalForm(TComponent* AOwner);

    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A result other than 0 ends the modal loop.
    void SetModalResult(int value) { modalResult_ = value; }
    bool InModalLoop() const { return inLoop_; }
    // Tests answer dialogs here: a hook that answers a result other than 0
    // stands for the user, and the dialog is not shown.
    static std::function<int(TModalForm& form)>& ShowModalHook();

  protected:
    void DoClose(TCloseAction& Action) override;

  private:
    int modalResult_ = 0;
    bool inLoop_ = false;
};
