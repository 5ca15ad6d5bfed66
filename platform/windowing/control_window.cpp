#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"

// How a control's widget hands Qt's events to the control: input, paint,
// focus and hints, translated into the events the control expects.

using platform_detail::EnterComponent;

namespace platform_detail {

int& WidgetEventDepth() {
    static int depth = 0;
    return depth;
}

ControlWindow::ControlWindow(TControl* c, int k) : control(c), kind(k) {
    TApplication::Initialize();
    if (kind == ScrollBarWindow) {
        auto* bar = new ScrollBarWidget(Qt::Horizontal);
        bar->link = this;
        widget = bar;
    } else if (kind == SpinEditWindow) {
        widget = MakeSpinEditWidget(this);
    } else if (kind == ButtonWindow || kind == SpeedButtonWindow) {
        widget = MakeButtonWidget(this, kind);
    } else if (kind >= EditWindow) {
        widget = MakeInputWidget(this, kind);
    } else {
        auto* plain = new BridgeWidget<QWidget>();
        plain->link = this;
        widget = plain;
        // The control paints all of its area itself (PaintWindow).
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    widget->setMouseTracking(true);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->hide();
}

ControlWindow::~ControlWindow() {
    if (auto* l = dynamic_cast<WindowLink*>(widget)) l->link = nullptr;
    if (auto* h = dynamic_cast<KeyHook*>(widget)) h->onKey = nullptr;
    if (auto* bar = dynamic_cast<ScrollBarWidget*>(widget)) {
        bar->onRelease = nullptr;
        bar->onKeyDone = nullptr;
    }
    // Controls that left this one and live on take their widgets along.
    if (!widget->children().isEmpty()) {
        const QObjectList children = widget->children();
        for (QObject* child : children)
            if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && ControlOf(w) != nullptr)
                w->setParent(nullptr);
    }
    // Every new widget posts itself a request to be polished, and deleting a
    // widget whose request is still queued searches the whole queue for it:
    // a page of thousands of controls freed before the event loop ran would
    // search it once for each. The first such widget delivers all the queued
    // requests, as the event loop would, for the price of its own search.
    if (auto* l = dynamic_cast<WindowLink*>(widget); l != nullptr && l->polishQueued)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    if (WidgetEventDepth() > 0) {
        // Some widget is inside its event (perhaps this one): Qt deletes it
        // later. Until then it stays hidden where it is, as a widget that
        // leaves its window walks the whole window's focus chain.
        widget->hide();
        widget->deleteLater();
    } else {
        delete widget;
    }
}

TControl* ControlOf(QWidget* widget) {
    auto* l = dynamic_cast<WindowLink*>(widget);
    return l != nullptr && l->link != nullptr ? l->link->control : nullptr;
}

bool OutsideParent(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr) return false;
    const QRect area = widget->geometry();
    return area.isEmpty() || !area.intersects(parent->rect());
}

bool HoldsFocus(const QWidget* widget) {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && (focused == widget || widget->isAncestorOf(focused));
}

void ReleaseFocus(QWidget* widget) {
    if (HoldsFocus(widget)) QApplication::focusWidget()->clearFocus();
}

void BringIntoTabOrder(QWidget* widget) {
    auto* l = dynamic_cast<WindowLink*>(widget);
    if (l == nullptr || l->link == nullptr || !l->link->outsideParent) return;
    l->link->outsideParent = false;
    widget->show();
}

void ShowNextInTabOrder(QWidget* from, bool next) {
    const QWidget* top = from->window();
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w != nullptr && w != from; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() != top || (w->focusPolicy() & Qt::TabFocus) == 0 || !w->isEnabled())
            continue;
        if (w->isVisibleTo(top)) break;
        auto* l = dynamic_cast<WindowLink*>(w);
        if (l != nullptr && l->link != nullptr && l->link->outsideParent &&
            w->parentWidget() != nullptr && w->parentWidget()->isVisibleTo(top)) {
            BringIntoTabOrder(w);
            break;
        }
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
    if (modifiers & Qt::AltModifier) s.Include(ssAlt);
    if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

namespace {
struct KeyPair {
    int qt;
    uint16_t vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},      {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL},
};
}  // namespace

uint16_t VirtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint16_t>(qtKey);  // the same ASCII codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

int QtKeyOf(uint16_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        default:
            return mbLeft;
    }
}

bool IsMouseButton(Qt::MouseButton b) {
    return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}

}  // namespace

TWinControl* CapturedControl = nullptr;
TWinControl* EnteredControl = nullptr;
Qt::MouseButtons ButtonsDown = Qt::NoButton;
bool CaptureRoutesPress = false;

