#include "platform/windowing/controls.h"

#include <QApplication>
#include <algorithm>

#include "platform/runtime/component_p.h"
#include "platform/windowing/controls_p.h"

using namespace platform_detail;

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
