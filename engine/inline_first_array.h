#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

// A growing array whose first element lives in the array object itself. A
// long document keeps several arrays in every block (its lines, its source
// index), and most of them hold a single element: that one costs no
// allocation. The others go to an array made when a second one comes.
template <class T>
class InlineFirstArray {
  public:
    int Count() const { return count_; }
    // Empties the array; the room for further elements stays.
    void Clear() { count_ = 0; }
    // Appends a copy of item; answers the copy, valid until the next Add.
    T& Add(const T& item) {
        if (count_ == 0) {
            first_ = item;
            count_ = 1;
            return first_;
        }
        if (count_ > restCapacity_) Reserve(std::max(4, 2 * restCapacity_));
        rest_[count_ - 1] = item;
        return rest_[count_++ - 1];
    }
    // Gives the room not in use back.
    void ShrinkToFit() {
        if (count_ - 1 < restCapacity_) Reserve(count_ - 1);
    }
    const T& operator[](int index) const { return index == 0 ? first_ : rest_[index - 1]; }
    T& operator[](int index) { return index == 0 ? first_ : rest_[index - 1]; }
    const T& Last() const { return (*this)[count_ - 1]; }

  private:
    // Makes the rest's array exactly capacity elements long, keeping those in use.
    void Reserve(int capacity) {
        std::unique_ptr<T[]> rest;
        if (capacity > 0) {
            rest.reset(new T[static_cast<size_t>(capacity)]);
            if (count_ > 1) std::copy(rest_.get(), rest_.get() + count_ - 1, rest.get());
        }
        rest_ = std::move(rest);
        restCapacity_ = capacity;
    }

    T first_{};
    int count_ = 0;
    int restCapacity_ = 0;
    std::unique_ptr<T[]> rest_;
};