bool ControlWindow::RouteToCapture(QWidget* w, QMouseEvent* me) {
    TControl* c = control;
    TWinControl* captured = CapturedControl;
    if (captured == nullptr || captured == c || !CaptureRoutesPress) return false;
    const bool release = me->type() == QEvent::MouseButtonRelease;
    if (!release && (me->type() != QEvent::MouseMove || me->buttons() == Qt::NoButton))
        return false;
    QWidget* cw = captured->Window()->widget;
    if (cw->window() != w->window() || captured->InState(csDestroying)) return false;
    const QPoint p = cw->mapFromGlobal(me->globalPosition().toPoint());
    const TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
    if (release) {
        const TMouseButton button = ButtonOf(me->button());
        EnterComponent(captured, [&] { captured->MouseUp(button, shift, p.x(), p.y()); });
    } else {
        EnterComponent(captured, [&] { captured->MouseMove(shift, p.x(), p.y()); });
    }
    return true;
}

namespace {

// A press begins or ends: the buttons held, and the end of a press's capture.
void NoteButtons(QMouseEvent* me) {
    ButtonsDown = me->buttons();
    if (ButtonsDown == Qt::NoButton) CaptureRoutesPress = false;
}

// The application's hint is the one of the control under the mouse, or of
// the nearest parent that has one; of "short|long" hints, the long part.
void ShowHintOf(TControl* control) {
    TControl* c = control;
    while (c != nullptr && c->Hint().empty()) c = c->Parent();
    std::string hint = c != nullptr ? c->Hint() : std::string();
    if (const size_t bar = hint.find('|'); bar != std::string::npos) hint.erase(0, bar + 1);
    EnterComponent(control, [&] { Application->SetHint(hint); });
}

}  // namespace

