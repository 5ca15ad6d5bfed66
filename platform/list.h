#pragma once

#include <cstddef>
#include <vector>

#include "object.h"

// An ordered list of untyped pointers with index access. It owns nothing:
// derived lists that own their items free them themselves.
class TList : public TObject {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);

    // Items(i) checks the index and raises EListError when it is out of range.
    // Inline: every list walk of the engine goes through it.
    void* Items(int index) const {
        if (static_cast<unsigned>(index) >= items_.size()) [[unlikely]]
            IndexError(index);
        return items_[static_cast<size_t>(index)];
    }
    void SetItem(int index, void* item);
    void* operator[](int index) const { return Items(index); }

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item);
    void* Extract(void* item);
    int IndexOf(const void* item) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Pack();
    // Sort with a comparison that answers <0, 0 or >0, as the class library's does.
    void Sort(int (*compare)(void* a, void* b));
    void Clear() { items_.clear(); }

    std::vector<void*>::const_iterator begin() const { return items_.begin(); }
    std::vector<void*>::const_iterator end() const { return items_.end(); }

  private:
    void CheckIndex(int index) const;
    [[noreturn]] static void IndexError(int index);
    std::vector<void*> items_;
};
