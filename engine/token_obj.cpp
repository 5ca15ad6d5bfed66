#include "engine/token_obj.h"

#include <algorithm>

void TokenObj::AppendToken(const TokenObj& other) {
    const int oldLength = Length();
    const int otherLength = other.Length();
    const int combined = oldLength + otherLength;
    // Grows to exactly the combined length and 50 more, unlike AddChar's step.
    if (combined > Capacity()) Grow(combined + 50);
    text_.append(other.text_);
    std::copy_n(other.positions_.data(), otherLength, positions_.data() + oldLength);
}