bool ControlWindow::Event(QWidget* w, QEvent* e) {
    TControl* c = control;
    // A control not yet made, or on its way out, takes no events.
    if (!ready || c->InState(csDestroying)) return false;
    auto* wc = static_cast<TWinControl*>(c);
    // A disabled window gets no input: Qt's own handling drops it.
    const bool input = kind == PlainWindow && w->isEnabled();
    switch (e->type()) {
        case QEvent::Paint: {
            if (kind != PlainWindow) return false;
            auto* pe = static_cast<QPaintEvent*>(e);
            // Windows of ours that paint all of their area cover their part of
            // the parent and of the siblings below them, which is neither
            // filled nor drawn beneath them.
            QRegion region = pe->region();
            auto covers = [](QWidget* cw, QWidget* ancestor) {
                return cw != nullptr && !cw->isWindow() && cw->isVisibleTo(ancestor) &&
                       cw->testAttribute(Qt::WA_OpaquePaintEvent) && ControlOf(cw) != nullptr;
            };
            for (QObject* child : w->children()) {
                auto* cw = qobject_cast<QWidget*>(child);
                if (covers(cw, w)) region -= cw->geometry();
            }
            if (QWidget* parent = w->isWindow() ? nullptr : w->parentWidget()) {
                const QObjectList& siblings = parent->children();
                // Stacked in the order of the list: the later ones lie above.
                for (qsizetype i = siblings.indexOf(w) + 1; i > 0 && i < siblings.size(); ++i) {
                    auto* sw = qobject_cast<QWidget*>(siblings[i]);
                    if (covers(sw, parent)) region -= sw->geometry().translated(-w->pos());
                }
            }
            // A window covered all over draws nothing: not even a painter is made for it.
            if (region.isEmpty()) return true;
            QPainter painter(w);
            TDeviceContext dc;
            dc.external = &painter;
            dc.width = w->width();
            dc.height = w->height();
            dc.depth = ScreenColorDepth();
            dc.isScreen = true;
            dc.hasClip = true;
            for (const QRect& r : region)
                dc.clip.Rects.push_back(Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
            EnterComponent(c, [&] { wc->PaintWindow(&dc); });
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            // The release of a captured press still goes to the capture; a
            // press is noted before its handler, which may take the capture.
            const bool routed = RouteToCapture(w, me);
            NoteButtons(me);
            if (routed) return true;
            const TMouseButton button = ButtonOf(me->button());
            const TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
            const QPoint p = me->position().toPoint();
            if (kind == ButtonWindow || kind == SpeedButtonWindow) {
                // A button clicks itself; its control hears of the press and the release.
                if (!w->isEnabled() || !IsMouseButton(me->button())) return false;
                EnterComponent(c, [&] {
                    if (e->type() == QEvent::MouseButtonRelease)
                        c->MouseUp(button, shift, p.x(), p.y());
                    else
                        c->MouseDown(button, shift, p.x(), p.y());
                });
                return false;
            }
            if (!input) return false;
            if (!IsMouseButton(me->button())) return true;
            if (e->type() == QEvent::MouseButtonPress) {
                if (button == mbLeft) c->pressed_ = true;
                EnterComponent(c, [&] { c->MouseDown(button, shift, p.x(), p.y()); });
            } else if (e->type() == QEvent::MouseButtonDblClick) {
                if (button == mbLeft) c->pressed_ = true;
                EnterComponent(c, [&] { c->MouseDoubleClick(button, shift, p.x(), p.y()); });
            } else {
                EnterComponent(c, [&] {
                    // A left release over the control that was pressed is a click.
                    const bool click = button == mbLeft && c->pressed_ && w->rect().contains(p);
                    if (button == mbLeft) c->pressed_ = false;
                    c->MouseUp(button, shift, p.x(), p.y());
                    if (click && !c->InState(csDestroying)) c->Click();
                });
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (RouteToCapture(w, me)) return true;
            if (!input) return false;
            const TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
            const QPoint p = me->position().toPoint();
            ShowHintOf(c);
            EnterComponent(c, [&] { c->MouseMove(shift, p.x(), p.y()); });
            return true;
        }
        case QEvent::Wheel: {
            if (!input) return false;
            auto* we = static_cast<QWheelEvent*>(e);
            const int delta = we->angleDelta().y();
            if (delta == 0) return true;  // a sideways turn: the program knows no such wheel
            const QPoint g = we->globalPosition().toPoint();
            const TShiftState shift = ShiftOf(we->modifiers(), we->buttons());
            // An unhandled turn goes on to the parents, as in the window system.
            // One entry for the whole chain: the parents stay while it runs.
            EnterComponent(c, [&] {
                for (TControl* target = c; target != nullptr; target = target->Parent())
                    if (target->InState(csDestroying) ||
                        target->DoMouseWheel(shift, delta, Point(g.x(), g.y())))
                        break;
            });
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (!input && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab) return false;
            uint16_t key = VirtualKeyOf(ke->key());
            const TShiftState shift = ShiftOf(ke->modifiers(), Qt::NoButton);
            const bool press = e->type() == QEvent::KeyPress;
            const bool tab = press && key == VK_TAB;
            const std::string text = Utf8ToAnsi(ke->text().toStdString());
            auto moveFocusNow = moveFocus;
            bool keepTab = false;
            EnterComponent(c, [&] {
                if (press) {
                    if (key != 0) wc->KeyDown(key, shift);
                    // Characters follow their key, as WM_CHAR follows WM_KEYDOWN.
                    if (!text.empty() && !tab && !c->InState(csDestroying)) {
                        char ch = text[0];
                        wc->KeyPress(ch);
                    }
                    keepTab = tab && key == VK_TAB;
                } else if (key != 0) {
                    wc->KeyUp(key, shift);
                }
            });
            if (keepTab && moveFocusNow) moveFocusNow(!shift.Contains(ssShift));
            return input || tab;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            auto* fe = static_cast<QFocusEvent*>(e);
            if (e->type() == QEvent::FocusIn) {
                if (EnteredControl == wc) return false;
                // The focus went from one control to another: the old one exits first.
                TWinControl* old = EnteredControl;
                EnteredControl = wc;
                if (old != nullptr) EnterComponent(old, [&] { old->DoExit(); });
                EnterComponent(c, [&] { wc->DoEnter(); });
            } else {
                // Switching to another program keeps the focused control entered.
                if (fe->reason() == Qt::ActiveWindowFocusReason ||
                    fe->reason() == Qt::PopupFocusReason)
                    return false;
                if (EnteredControl != wc) return false;
                EnteredControl = nullptr;
                EnterComponent(c, [&] { wc->DoExit(); });
            }
            return false;
        }
        case QEvent::Enter:
            ShowHintOf(c);
            return false;
        case QEvent::Leave: {
            // A control that holds the capture with no button down (over a
            // link, say) hears where the mouse went when it leaves: it may
            // let the capture go.
            if (c != CapturedControl || ButtonsDown != Qt::NoButton || !input) return false;
            const QPoint p = w->mapFromGlobal(QCursor::pos());
            if (w->rect().contains(p)) return false;
            EnterComponent(c, [&] { c->MouseMove(TShiftState{}, p.x(), p.y()); });
            return false;
        }
        case QEvent::Show:
            // A custom cursor registered after the control took its number
            // shows from the next time the window is shown.
            if (c->cursor_ != crDefault) w->setCursor(CursorFor(c->cursor_));
            return false;
        case QEvent::Resize: {
            // Only a top-level window is sized from outside (by the window system).
            if (c->parent_ != nullptr || !w->isWindow()) return false;
            const QSize s = static_cast<QResizeEvent*>(e)->size();
            if (s.width() == c->width_ && s.height() == c->height_) return false;
            c->width_ = s.width();
            c->height_ = s.height();
            c->SizeChanged();
            return false;
        }
        default:
            return false;
    }
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* e) {
    const bool thumbWasDown = isSliderDown();
    BridgeWidget<QScrollBar>::mouseReleaseEvent(e);
    // A copy: the control may go inside, and with it the member.
    if (auto notify = onRelease) notify(thumbWasDown);
}

void ScrollBarWidget::keyPressEvent(QKeyEvent* e) {
    BridgeWidget<QScrollBar>::keyPressEvent(e);
    if (auto notify = onKeyDone; notify && e->isAccepted()) notify();
}

}  // namespace platform_detail
