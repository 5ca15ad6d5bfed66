#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/controls_p.h"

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

void TWinControl::FollowInTabOrder(TWinControl& previous) {
    QWidget* first = previous.window_->widget;
    QWidget* second = window_->widget;
    if (first == second || first->window() != second->window()) return;
    QWidget::setTabOrder(first, second);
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
