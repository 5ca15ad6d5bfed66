#include "platform/windowing/controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/screen_cursors.h"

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

TWinControl* CapturedControl = nullptr;
// The control whose OnEnter came last without its OnExit.
TWinControl* EnteredControl = nullptr;

}  // namespace

namespace {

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
            if (!input) return false;
            auto* me = static_cast<QMouseEvent*>(e);
            if (!IsMouseButton(me->button())) return true;
            const TMouseButton button = ButtonOf(me->button());
            const TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
            const QPoint p = me->position().toPoint();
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
            if (!input) return false;
            auto* me = static_cast<QMouseEvent*>(e);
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

using namespace platform_detail;

namespace {

// Looks from the front and from the back in turn: an item near either end is
// found at once.
template <typename List, typename Item>
typename List::iterator FindFromBothEnds(List& list, const Item& item) {
    for (auto front = list.begin(), back = list.end(); front != back;) {
        if (*front == item) return front;
        if (++front == back) break;
        if (*--back == item) return back;
    }
    return list.end();
}

}  // namespace

// ---- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* AOwner, int kind)
    : TComponent(AOwner),
      window_(std::make_unique<ControlWindow>(this, kind)),
      font_(std::make_unique<TFont>()) {
    font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
    Destroying();
    if (CapturedControl == this) CapturedControl = nullptr;
    if (EnteredControl == this) EnteredControl = nullptr;
    if (parent_ != nullptr) parent_->RemoveControl(this);
    font_->OnChange = nullptr;
}

TComponent* TControl::ParentComponent() const {
    return parent_;
}

void TControl::Destroying() {
    const bool first = !InState(csDestroying);
    TComponent::Destroying();
    if (first && window_) {
        ReleaseFocus(window_->widget);
        window_->widget->hide();
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_ != nullptr) parent_->RemoveControl(this);
    if (parent != nullptr) parent->InsertControl(this);
    // The first parent makes the control's window, which learns its size.
    if (!windowMade_ && parent_ != nullptr) {
        windowMade_ = true;
        SizeChanged();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    const bool moved = ALeft != left_ || ATop != top_;
    const bool sized = AWidth != width_ || AHeight != height_;
    if (!moved && !sized) return;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    window_->widget->setGeometry(left_, top_, width_, height_);
    if (parent_ != nullptr && visible_) ApplyVisibility();
    if (parent_ != nullptr && align_ != alNone) parent_->RequestAlign();
    if (sized) SizeChanged();
}

void TControl::SizeChanged() {
    if (InState(csDestroying)) return;
    if (auto* wc = dynamic_cast<TWinControl*>(this)) {
        wc->Realign();
        wc->ChildrenInOrOutOfArea();
    }
    // As WM_SIZE, Resize needs a window: a control gets one with its parent (or
    // when shown on its own), so sizes set while it is being built raise nothing.
    if (windowMade_) EnterComponent(this, [this] { Resize(); });
}

void TControl::SetAlign(TAlign value) {
    if (value == align_) return;
    if (parent_ != nullptr) parent_->alignedChildren_ += (value != alNone) - (align_ != alNone);
    align_ = value;
    if (parent_ != nullptr) parent_->RequestAlign();
}

void TControl::ApplyVisibility() {
    QWidget* w = window_->widget;
    bool show = visible_ && !InState(csDestroying) && (parent_ != nullptr || shownAlone_);
    // Shown on its own, a control is a window of its own, out of the parent it left.
    if (show && parent_ == nullptr && w->parentWidget() != nullptr) w->setParent(nullptr);
    // A child without area, or wholly outside its parent, cannot be seen: its
    // widget stays hidden until it comes into the parent's area or is to take
    // the focus. Showing a widget inside a shown window searches all its
    // siblings for the one under the mouse, and a page of thousands of
    // controls, most of them far below the visible part, would search them
    // once for each.
    window_->outsideParent = show && parent_ != nullptr && OutsideParent(w) && !HoldsFocus(w);
    if (window_->outsideParent) show = false;
    if (show == w->isVisibleTo(w->parentWidget())) return;
    w->setVisible(show);
}

void TControl::SetVisible(bool value) {
    if (value && parent_ == nullptr && !shownAlone_) {
        shownAlone_ = true;
        ApplyVisibility();
        if (!windowMade_) {
            windowMade_ = true;
            SizeChanged();
        }
    }
    if (value == visible_) {
        ApplyVisibility();
        return;
    }
    visible_ = value;
    ApplyVisibility();
    if (parent_ != nullptr) parent_->RequestAlign();
}

bool TControl::Showing() const {
    return window_->widget->isVisible();
}

void TControl::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    window_->widget->setEnabled(value);
}

TColor TControl::Color() const {
    return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TControl::SetColor(TColor value) {
    if (!parentColor_ && value == color_) return;
    color_ = value;
    parentColor_ = false;
    Invalidate();
}

void TControl::SetParentColor(bool value) {
    if (value == parentColor_) return;
    if (!value) color_ = Color();
    parentColor_ = value;
    Invalidate();
}

void TControl::SetParentFont(bool value) {
    parentFont_ = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (parentFont_ && parent_ != nullptr) {
        copyingFont_ = true;
        font_->Assign(parent_->Font());
        copyingFont_ = false;
    }
}

void TControl::FontChanged() {
    if (!copyingFont_) parentFont_ = false;
    if (auto* wc = dynamic_cast<TWinControl*>(this))
        for (TControl* child : wc->controls_) child->ParentFontChanged();
    Invalidate();
}

void TControl::SetCursor(TCursor value) {
    cursor_ = value;
    if (value == crDefault)
        window_->widget->unsetCursor();
    else
        window_->widget->setCursor(CursorFor(value));
}

void TControl::Invalidate() {
    // A window not on the screen has nothing to mark, nor have its children:
    // it is painted whole when it shows.
    if (!window_->widget->isVisible()) return;
    // Children included: a control's paint is expected to bring its children
    // up to date too, and Qt does not repaint opaque children for their parent.
    window_->widget->update();
    if (auto* wc = dynamic_cast<TWinControl*>(this))
        for (TControl* child : wc->controls_) child->Invalidate();
}

void TControl::Update() {
    QWidget* w = window_->widget;
    if (!w->isVisible()) return;
    // Pending updates of a window wait for its next update request; deliver it now.
    QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

TPoint TControl::ClientToScreen(TPoint point) const {
    const QPoint g = window_->widget->mapToGlobal(QPoint(point.X, point.Y));
    return Point(g.x(), g.y());
}

TPoint TControl::ScreenToClient(TPoint point) const {
    const QPoint p = window_->widget->mapFromGlobal(QPoint(point.X, point.Y));
    return Point(p.x(), p.y());
}

bool TControl::MouseCapture() const {
    return CapturedControl == this;
}

void TControl::SetMouseCapture(bool value) {
    auto* wc = dynamic_cast<TWinControl*>(this);
    if (wc == nullptr) return;
    if (value)
        ::SetCapture(wc->Handle());
    else if (MouseCapture())
        ReleaseCapture();
}

void TControl::WndProc(TMessage& Message) {
    Message.Result = 0;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDoubleClick(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) DblClick();
    if (InState(csDestroying)) return;
    Shift.Include(ssDouble);
    MouseDown(Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

// ---- TWinControl ------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, PlainWindow) {}

TWinControl::TWinControl(TComponent* AOwner, int kind) : TControl(AOwner, kind) {
    handle_ = RegisterHandle(this);
    Window()->ready = true;
}

TWinControl::~TWinControl() {
    Destroying();
    UnregisterHandle(handle_);
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        RemoveControl(child);
        delete child;
    }
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (control->align_ != alNone) ++alignedChildren_;
    control->parent_ = this;
    QWidget* w = control->window_->widget;
    // A widget still with the parent it left leaves it now, so that it comes
    // last in the tab order, as every newly placed control does.
    if (w->parentWidget() != nullptr) w->setParent(nullptr);
    w->setParent(window_->widget);
    control->window_->widget->setGeometry(control->left_, control->top_, control->width_,
                                          control->height_);
    control->ParentFontChanged();
    control->ApplyVisibility();
    if (control->align_ != alNone) RequestAlign();
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    // Children mostly leave from one end: a window frees its children last
    // first, a page frees its controls first first.
    const auto it = FindFromBothEnds(controls_, control);
    if (it == controls_.end()) return;
    controls_.erase(it);
    if (control->align_ != alNone) --alignedChildren_;
    control->parent_ = nullptr;
    // The widget stays, hidden, inside this one: taking a widget out of its
    // window walks the focus chain of the whole window, and a page's
    // thousands of controls that leave one by one to be freed would walk it
    // once each. It leaves when the control is placed again or shown on its
    // own, or when this control goes.
    ReleaseFocus(control->window_->widget);
    control->window_->widget->hide();
    if (control->align_ != alNone) RequestAlign();
}

void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    window_->widget->setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
}

bool TWinControl::Focused() const {
    return window_->widget->hasFocus();
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    QWidget* w = window_->widget;
    BringIntoTabOrder(w);
    if (QWidget* top = w->window(); top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::PaintTo(HDC dc, int X, int Y) {
    QPainter* painter = dc != nullptr ? dc->Painter() : nullptr;
    if (painter == nullptr) return;
    window_->widget->render(painter, QPoint(X, Y), QRegion(), QWidget::DrawChildren);
}

void TWinControl::ChildrenInOrOutOfArea() {
    for (TControl* child : controls_)
        if (child->visible_) child->ApplyVisibility();
}

void TWinControl::RequestAlign() {
    if (InState(csDestroying)) return;
    Realign();
}

void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
    if (alignDisabled_ > 0 || aligning_ || InState(csDestroying)) return;
    aligning_ = true;
    TRect r = ClientRect();
    AlignControls(nullptr, r);
    aligning_ = false;
}

void TWinControl::AlignControls(TControl*, TRect& rect) {
    if (alignedChildren_ == 0) return;
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) list.push_back(c);
        // Stacked in the order of their place along the edge they cling to.
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
                case alTop:
                    return x->top_ < y->top_;
                case alBottom:
                    return x->top_ + x->height_ > y->top_ + y->height_;
                case alLeft:
                    return x->left_ < y->left_;
                case alRight:
                    return x->left_ + x->width_ > y->left_ + y->width_;
                default:
                    return false;
            }
        });
        for (TControl* c : list) {
            const int w = std::max(rect.Width(), 0);
            const int h = std::max(rect.Height(), 0);
            switch (a) {
                case alTop:
                    c->SetBounds(rect.Left, rect.Top, w, c->height_);
                    rect.Top += c->height_;
                    break;
                case alBottom:
                    c->SetBounds(rect.Left, rect.Bottom - c->height_, w, c->height_);
                    rect.Bottom -= c->height_;
                    break;
                case alLeft:
                    c->SetBounds(rect.Left, rect.Top, c->width_, h);
                    rect.Left += c->width_;
                    break;
                case alRight:
                    c->SetBounds(rect.Right - c->width_, rect.Top, c->width_, h);
                    rect.Right -= c->width_;
                    break;
                default:
                    c->SetBounds(rect.Left, rect.Top, w, h);
                    break;
            }
        }
    }
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::PaintWindow(HDC dc) {
    TRect r = Rect(0, 0, Width(), Height());
    HBRUSH brush = CreateSolidBrush(Color());
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

// ---- TCustomPanel -----------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
    measureDC_ = GetDC(nullptr);
    canvas_->SetHandle(measureDC_);
    SetBounds(0, 0, 185, 41);
}

