#include "engine/text/text_pool.h"

char* TTextPool::Allocate(size_t n) {
    // A text of more than a quarter piece gets a piece of its own, so the
    // rest of the current one is not wasted.
    if (n > PieceSize / 4) {
        pieces_.push_back(std::make_unique<char[]>(n));
        return pieces_.back().get();
    }
    if (n > left_) {
        pieces_.push_back(std::make_unique<char[]>(PieceSize));
        next_ = pieces_.back().get();
        left_ = PieceSize;
    }
    char* room = next_;
    next_ += n;
    left_ -= n;
    return room;
}

void TTextPool::Clear() {
    pieces_.clear();
    next_ = nullptr;
    left_ = 0;
}
