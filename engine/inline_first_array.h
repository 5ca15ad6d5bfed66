#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A growing array whose first element lives in the array object itself. A
// long document keeps an array of lines in every block, and most of them hold
// a single element: that one costs no allocation. The others go to a vector
// made when a second one comes.
//
// The element comes last, so that an owner declaring the array
// [[no_unique_address]] can put its next small field into the padding behind
// it: a block of a long document is counted in bytes.
template <class T>
class InlineFirstArray {
  public:
    InlineFirstArray() = default;
    InlineFirstArray(const InlineFirstArray&) = delete;
    InlineFirstArray& operator=(const InlineFirstArray&) = delete;

    int Count() const { return count_; }
    // Empties the array; the room for further elements stays.
    void Clear() {
        count_ = 0;
        if (rest_) rest_->clear();
    }
    // Appends a copy of item; answers the copy, valid until the next Add.
    T& Add(const T& item) {
        if (count_ == 0) {
            first_ = item;
            count_ = 1;
            return first_;
        }
        if (!rest_) {
            rest_ = std::make_unique<std::vector<T>>();
            rest_->reserve(4);
        }
        rest_->push_back(item);
        ++count_;
        return rest_->back();
    }
    // Gives the room not in use back.
    void ShrinkToFit() {
        if (!rest_) return;
        if (rest_->empty())
            rest_.reset();
        else
            rest_->shrink_to_fit();
    }
    const T& operator[](int index) const {
        return index == 0 ? first_ : (*rest_)[static_cast<size_t>(index - 1)];
    }
    T& operator[](int index) {
        return index == 0 ? first_ : (*rest_)[static_cast<size_t>(index - 1)];
    }
    const T& Last() const { return (*this)[count_ - 1]; }

  private:
    std::unique_ptr<std::vector<T>> rest_;
    int count_ = 0;
    T first_{};
};