TCustomPanel::~TCustomPanel() {
    canvas_->SetHandle(nullptr);
    ReleaseDC(nullptr, measureDC_);
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    bevelInner_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    bevelOuter_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    bevelWidth_ = std::max(value, 1);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int value) {
    borderWidth_ = std::max(value, 0);
    Realign();
    Invalidate();
}

void TCustomPanel::SetCaption(const std::string& value) {
    caption_ = value;
    Invalidate();
}

TRect TCustomPanel::ClientRect() const {
    int inset = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    TRect r = Rect(inset, inset, Width() - inset, Height() - inset);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TCustomPanel::Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        TCanvas& c = *canvas_;
        c.Pen().SetColor(topLeft);
        c.MoveTo(rect.Left, rect.Bottom - 1);
        c.LineTo(rect.Left, rect.Top);
        c.LineTo(rect.Right - 1, rect.Top);
        c.Pen().SetColor(bottomRight);
        c.LineTo(rect.Right - 1, rect.Bottom - 1);
        c.LineTo(rect.Left - 1, rect.Bottom - 1);
        rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
    }
}

void TCustomPanel::Paint() {
    TCanvas& c = *canvas_;
    TRect r = Rect(0, 0, Width(), Height());
    c.Brush().SetColor(Color());
    c.Brush().SetStyle(bsSolid);
    c.FillRect(r);
    if (borderStyle_ == bsSingle) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(r);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvRaised) Frame3D(r, clBtnHighlight, clBtnShadow, bevelWidth_);
        if (cut == bvLowered) Frame3D(r, clBtnShadow, clBtnHighlight, bevelWidth_);
    };
    bevel(bevelOuter_);
    bevel(bevelInner_);
    if (OnPaint) OnPaint(this);
}

