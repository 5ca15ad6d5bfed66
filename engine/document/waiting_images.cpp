#include "engine/document/waiting_images.h"

#include <algorithm>

#include "platform/runtime/ansi.h"
#include "platform/runtime/exceptions.h"

std::string TWaitingImages::Key(const std::string& name) {
    return AnsiUpperCase(name);
}

void TWaitingImages::Reindex() const {
    byName_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].taken) byName_[Key(entries_[i].name)].push_back(i);
}

void TWaitingImages::Compact() const {
    if (taken_ == 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.taken; });
    taken_ = 0;
    Reindex();
}

void TWaitingImages::CheckIndex(int index) const {
    Compact();
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TWaitingImages::Strings(int index) const {
    CheckIndex(index);
    return entries_[static_cast<size_t>(index)].name;
}

void TWaitingImages::Put(int index, const std::string& s) {
    CheckIndex(index);
    entries_[static_cast<size_t>(index)].name = s;
    Reindex();
}

void* TWaitingImages::Objects(int index) const {
    CheckIndex(index);
    return entries_[static_cast<size_t>(index)].waiter;
}

void TWaitingImages::PutObject(int index, void* object) {
    CheckIndex(index);
    entries_[static_cast<size_t>(index)].waiter = object;
}

int TWaitingImages::AddObject(const std::string& s, void* object) {
    entries_.push_back({s, object});
    byName_[Key(s)].push_back(entries_.size() - 1);
    return Count() - 1;
}

void TWaitingImages::InsertObject(int index, const std::string& s, void* object) {
    Compact();
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    entries_.insert(entries_.begin() + index, Entry{s, object});
    Reindex();
}

void TWaitingImages::Delete(int index) {
    CheckIndex(index);
    entries_.erase(entries_.begin() + index);
    Reindex();
}

void TWaitingImages::Clear() {
    entries_.clear();
    byName_.clear();
    taken_ = 0;
}

int TWaitingImages::IndexOf(const std::string& s) const {
    if (!Waits(s)) return -1;
    Compact();
    return static_cast<int>(byName_.at(Key(s)).front());
}

bool TWaitingImages::Waits(const std::string& name) const {
    return byName_.count(Key(name)) > 0;
}

std::vector<void*> TWaitingImages::TakeWaiters(const std::string& name) {
    std::vector<void*> waiters;
    auto found = byName_.find(Key(name));
    if (found == byName_.end()) return waiters;
    for (size_t i : found->second) {
        waiters.push_back(entries_[i].waiter);
        entries_[i].taken = true;
    }
    taken_ += found->second.size();
    byName_.erase(found);
    // The list is made compact again once half of it is taken, which keeps
    // taking linear over all names.
    if (taken_ > entries_.size() / 2) Compact();
    return waiters;
}

void TWaitingImages::RemoveWaiter(const void* waiter) {
    RemoveWaitersIf([waiter](const void* w) { return w == waiter; });
}

void TWaitingImages::RemoveWaitersIf(const std::function<bool(const void*)>& gone) {
    bool removed = false;
    for (Entry& e : entries_)
        if (!e.taken && gone(e.waiter)) {
            e.taken = true;
            ++taken_;
            removed = true;
        }
    if (!removed) return;
    Compact();
}
