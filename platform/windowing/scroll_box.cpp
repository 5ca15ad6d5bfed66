#include "platform/windowing/scroll_box.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "platform/windowing/controls_p.h"

// Controls put into the box later lie above the bars in the toolkit's stack;
// the bars go back on top whenever a child comes or is made ready to show.
class TScrollBox::ChildWatch : public QObject {
  public:
    explicit ChildWatch(TScrollBox* box) : box_(box) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            box_->KeepBarsOnTop();
        return false;
    }

  private:
    TScrollBox* box_;
};

// ---- TControlScrollBar ------------------------------------------------------

TControlScrollBar::TControlScrollBar(TScrollBox* box, TScrollBarKind kind)
    : box_(box), bar_(new TScrollBar(box)), kind_(kind) {
    bar_->SetKind(kind);
    bar_->SetTabStop(false);
    bar_->SetVisible(false);
    bar_->SetParent(box);
    bar_->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
        // Without tracking the thumb moves alone until it is let go.
        if (code == scEndScroll || (code == scTrack && !tracking_)) return;
        SetPosition(pos);
        pos = position_;
    };
}

int TControlScrollBar::MaxPosition(int clientExtent) const {
    return std::max(range_ - std::max(clientExtent, 0), 0);
}

void TControlScrollBar::SetPosition(int value) {
    const TRect client = box_->ClientRect();
    const int extent = kind_ == sbHorizontal ? client.Width() : client.Height();
    value = std::clamp(value, 0, shown_ ? MaxPosition(extent) : 0);
    if (value == position_) return;
    const int delta = position_ - value;
    position_ = value;
    bar_->SetPosition(value);
    if (kind_ == sbHorizontal)
        box_->ScrollBy(delta, 0);
    else
        box_->ScrollBy(0, delta);
}

void TControlScrollBar::SetRange(int value) {
    value = std::max(value, 0);
    if (value == range_) return;
    range_ = value;
    box_->ScrollBarsChanged();
}

void TControlScrollBar::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    box_->ScrollBarsChanged();
}

void TControlScrollBar::SetIncrement(int value) {
    increment_ = std::max(value, 1);
    bar_->SetSmallChange(increment_);
}

// ---- TScrollBox -------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner), horz_(this, sbHorizontal), vert_(this, sbVertical) {
    corner_ = new TPanel(this);
    corner_->SetBevelOuter(bvNone);
    corner_->SetColor(clBtnFace);
    corner_->SetVisible(false);
    corner_->SetParent(this);
    watch_ = new ChildWatch(this);
    Window()->widget->installEventFilter(watch_);
    SetBounds(0, 0, 185, 41);
    UpdateScrollBars();
}

TScrollBox::~TScrollBox() {
    Window()->widget->removeEventFilter(watch_);
    delete watch_;
    horz_.bar_->OnScroll = nullptr;
    vert_.bar_->OnScroll = nullptr;
}

TRect TScrollBox::ClientRect() const {
    const int w = Width() - (vert_.shown_ ? ScrollBarThickness : 0);
    const int h = Height() - (horz_.shown_ ? ScrollBarThickness : 0);
    return Rect(0, 0, std::max(w, 0), std::max(h, 0));
}

bool TScrollBox::IsOwnControl(const TControl* control) const {
    return control == horz_.bar_ || control == vert_.bar_ || control == corner_;
}

void TScrollBox::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!IsOwnControl(c)) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
}

void TScrollBox::KeepBarsOnTop() {
    if (InState(csDestroying)) return;
    for (TControl* c : {static_cast<TControl*>(horz_.bar_), static_cast<TControl*>(vert_.bar_),
                        static_cast<TControl*>(corner_)})
        c->Window()->widget->raise();
}

bool TScrollBox::UpdateScrollBars() {
    if (updating_ || InState(csDestroying)) return false;
    updating_ = true;
    const TRect before = ClientRect();
    const int w = Width(), h = Height(), t = ScrollBarThickness;
    // A bar that shows narrows the room the other one measures against.
    auto needH = [&](bool v) { return horz_.visible_ && horz_.range_ > w - (v ? t : 0); };
    auto needV = [&](bool hs) { return vert_.visible_ && vert_.range_ > h - (hs ? t : 0); };
    bool hs = needH(false);
    bool vs = needV(hs);
    hs = needH(vs);
    vs = needV(hs);
    horz_.shown_ = hs;
    vert_.shown_ = vs;
    const TRect client = ClientRect();
    // The positions stay inside what the new client area leaves.
    horz_.SetPosition(horz_.position_);
    vert_.SetPosition(vert_.position_);
    auto place = [](TControlScrollBar& sb, bool shown, const TRect& bounds, int extent) {
        TScrollBar* bar = sb.bar_;
        bar->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        bar->SetPageSize(std::max(extent, 0));
        bar->SetParams(sb.position_, 0, std::max(sb.range_ - 1, 0));
        bar->SetSmallChange(sb.increment_);
        bar->SetLargeChange(std::max(extent * 9 / 10, 1));
        bar->SetVisible(shown);
    };
    place(horz_, hs, Rect(0, h - t, client.Width(), h), client.Width());
    place(vert_, vs, Rect(w - t, 0, w, client.Height()), client.Height());
    corner_->SetBounds(w - t, h - t, t, t);
    corner_->SetVisible(hs && vs);
    KeepBarsOnTop();
    updating_ = false;
    return client.Width() != before.Width() || client.Height() != before.Height();
}

void TScrollBox::ScrollBarsChanged() {
    if (!UpdateScrollBars()) return;
    // The client area changed as with a change of size; a box without a
    // window yet learns its size when it gets one.
    Realign();
    if (Parent() != nullptr || Showing()) TWinControl::Resize();
}

void TScrollBox::Resize() {
    if (UpdateScrollBars()) Realign();
    TWinControl::Resize();
}

bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!vert_.shown_) return false;
    vert_.SetPosition(vert_.position_ - WheelDelta * 3 * vert_.increment_ / 120);
    return true;
}
