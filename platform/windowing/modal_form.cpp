#include "platform/windowing/modal_form.h"

#include "platform/windowing/application.h"

TModalForm::TModalForm(TComponent* AOwner) : TForm(AOwner) {
    if (TForm::MainForm() == this) TForm::SetMainForm(nullptr);
    SetPosition(poScreenCenter);
}

std::function<int(TModalForm& form)>& TModalForm::ShowModalHook() {
    static std::function<int(TModalForm & form)> hook;
    return hook;
}

int TModalForm::ShowModal() {
    modalResult_ = 0;
    if (ShowModalHook()) {
        if (const int answer = ShowModalHook()(*this); answer != 0) return modalResult_ = answer;
    }
    inLoop_ = true;
    RunModal([this] { return modalResult_ != 0; });
    inLoop_ = false;
    if (modalResult_ == 0) modalResult_ = mrCancel;
    return modalResult_;
}

void TModalForm::DoClose(TCloseAction& Action) {
    TForm::DoClose(Action);
    // Closed by its window's close box, Esc or Close: the answer is Cancel.
    if (Action != caNone && modalResult_ == 0) modalResult_ = mrCancel;
}
