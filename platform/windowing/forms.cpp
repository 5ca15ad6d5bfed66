#include "platform/windowing/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/graphics/screen.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/text_controls.h"

using platform_detail::ControlOf;
using platform_detail::EnterComponent;

namespace {

TForm*& MainFormSlot() {
    static TForm* form = nullptr;
    return form;
}

// Forms alive, so that the application-wide key filter finds the form of a widget.
std::vector<TForm*>& Forms() {
    static std::vector<TForm*> forms;
    return forms;
}

TForm* FormOfWidget(QWidget* widget) {
    QWidget* top = widget->window();
    for (TForm* f : Forms())
        if (f->Window()->widget == top) return f;
    return nullptr;
}

// A shown, enabled button with the mark (Cancel: the form's Escape button;
// Default: its Enter button), looked for through the form's controls.
TButton* ButtonOf(TWinControl* parent, bool (TButton::*marked)() const) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (control == nullptr || !control->Visible() || !control->Enabled()) continue;
        if (auto* button = dynamic_cast<TButton*>(control);
            button != nullptr && (button->*marked)())
            return button;
        if (TButton* inner = ButtonOf(control, marked)) return inner;
    }
    return nullptr;
}

// Controls that take Enter themselves: a memo starts a new line with it, a
// button presses itself.
bool TakesEnter(TControl* control) {
    return dynamic_cast<TMemo*>(control) != nullptr || dynamic_cast<TButton*>(control) != nullptr;
}

// The window a modal form belongs to: the form that owns it when that one
// shows, else the active form, else the main form.
TForm* OwnerWindowOf(TForm* form) {
    if (auto* owner = dynamic_cast<TForm*>(form->Owner());
        owner != nullptr && owner != form && owner->Showing())
        return owner;
    if (QWidget* active = QApplication::activeWindow())
        if (TForm* f = FormOfWidget(active); f != nullptr && f != form) return f;
    TForm* main = MainFormSlot();
    return main != nullptr && main != form && main->Showing() ? main : nullptr;
}

// Keys typed into any control of a form pass the form first: Escape presses
// its Cancel button and Enter its Default button, as dialog keys do, and with
// KeyPreview on, characters reach the form's KeyPress. A key event reaches the filter once per
// widget it is offered to; a widget of a control takes every key it is given while it is enabled,
// so only a disabled one lets the event go on to its parent, and those are skipped.
class FormKeyFilter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || resending_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isEnabled() || ControlOf(widget) == nullptr) return false;
        TForm* form = FormOfWidget(widget);
        if (form == nullptr || form->InState(csDestroying)) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // Escape presses the form's Cancel button before any control or the
        // form's preview sees it, as a dialog key does.
        if (ke->key() == Qt::Key_Escape && ke->modifiers() == Qt::NoModifier) {
            if (TButton* button = ButtonOf(form, &TButton::Cancel);
                button != nullptr && button->OnClick) {
                EnterComponent(form, [&] { button->Click(); });
                return true;
            }
        }
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            !TakesEnter(ControlOf(widget))) {
            if (TButton* button = ButtonOf(form, &TButton::Default)) {
                EnterComponent(form, [&] { button->Click(); });
                return true;
            }
        }
        if (!form->KeyPreview()) return false;
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
        const std::string text = Utf8ToAnsi(ke->text().toStdString());
        if (text.empty()) return false;
        char ch = text[0];
        bool consumed = false;
        EnterComponent(form, [&] { consumed = !form->PreviewKey(ch); });
        if (consumed) return true;
        if (ch != text[0]) {
            // The form changed the character: the control gets the new one,
            // which the form has seen already.
            QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(),
                              QString::fromStdString(AnsiToUtf8(std::string(1, ch))));
            resending_ = true;
            QCoreApplication::sendEvent(widget, &changed);
            resending_ = false;
            return true;
        }
        return false;
    }

  private:
    bool resending_ = false;
};

void InstallFormKeys() {
    static FormKeyFilter* filter = nullptr;
    if (filter != nullptr) return;
    filter = new FormKeyFilter();
    qApp->installEventFilter(filter);
}

}  // namespace

// The window system's close button asks the form, which decides.
struct TForm::Filter : public QObject {
    explicit Filter(TForm* f) : form(f) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        EnterComponent(form, [this] { form->Close(); });
        return true;
    }
    TForm* form;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    TApplication::Initialize();
    InstallFormKeys();
    Forms().push_back(this);
    if (MainFormSlot() == nullptr) MainFormSlot() = this;
    filter_ = new Filter(this);
    Window()->widget->installEventFilter(filter_);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    if (!destroyRaised_) {
        destroyRaised_ = true;
        EnterComponent(this, [this] {
            if (OnDestroy) OnDestroy(this);
        });
    }
    if (menu_ != nullptr) menu_->Detach();
    Window()->widget->removeEventFilter(filter_);
    delete filter_;
    std::erase(Forms(), this);
    if (MainFormSlot() == this) MainFormSlot() = nullptr;
}

