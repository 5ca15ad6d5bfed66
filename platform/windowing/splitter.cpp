#include "platform/windowing/splitter.h"

#include <algorithm>

TSplitter::TSplitter(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetBevelOuter(bvNone);
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

TControl* TSplitter::FindControl() const {
    TWinControl* p = Parent();
    if (p == nullptr) return nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        switch (Align()) {
            case alLeft:
                if (c->Left() + c->Width() == Left()) return c;
                break;
            case alRight:
                if (c->Left() == Left() + Width()) return c;
                break;
            case alTop:
                if (c->Top() + c->Height() == Top()) return c;
                break;
            case alBottom:
                if (c->Top() == Top() + Height()) return c;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    sizing_ = FindControl();
    if (sizing_ == nullptr) return;
    const TPoint screen = ClientToScreen(Point(X, Y));
    downPos_ = vertical() ? screen.X : screen.Y;
    startSize_ = vertical() ? sizing_->Width() : sizing_->Height();
    SetMouseCapture(true);
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (sizing_ == nullptr) return;
    const TPoint screen = ClientToScreen(Point(X, Y));
    int delta = (vertical() ? screen.X : screen.Y) - downPos_;
    if (Align() == alRight || Align() == alBottom) delta = -delta;
    // Room for the other side: the parent's client extent less everything
    // but the sized control and this bar.
    const TRect client = Parent()->ClientRect();
    const int extent = vertical() ? client.Width() : client.Height();
    int others = 0;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || c == sizing_ || !c->Visible()) continue;
        const bool sameAxis = vertical() ? (c->Align() == alLeft || c->Align() == alRight)
                                         : (c->Align() == alTop || c->Align() == alBottom);
        if (sameAxis) others += vertical() ? c->Width() : c->Height();
    }
    const int most = extent - others - (vertical() ? Width() : Height()) - minSize_;
    const int size = std::clamp(startSize_ + delta, minSize_, std::max(most, minSize_));
    if (vertical())
        sizing_->SetWidth(size);
    else
        sizing_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (sizing_ == nullptr || Button != mbLeft) return;
    sizing_ = nullptr;
    SetMouseCapture(false);
    if (OnMoved) OnMoved(this);
}
