#pragma once

#include <cstddef>

#include "platform/runtime/object.h"

// An ordered list of untyped pointers with index access. It owns nothing:
// derived lists that own their items free them themselves.
//
// A long document has several lists in every block, and most of them hold
// one item or none: the first item lives in the list itself, so such a list
// costs no allocation, and the list is no bigger than two pointers' worth of
// bookkeeping.
class TList : public TObject {
  public:
    TList() = default;
    ~TList() override;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity);

    // Items(i) checks the index and raises EListError when it is out of range.
    // Inline: every list walk of the engine goes through it.
    void* Items(int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(count_)) [[unlikely]]
            IndexError(index);
        return Data()[index];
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
    // Empties the list; its room stays for the next items.
    void Clear() { count_ = 0; }

    void* const* begin() const { return Data(); }
    void* const* end() const { return Data() + count_; }

  private:
    void CheckIndex(int index) const;
    [[noreturn]] static void IndexError(int index);
    bool Inline() const { return capacity_ == 1; }
    void** Data() { return Inline() ? &one_ : many_; }
    void* const* Data() const { return Inline() ? &one_ : many_; }
    // Makes room for at least capacity items, keeping the ones there are.
    void Grow(int capacity);

    // With a capacity of 1 the one item is held here, else the items' array.
    union {
        void* one_ = nullptr;
        void** many_;
    };
    int count_ = 0;
    int capacity_ = 1;
};
