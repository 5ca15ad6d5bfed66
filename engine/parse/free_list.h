#pragma once

#include <memory>

#include "platform/runtime/list.h"
#include "platform/runtime/object.h"

// A list that owns its items: every item is an object the list frees, from
// index 0 upward, when it is cleared or freed. Items come in and go out as
// std::unique_ptr, so every hand-over of ownership shows at the call.
class TFreeList : public TList {
  public:
    TFreeList() = default;
    TFreeList(const TFreeList&) = delete;
    TFreeList& operator=(const TFreeList&) = delete;
    ~TFreeList() override { FreeItems(); }

    // Frees every item, then empties the list; the list stays usable.
    void Clear() {
        FreeItems();
        TList::Clear();
    }

    int Add(std::unique_ptr<TObject> item) { return TList::Add(item.release()); }
    void Insert(int index, std::unique_ptr<TObject> item) { TList::Insert(index, item.release()); }
    // Removes the item at index from the list without freeing it: the caller
    // owns it from now on.
    [[nodiscard]] std::unique_ptr<TObject> Take(int index) {
        std::unique_ptr<TObject> item(Items(index));
        TList::Delete(index);
        return item;
    }
    // Frees the item at index and removes it from the list.
    void Delete(int index) { (void)Take(index); }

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
