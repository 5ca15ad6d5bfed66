#pragma once

#include "platform/list.h"
#include "platform/object.h"

// A list that owns its items: every item is an object the list frees, from
// index 0 upward, when it is cleared or freed.
class TFreeList : public TList {
  public:
    ~TFreeList() override { FreeItems(); }

    // Frees every item, then empties the list; the list stays usable.
    void Clear() {
        FreeItems();
        TList::Clear();
    }

    int Add(TObject* item) { return TList::Add(item); }
    void Insert(int index, TObject* item) { TList::Insert(index, item); }
    TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
    TObject* operator[](int index) const { return Items(index); }

  private:
    void FreeItems() {
        for (int i = 0; i < Count(); ++i) {
            delete static_cast<TObject*>(TList::Items(i));
            TList::SetItem(i, nullptr);
        }
    }
};
