#include "platform/runtime/list.h"

#include <algorithm>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/sysutils.h"

void TList::IndexError(int index) {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

TList::~TList() {
    if (!Inline()) delete[] many_;
}

void TList::Grow(int capacity) {
    if (capacity <= capacity_) return;
    void** items = new void*[static_cast<size_t>(capacity)];
    std::copy(Data(), Data() + count_, items);
    if (!Inline()) delete[] many_;
    many_ = items;
    capacity_ = capacity;
}

void TList::SetCapacity(int capacity) {
    if (capacity < Count())
        throw EListError("List capacity out of bounds (" + IntToStr(capacity) + ")");
    Grow(capacity);
}

void TList::SetItem(int index, void* item) {
    CheckIndex(index);
    Data()[index] = item;
}

int TList::Add(void* item) {
    // Doubling keeps a long run of additions linear.
    if (count_ == capacity_) Grow(std::max(4, 2 * capacity_));
    Data()[count_] = item;
    return count_++;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    if (count_ == capacity_) Grow(std::max(4, 2 * capacity_));
    void** items = Data();
    std::copy_backward(items + index, items + count_, items + count_ + 1);
    items[index] = item;
    ++count_;
}

void TList::Delete(int index) {
    CheckIndex(index);
    void** items = Data();
    std::copy(items + index + 1, items + count_, items + index);
    --count_;
}

int TList::Remove(void* item) {
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

void* TList::Extract(void* item) {
    int index = IndexOf(item);
    if (index < 0) return nullptr;
    Delete(index);
    return item;
}

int TList::IndexOf(const void* item) const {
    void* const* items = Data();
    void* const* it = std::find(items, items + count_, item);
    return it == items + count_ ? -1 : static_cast<int>(it - items);
}

void TList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(Data()[index1], Data()[index2]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(newIndex);
    void* item = Items(curIndex);
    Delete(curIndex);
    Insert(newIndex, item);
}

void TList::Pack() {
    void** items = Data();
    count_ = static_cast<int>(std::remove(items, items + count_, nullptr) - items);
}

void TList::Sort(int (*compare)(void* a, void* b)) {
    void** items = Data();
    std::stable_sort(items, items + count_,
                     [compare](void* a, void* b) { return compare(a, b) < 0; });
}
