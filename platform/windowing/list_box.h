#pragma once

#include <string>

#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/scroll_bar.h"

// The list box: one column of text items of one height, at most one of them
// selected. A click on an item, and a move of the selection by the arrow,
// page, Home and End keys, select it and raise OnClick once; setting
// ItemIndex from the program raises nothing. A vertical scroll bar shows when
// the items do not fit. Characters typed into the list are left to its
// owner (the list does no searching of its own).
class TListBox : public TCustomPanel {
  public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    // Changing the items keeps the selection only while its index still exists.
    TStrings& Items() { return *items_; }
    const TStrings& Items() const { return *items_; }
    int Count() const { return items_->Count(); }

    // -1: nothing selected.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    // The first item shown.
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int value);
    // The item under a point of the client area, -1 for none.
    int ItemAtPos(int X, int Y) const;
    TRect ItemRect(int index) const;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

  private:
    class ListItems;
    friend class ListItems;
    void ItemsChanged();
    void UpdateScrollBar();
    int VisibleRows() const;
    // The selection moved by the user: shown, and OnClick raised once.
    void UserSelect(int index);

    TStringList* items_;
    TScrollBar* bar_;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int topIndex_ = 0;
    bool clickPending_ = false;
};
