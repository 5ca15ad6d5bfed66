#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/string_list.h"

// The names of the pictures a document waits for, each with who waits for
// it (an image object, or the document for its background), in the order
// they began to wait; names compare as AnsiSameText does. A page may wait for
// thousands of pictures, so a name is looked up, and its waiters taken,
// without walking the others; only the walks by index see the whole list.
class TWaitingImages : public TStrings {
  public:
    int Count() const override { return static_cast<int>(entries_.size() - taken_); }
    const std::string& Strings(int index) const override;
    void Put(int index, const std::string& s) override;
    void* Objects(int index) const override;
    void PutObject(int index, void* object) override;
    int AddObject(const std::string& s, void* object) override;
    void InsertObject(int index, const std::string& s, void* object) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::string& s) const override;

    // Someone waits for name.
    bool Waits(const std::string& name) const;
    // The waiters for name, in the order they began to wait; they wait no more.
    std::vector<void*> TakeWaiters(const std::string& name);
    // waiter waits for nothing any more.
    void RemoveWaiter(const void* waiter);
    // No waiter for which gone answers true waits any more; the list is
    // walked once, however many go.
    void RemoveWaitersIf(const std::function<bool(const void*)>& gone);

  private:
    struct Entry {
        std::string name;
        void* waiter;
        bool taken = false;
    };
    static std::string Key(const std::string& name);
    // Drops the entries taken, so that an index counts the waiting ones only.
    void Compact() const;
    void Reindex() const;
    void CheckIndex(int index) const;

    mutable std::vector<Entry> entries_;
    // Where in entries_ the waiting entries of each name are, ascending.
    mutable std::unordered_map<std::string, std::vector<size_t>> byName_;
    mutable size_t taken_ = 0;
};
