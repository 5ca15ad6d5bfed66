#include "list.h"

#include <algorithm>

#include "exceptions.h"
#include "sysutils.h"

void TList::IndexError(int index) {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

void TList::SetCapacity(int capacity) {
    if (capacity < Count())
        throw EListError("List capacity out of bounds (" + IntToStr(capacity) + ")");
    items_.reserve(static_cast<size_t>(capacity));
}

void TList::SetItem(int index, void* item) {
    CheckIndex(index);
    items_[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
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
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(newIndex);
    void* item = Items(curIndex);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() {
    std::erase(items_, nullptr);
}

void TList::Sort(int (*compare)(void* a, void* b)) {
    std::stable_sort(items_.begin(), items_.end(),
                     [compare](void* a, void* b) { return compare(a, b) < 0; });
}
