#include "platform/windowing/test_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"

using namespace platform_detail;

namespace test_input {
namespace {

Qt::MouseButton QtButton(TMouseButton b) {
    switch (b) {
        case mbRight:
            return Qt::RightButton;
        case mbMiddle:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

Qt::MouseButtons QtButtons(TShiftState s) {
    Qt::MouseButtons b;
    if (s.Contains(ssLeft)) b |= Qt::LeftButton;
    if (s.Contains(ssRight)) b |= Qt::RightButton;
    if (s.Contains(ssMiddle)) b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers QtModifiers(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

// The widget pressed: as the toolkit does on screen, the moves and the
// release of a press go to it, wherever the mouse is.
QPointer<QWidget>& PressedWidget() {
    static QPointer<QWidget> widget;
    return widget;
}

// The widget that gets the mouse, and the point in its coordinates.
QWidget* Target(TControl* control, QEvent::Type type, Qt::MouseButtons buttons, int& x, int& y) {
    QWidget* w = control->Window()->widget;
    QWidget* pressed = PressedWidget();
    const bool ofThePress = type == QEvent::MouseButtonRelease ||
                            (type == QEvent::MouseMove && buttons != Qt::NoButton);
    if (ofThePress && pressed != nullptr && pressed != w) {
        const QPoint p = pressed->mapFromGlobal(w->mapToGlobal(QPoint(x, y)));
        x = p.x();
        y = p.y();
        return pressed;
    }
    if (type == QEvent::MouseButtonPress && pressed == nullptr) PressedWidget() = w;
    return w;
}

void SendMouse(TControl* control, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons buttons, int x, int y, TShiftState shift) {
    QWidget* w = Target(control, type, buttons, x, y);
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, QtModifiers(shift));
    if (type == QEvent::MouseButtonRelease && buttons == Qt::NoButton) PressedWidget() = nullptr;
    QApplication::sendEvent(w, &e);
}

}  // namespace

void MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    SendMouse(control, QEvent::MouseButtonPress, QtButton(button),
              QtButtons(shift) | QtButton(button), x, y, shift);
}

void MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    SendMouse(control, QEvent::MouseButtonRelease, QtButton(button),
              QtButtons(shift) & ~QtButton(button), x, y, shift);
}

void MouseMove(TControl* control, int x, int y, TShiftState shift) {
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, QtButtons(shift), x, y, shift);
}

void Click(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    MouseDown(control, button, x, y, shift);
    MouseUp(control, button, x, y, shift);
}

void DoubleClick(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    Click(control, button, x, y, shift);
    SendMouse(control, QEvent::MouseButtonDblClick, QtButton(button),
              QtButtons(shift) | QtButton(button), x, y, shift);
    MouseUp(control, button, x, y, shift);
}

void Wheel(TControl* control, int delta, int x, int y, TShiftState shift) {
    QWidget* w = control->Window()->widget;
    const QPointF local(x, y);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), QtButtons(shift),
                  QtModifiers(shift), Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void Key(TControl* control, uint16_t key, TShiftState shift) {
    char ch = 0;
    if (key >= 'A' && key <= 'Z')
        ch = shift.Contains(ssShift) ? static_cast<char>(key) : static_cast<char>(key - 'A' + 'a');
    else if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN ||
             key == VK_ESCAPE || key == VK_BACK || key == VK_TAB)
        ch = static_cast<char>(key);
    Key(control, key, shift, ch);
}

void Key(TControl* control, uint16_t key, TShiftState shift, char ch) {
    QWidget* w = control->Window()->widget;
    const int qtKey = key == VK_TAB && shift.Contains(ssShift) ? Qt::Key_Backtab : QtKeyOf(key);
    QString text;
    if (ch != 0) text = QString::fromStdString(AnsiToUtf8(std::string(1, ch)));
    QKeyEvent press(QEvent::KeyPress, qtKey, QtModifiers(shift), text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, QtModifiers(shift), text);
    QApplication::sendEvent(w, &release);
}

TRect ScrollBarPartRect(TScrollBar* bar, ScrollBarPart part) {
    auto* w = static_cast<QScrollBar*>(bar->Window()->widget);
    QStyleOptionSlider opt;
    opt.initFrom(w);
    opt.subControls = QStyle::SC_All;
    opt.orientation = w->orientation();
    opt.minimum = w->minimum();
    opt.maximum = w->maximum();
    opt.sliderPosition = w->sliderPosition();
    opt.sliderValue = w->value();
    opt.singleStep = w->singleStep();
    opt.pageStep = w->pageStep();
    opt.upsideDown = w->invertedAppearance();
    if (w->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    QStyle::SubControl sc = QStyle::SC_ScrollBarSlider;
    switch (part) {
        case LineUpArrow:
            sc = QStyle::SC_ScrollBarSubLine;
            break;
        case LineDownArrow:
            sc = QStyle::SC_ScrollBarAddLine;
            break;
        case PageUpTrack:
            sc = QStyle::SC_ScrollBarSubPage;
            break;
        case PageDownTrack:
            sc = QStyle::SC_ScrollBarAddPage;
            break;
        case Thumb:
            sc = QStyle::SC_ScrollBarSlider;
            break;
    }
    const QRect r = w->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, w);
    return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void ActivateWindow(TControl* control) {
    QWidget* top = control->Window()->widget->window();
    if (control->Parent() == nullptr) control->Show();
    top->show();
    top->activateWindow();
    for (int i = 0; i < 100 && !top->isActiveWindow(); ++i) Application->ProcessMessages();
}

TColor ShownPixel(TControl* control, int x, int y) {
    QWidget* w = control->Window()->widget;
    const QImage image = w->grab(QRect(x, y, 1, 1)).toImage();
    const QRgb c = image.pixel(0, 0);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

std::vector<TColor> ShownPixels(TControl* control) {
    QWidget* w = control->Window()->widget;
    const QImage image = w->grab().toImage();
    std::vector<TColor> pixels;
    pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            pixels.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    return pixels;
}

}  // namespace test_input