TForm* TForm::MainForm() {
    return MainFormSlot();
}

void TForm::SetMainForm(TForm* form) {
    MainFormSlot() = form;
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    ApplyBorder();
}

void TForm::SetBorderIcons(TBorderIcons value) {
    if (value == borderIcons_) return;
    borderIcons_ = value;
    ApplyBorder();
}

// The window system learns the frame from the window's flags, and that it
// cannot be resized from a least and a greatest size that are the same.
void TForm::ApplyBorder() {
    QWidget* w = Window()->widget;
    const bool dialog = borderStyle_ == bsDialog;
    const bool tool = borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
    Qt::WindowFlags flags = dialog ? Qt::Dialog : tool ? Qt::Tool : Qt::Window;
    if (borderStyle_ == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (!dialog && !tool) {
                if (borderIcons_.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
                if (borderIcons_.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
            }
            if (borderIcons_.Contains(biHelp) && (dialog || (!borderIcons_.Contains(biMinimize) &&
                                                             !borderIcons_.Contains(biMaximize))))
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    const bool shown = w->isVisible();
    w->setWindowFlags(flags);
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        w->setFixedSize(Width(), Height());
    }
    // New flags take the window off the screen.
    if (shown) w->show();
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (borderStyle_ != bsSizeable && borderStyle_ != bsSizeToolWin)
        Window()->widget->setFixedSize(std::max(AWidth, 0), std::max(AHeight, 0));
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TWindowState TForm::WindowState() const {
    const Qt::WindowStates state = Window()->widget->windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & Qt::WindowMaximized) return wsMaximized;
    return Window()->widget->isVisible() ? wsNormal : windowState_;
}

void TForm::SetWindowState(TWindowState value) {
    windowState_ = value;
    Window()->widget->setWindowState(value == wsMaximized   ? Qt::WindowMaximized
                                     : value == wsMinimized ? Qt::WindowMinimized
                                                            : Qt::WindowNoState);
}

void TForm::SetCaption(const std::string& value) {
    caption_ = value;
    Window()->widget->setWindowTitle(QString::fromStdString(AnsiToUtf8(value)));
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_ != nullptr) menu_->Detach();
    menu_ = menu;
    if (menu_ != nullptr) menu_->AttachTo(this);
    menuHeight_ = menu_ != nullptr ? menu_->BarHeight() : 0;
    Realign();
}

TRect TForm::ClientRect() const {
    return Rect(0, menuHeight_, Width(), std::max(Height(), menuHeight_));
}

void TForm::Show() {
    const bool wasShowing = Showing();
    if (position_ == poScreenCenter && !centred_) {
        centred_ = true;
        SetBounds((ScreenWidth() - Width()) / 2, (ScreenHeight() - Height()) / 2, Width(),
                  Height());
    }
    // Placing the window leaves the state it is to show in.
    if (!wasShowing && windowState_ != wsNormal) SetWindowState(windowState_);
    SetVisible(true);
    QWidget* w = Window()->widget;
    // Offscreen there is no stack of windows to raise a window in.
    if (QGuiApplication::platformName() != "offscreen") {
        w->raise();
        w->activateWindow();
    }
    // Show is called from the program, not from an event: what goes wrong in
    // OnShow is reported like an event's failure, and the window stays.
    if (!wasShowing) EnterComponent(this, [this] { DoShow(); });
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TForm::RunModal(const std::function<bool()>& ended) {
    QWidget* w = Window()->widget;
    // Modality and owner are set while the window is hidden: the window
    // system learns them when the window is mapped.
    if (w->isVisible()) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    if (TForm* owner = OwnerWindowOf(this)) {
        w->winId();
        if (QWindow* ownerWindow = owner->Window()->widget->windowHandle())
            w->windowHandle()->setTransientParent(ownerWindow);
    }
    Show();
    while (!ended() && Visible() && !Application->Terminated()) Application->HandleMessage();
    if (InState(csDestroying)) return;
    if (Visible()) Hide();
    w->setWindowModality(Qt::NonModal);
    if (QWindow* handle = w->windowHandle()) handle->setTransientParent(nullptr);
}

bool TForm::PreviewKey(char& Key) {
    KeyPress(Key);
    return Key != 0;
}

void TForm::Close() {
    if (InState(csDestroying) || !CloseQuery()) return;
    const bool main = MainFormSlot() == this;
    TCloseAction action = main ? caFree : caHide;
    DoClose(action);
    if (action == caNone) return;
    Hide();
    if (main) {
        Application->Terminate();
    } else if (action == caFree) {
        Free();
    }
}

void TForm::AlignControls(TControl* AControl, TRect& Rect) {
    if (menu_ != nullptr) {
        menu_->LayOutBar();
        menuHeight_ = menu_->BarHeight();
        Rect.Top = menuHeight_;
    }
    TWinControl::AlignControls(AControl, Rect);
}

void TForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CLOSE) {
        Close();
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}
