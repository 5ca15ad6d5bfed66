#pragma once

// The toolkit side of the controls: one widget per control, whose events are
// turned into the control's events. Never included above platform/.

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/runtime/ansi.h"
#include "platform/windowing/controls.h"

namespace platform_detail {

enum WindowKind {
    PlainWindow = 0,
    ScrollBarWindow = 1,
    // The toolkit's own input widgets (form_widgets.cpp), which paint and
    // handle the mouse themselves.
    EditWindow = 2,
    MemoWindow = 3,
    CheckBoxWindow = 4,
    RadioButtonWindow = 5,
    DropDownWindow = 6,
    ListWindow = 7,
    // The number box with arrows (spin_edit.cpp).
    SpinEditWindow = 8,
    // Push buttons and tool bar buttons (push_button.cpp), which take their
    // clicks and keys themselves and tell their control of presses and releases.
    ButtonWindow = 9,
    SpeedButtonWindow = 10,
};

struct ControlWindow;

// The widget's way back to its control; nulled when the control goes (the
// widget may outlive it for the rest of the event it is handling).
class WindowLink {
  public:
    ControlWindow* link = nullptr;
    // The request to be polished that every widget posts itself when made
    // waits in the event queue until the widget gets it.
    bool polishQueued = true;
};

// Count of widget events being handled: a widget must not be deleted inside
// its own event, so a control that goes then leaves its widget to Qt's deleteLater.
int& WidgetEventDepth();

struct ControlWindow {
    ControlWindow(TControl* control, int kind);
    ~ControlWindow();

    // True when the event was handled for the control and Qt's own handling
    // must not run.
    bool Event(QWidget* widget, QEvent* event);
    // The moves and the release of a press go to the control that took the
    // capture during it, in its coordinates; true when they went there.
    bool RouteToCapture(QWidget* widget, QMouseEvent* event);
    // Called for Tab after KeyDown left the key as it was.
    std::function<void(bool next)> moveFocus;

    TControl* control;
    int kind;
    // Set once the control is built to the TWinControl level; events before are Qt's.
    bool ready = false;
    // The control is visible, but its widget is hidden for lying outside its parent.
    bool outsideParent = false;
    QWidget* widget = nullptr;
};

// Whether the widget has no area or lies wholly outside its parent.
bool OutsideParent(const QWidget* widget);
// Whether the widget or one inside it has the keyboard focus.
bool HoldsFocus(const QWidget* widget);
// A control that leaves its parent or goes takes the focus with it, when it
// or a control inside it has it: hidden by itself, a focused widget would hand
// the focus on to the next one in the tab order, whose OnEnter then runs
// while the page it belongs to is being freed.
void ReleaseFocus(QWidget* widget);
// Shows the widget of a control that was kept hidden outside its parent, so
// that it can take the focus.
void BringIntoTabOrder(QWidget* widget);
// Before Tab or Backtab moves the focus on from a widget: a control kept
// hidden outside its parent still takes its turn, so when it comes next, it shows.
void ShowNextInTabOrder(QWidget* from, bool next);

// The widget class of every control: a plain widget or a scroll bar.
template <typename Base>
class BridgeWidget : public Base, public WindowLink {
  public:
    using Base::Base;

  protected:
    bool event(QEvent* e) override {
        ++WidgetEventDepth();
        if (e->type() == QEvent::PolishRequest) polishQueued = false;
        bool handled = false;
        if (link != nullptr) {
            if (e->type() == QEvent::KeyPress) {
                // Tab reaches the control first; only an unhandled Tab moves the focus.
                link->moveFocus = [this](bool next) {
                    ShowNextInTabOrder(this, next);
                    this->focusNextPrevChild(next);
                };
            }
            handled = link->Event(this, e);
        }
        if (!handled) handled = Base::event(e);
        --WidgetEventDepth();
        return handled;
    }
};

// The scroll bar widget tells its control when a press or a key ended.
class ScrollBarWidget : public BridgeWidget<QScrollBar> {
  public:
    using BridgeWidget<QScrollBar>::BridgeWidget;
    std::function<void(bool thumbWasDown)> onRelease;
    std::function<void()> onKeyDone;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A widget of the toolkit's own input kinds: its control sees each key
// before the widget does, and a hook that answers true swallows the key.
class KeyHook {
  public:
    std::function<bool(QKeyEvent*)> onKey;
};

template <typename Base>
class InputWidget : public BridgeWidget<Base>, public KeyHook {
  public:
    using BridgeWidget<Base>::BridgeWidget;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (auto hook = onKey; hook && hook(e)) return;
        BridgeWidget<Base>::keyPressEvent(e);
    }
};

// A new widget of the toolkit's class Base, linked to window.
template <typename Base>
InputWidget<Base>* Linked(ControlWindow* window) {
    auto* w = new InputWidget<Base>();
    w->link = window;
    return w;
}

// A text of the layer (ANSI) for the toolkit, and one of the toolkit's for the layer.
inline QString ToQt(const std::string& ansi) {
    return QString::fromStdString(AnsiToUtf8(ansi));
}
inline std::string FromQt(const QString& text) {
    return Utf8ToAnsi(text.toStdString());
}

// The widget of an input window kind (EditWindow to ListWindow), linked to window.
QWidget* MakeInputWidget(ControlWindow* window, int kind);
// The widget of ButtonWindow or SpeedButtonWindow, linked to window.
QWidget* MakeButtonWidget(ControlWindow* window, int kind);
// The widget of SpinEditWindow, linked to window.
QWidget* MakeSpinEditWidget(ControlWindow* window);

// Whether the program runs without a display (the offscreen or minimal
// platform): there is no one to answer a dialog (application.cpp).
bool Headless();

// The control behind a widget of the layer, or nullptr.
TControl* ControlOf(QWidget* widget);
// The shape for a cursor id (standard, or custom from Screen's table).
QCursor CursorFor(TCursor cursor);
// Modifier and button state of a Qt event in the class library's terms.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The virtual key code of a Qt key, 0 for keys without one.
uint16_t VirtualKeyOf(int qtKey);
int QtKeyOf(uint16_t virtualKey);
// The handle registry: a new handle for the control; the control behind a handle.
HWND RegisterHandle(TWinControl* control);
void UnregisterHandle(HWND handle);

// The control that holds the mouse capture, and the one whose OnEnter came
// last without its OnExit.
extern TWinControl* CapturedControl;
extern TWinControl* EnteredControl;
// The mouse buttons held down over the program's controls, and whether the
// capture was taken while one was: only then do the moves and the release
// of that press go to the capturing control, wherever in its window the
// press began. Beyond its window, and with no button down, the mouse goes
// where it is, as the toolkit delivers it.
extern Qt::MouseButtons ButtonsDown;
extern bool CaptureRoutesPress;

}  // namespace platform_detail
