#pragma once

#include <string>
#include <vector>

#include "platform/runtime/object.h"

// A piece of document text with the source position of each character. The
// position array grows in the fixed steps the text blocks rely on and never
// shrinks, so one token reused for a whole parse settles at its largest size.
class TokenObj : public TObject {
  public:
    static constexpr int InitialCapacity = 300;

    TokenObj() : positions_(InitialCapacity) {}

    const std::string& Text() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }
    // One entry per character of Text; entries beyond its length are undefined.
    const int* Positions() const { return positions_.data(); }
    int Position(int index) const { return positions_[index]; }
    int Capacity() const { return static_cast<int>(positions_.size()); }

    void AddChar(char ch, int position) {
        text_.push_back(ch);
        const int length = Length();
        if (length > Capacity()) Grow(Capacity() + 50);
        positions_[length - 1] = position;
    }
    // Appends count characters at once, the first at firstPosition and each
    // next positionStep further on; grows as count calls of AddChar would.
    void AddRun(const char* chars, int count, int firstPosition, int positionStep);
    void AppendToken(const TokenObj& other);
    void Clear() { text_.clear(); }

  private:
    void Grow(int capacity) { positions_.resize(capacity); }

    std::string text_;
    std::vector<int> positions_;
};