void TCustomPanel::PaintWindow(HDC dc) {
    canvas_->SetHandle(dc);
    canvas_->SetFont(Font());
    struct Restore {
        TCustomPanel* panel;
        ~Restore() { panel->canvas_->SetHandle(panel->measureDC_); }
    } restore{this};
    Paint();
}

// ---- Handles, capture, scrolling ----------------------------------------------

bool InvalidateRect(HWND window, const TRect* rect, bool) {
    TWinControl* c = FindControl(window);
    if (c == nullptr) return false;
    if (rect == nullptr) {
        c->Invalidate();
        return true;
    }
    c->Window()->widget->update(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()));
    return true;
}

bool ScrollWindow(HWND window, int dx, int dy, const TRect* rect, const TRect*) {
    TWinControl* c = FindControl(window);
    if (c == nullptr) return false;
    QWidget* w = c->Window()->widget;
    if (rect != nullptr)
        w->scroll(dx, dy, QRect(rect->Left, rect->Top, rect->Width(), rect->Height()));
    else
        w->scroll(dx, dy);
    // The children moved with the contents, into the area or out of it.
    c->ChildrenInOrOutOfArea();
    return true;
}

HWND SetCapture(HWND window) {
    HWND previous = GetCapture();
    TWinControl* c = FindControl(window);
    if (CapturedControl != nullptr && CapturedControl != c) ReleaseCapture();
    CapturedControl = c;
    // Offscreen there is no pointer to grab; the layer's own routing is enough there.
    if (c != nullptr && c->Window()->widget->isVisible() &&
        QGuiApplication::platformName() != "offscreen")
        c->Window()->widget->grabMouse();
    return previous;
}

bool ReleaseCapture() {
    if (CapturedControl != nullptr && QWidget::mouseGrabber() == CapturedControl->Window()->widget)
        CapturedControl->Window()->widget->releaseMouse();
    CapturedControl = nullptr;
    return true;
}

HWND GetCapture() {
    return CapturedControl != nullptr ? CapturedControl->Handle() : nullptr;
}

namespace {
std::function<TPoint()>& CursorPosSource() {
    static std::function<TPoint()> source;
    return source;
}
}  // namespace

bool GetCursorPos(TPoint& point) {
    if (CursorPosSource()) {
        point = CursorPosSource()();
        return true;
    }
    const QPoint p = QCursor::pos();
    point = Point(p.x(), p.y());
    return true;
}

void SetCursorPosSource(std::function<TPoint()> source) {
    CursorPosSource() = std::move(source);
}
