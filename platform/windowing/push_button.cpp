// Push buttons and tool bar buttons over the toolkit's own buttons.
#include <QPushButton>
#include <QToolButton>

#include "platform/windowing/controls_p.h"
#include "platform/windowing/speed_button.h"
#include "platform/windowing/text_controls.h"

namespace platform_detail {

QWidget* MakeButtonWidget(ControlWindow* window, int kind) {
    QAbstractButton* button = nullptr;
    if (kind == SpeedButtonWindow) {
        auto* tool = Linked<QToolButton>(window);
        tool->setAutoRaise(false);
        tool->setCheckable(true);
        button = tool;
    } else {
        auto* push = Linked<QPushButton>(window);
        // Enter presses a button that has the focus, as Space does.
        push->setAutoDefault(true);
        button = push;
    }
    return button;
}

}  // namespace platform_detail

namespace {

QAbstractButton* ButtonOf(const TControl* control) {
    return static_cast<QAbstractButton*>(control->Window()->widget);
}

}  // namespace

// ---- TButton -------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButton(AOwner, platform_detail::ButtonWindow) {}

TButton::TButton(TComponent* AOwner, int kind) : TInputControl(AOwner, kind) {
    QAbstractButton* w = ButtonOf(this);
    QObject::connect(w, &QAbstractButton::clicked, w, [this] { ClickFromWidget(); });
    SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(const std::string& value) {
    caption_ = value;
    // The toolkit marks the key letter with "&" as well.
    ButtonOf(this)->setText(platform_detail::ToQt(value));
}

void TButton::SetDefault(bool value) {
    default_ = value;
    // The default button's look; which key presses it is the form's (forms.cpp).
    if (auto* push = dynamic_cast<QPushButton*>(ButtonOf(this))) push->setDefault(value);
}

void TButton::Click() {
    TInputControl::Click();
}

// ---- TBitBtn -------------------------------------------------------------------

void TBitBtn::SetKind(TBitBtnKind value) {
    kind_ = value;
    if (value == bkOK) SetDefault(true);
    if (value == bkCancel) SetCancel(true);
}

// ---- TSpeedButton --------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TButton(AOwner, platform_detail::SpeedButtonWindow) {
    // A tool bar button leaves the focus where it is.
    SetTabStop(false);
    ButtonOf(this)->setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::ShowDown() {
    ButtonOf(this)->setChecked(down_);
}
