#include "platform/windowing/list_box.h"

#include <algorithm>

#include "platform/windowing/input.h"

class TListBox::ListItems : public TStringList {
  public:
    explicit ListItems(TListBox* list) : list_(list) {}
    void Put(int index, const std::string& s) override {
        TStringList::Put(index, s);
        list_->ItemsChanged();
    }
    int AddObject(const std::string& s, void* object) override {
        const int i = TStringList::AddObject(s, object);
        list_->ItemsChanged();
        return i;
    }
    void InsertObject(int index, const std::string& s, void* object) override {
        TStringList::InsertObject(index, s, object);
        list_->ItemsChanged();
    }
    void Delete(int index) override {
        TStringList::Delete(index);
        list_->ItemsChanged();
    }
    void Clear() override {
        TStringList::Clear();
        list_->ItemsChanged();
    }

  private:
    TListBox* list_;
};

TListBox::TListBox(TComponent* AOwner)
    : TCustomPanel(AOwner), items_(new ListItems(this)), bar_(new TScrollBar(this)) {
    SetBevelOuter(bvNone);
    SetBorderStyle(bsSingle);
    SetColor(clWindow);
    SetTabStop(true);
    bar_->SetKind(sbVertical);
    bar_->SetTabStop(false);
    bar_->SetVisible(false);
    bar_->SetAlign(alRight);
    bar_->SetParent(this);
    bar_->OnScroll = [this](TObject*, TScrollCode, int& pos) { SetTopIndex(pos); };
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() {
    delete items_;
}

void TListBox::SetItemIndex(int value) {
    if (value < -1 || value >= Count()) value = -1;
    if (value == itemIndex_) return;
    itemIndex_ = value;
    if (value >= 0) {
        const int rows = std::max(VisibleRows(), 1);
        if (value < topIndex_)
            SetTopIndex(value);
        else if (value >= topIndex_ + rows)
            SetTopIndex(value - rows + 1);
    }
    Invalidate();
}

void TListBox::SetItemHeight(int value) {
    itemHeight_ = std::max(value, 1);
    UpdateScrollBar();
    Invalidate();
}

int TListBox::VisibleRows() const {
    return ClientHeight() / itemHeight_;
}

void TListBox::SetTopIndex(int value) {
    const int rows = std::max(VisibleRows(), 1);
    value = std::clamp(value, 0, std::max(Count() - rows, 0));
    if (value == topIndex_) return;
    topIndex_ = value;
    bar_->SetPosition(value);
    Invalidate();
}

TRect TListBox::ItemRect(int index) const {
    const TRect c = ClientRect();
    const int right = c.Right - (bar_->Visible() ? bar_->Width() : 0);
    const int top = c.Top + (index - topIndex_) * itemHeight_;
    return Rect(c.Left, top, right, top + itemHeight_);
}

int TListBox::ItemAtPos(int X, int Y) const {
    const TRect c = ClientRect();
    if (X < c.Left || X >= c.Right || Y < c.Top || Y >= c.Bottom) return -1;
    const int index = topIndex_ + (Y - c.Top) / itemHeight_;
    return index < Count() ? index : -1;
}

void TListBox::ItemsChanged() {
    if (itemIndex_ >= Count()) itemIndex_ = -1;
    UpdateScrollBar();
    Invalidate();
}

void TListBox::UpdateScrollBar() {
    const int rows = std::max(VisibleRows(), 1);
    const bool needed = Count() > rows;
    bar_->SetVisible(needed);
    if (needed) {
        bar_->SetParams(topIndex_, 0, Count() - 1);
        bar_->SetPageSize(rows);
        bar_->SetLargeChange(rows);
    }
    const int top = std::clamp(topIndex_, 0, std::max(Count() - rows, 0));
    if (top != topIndex_) {
        topIndex_ = top;
        bar_->SetPosition(top);
    }
}

void TListBox::Resize() {
    UpdateScrollBar();
    TCustomPanel::Resize();
}

void TListBox::Paint() {
    TCanvas& c = Canvas();
    TCustomPanel::Paint();
    c.Brush().SetStyle(bsSolid);
    const TRect client = ClientRect();
    const int rows = VisibleRows() + 1;
    const int textHeight = c.TextHeight("Ag");
    for (int i = topIndex_; i < Count() && i < topIndex_ + rows; ++i) {
        TRect r = ItemRect(i);
        if (r.Top >= client.Bottom) break;
        r.Bottom = std::min(r.Bottom, client.Bottom);
        const bool selected = i == itemIndex_;
        c.Brush().SetColor(selected ? clHighlight : Color());
        c.Font().SetColor(selected ? clHighlightText : clWindowText);
        c.TextRect(r, r.Left + 2, r.Top + (itemHeight_ - textHeight) / 2, Items()[i]);
        if (selected && Focused()) {
            c.Brush().SetColor(clHighlightText);
            c.Pen().SetColor(clHighlightText);
            c.Brush().SetStyle(bsClear);
            c.Rectangle(r);
            c.Brush().SetStyle(bsSolid);
        }
    }
}

void TListBox::UserSelect(int index) {
    if (index < 0 || index >= Count()) return;
    const bool changed = index != itemIndex_;
    SetItemIndex(index);
    if (!changed) return;
    clickPending_ = true;
    Click();
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    clickPending_ = false;
    if (Button != mbLeft || InState(csDestroying)) return;
    const int index = ItemAtPos(X, Y);
    if (index < 0) return;
    // The click that follows (on release) opens it, also when it was selected already.
    SetItemIndex(index);
    clickPending_ = true;
}

void TListBox::Click() {
    // Only a click that chose an item counts, once.
    if (!clickPending_) return;
    clickPending_ = false;
    TCustomPanel::Click();
}

void TListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomPanel::KeyDown(Key, Shift);
    if (Count() == 0) return;
    const int rows = std::max(VisibleRows(), 1);
    const int current = itemIndex_;
    int target = -2;
    switch (Key) {
        case VK_UP:
            target = std::max(current - 1, 0);
            break;
        case VK_DOWN:
            target = std::min(current + 1, Count() - 1);
            break;
        case VK_PRIOR:
            target = std::max(current - rows + 1, 0);
            break;
        case VK_NEXT:
            target = std::min(std::max(current, 0) + rows - 1, Count() - 1);
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = Count() - 1;
            break;
        default:
            return;
    }
    Key = 0;
    UserSelect(target);
}

bool TListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomPanel::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    SetTopIndex(topIndex_ - WheelDelta / 40);
    return true;
}

void TListBox::DoEnter() {
    Invalidate();
    TCustomPanel::DoEnter();
}

void TListBox::DoExit() {
    Invalidate();
    TCustomPanel::DoExit();
}
