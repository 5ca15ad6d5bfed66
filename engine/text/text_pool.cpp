#include "engine/text/text_pool.h"

char* TTextPool::Allocate(size_t n) {
    // A text of more than a quarter piece gets a piece of its own, so the
    // rest of the current one is not wasted. Every byte of a piece is
    // written by the text it is given to, so none is cleared first.
    if (n > PieceSize / 4) {
        large_.push_back(std::make_unique_for_overwrite<char[]>(n));
        return large_.back().get();
    }
    if (n > left_) {
        pieces_.push_back(spare_ ? std::move(spare_)
                                 : std::make_unique_for_overwrite<char[]>(PieceSize));
        next_ = pieces_.back().get();
        left_ = PieceSize;
    }
    char* room = next_;
    next_ += n;
    left_ -= n;
    return room;
}

void TTextPool::Clear() {
    // One piece is kept for the next document: a small page then packs its
    // texts without asking the heap for a piece at all.
    if (!spare_ && !pieces_.empty()) spare_ = std::move(pieces_.front());
    pieces_.clear();
    large_.clear();
    next_ = nullptr;
    left_ = 0;
}
