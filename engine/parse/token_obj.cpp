#include "engine/parse/token_obj.h"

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

void TokenObj::AddRun(const char* chars, int count, int firstPosition, int positionStep) {
    const int oldLength = Length();
    const int newLength = oldLength + count;
    int capacity = Capacity();
    while (newLength > capacity) capacity += 50;
    if (capacity != Capacity()) Grow(capacity);
    text_.append(chars, static_cast<size_t>(count));
    int* positions = positions_.data() + oldLength;
    // Document text counts up by one, include text stays put; either loop vectorizes.
    if (positionStep == 1) {
        for (int i = 0; i < count; ++i) positions[i] = firstPosition + i;
    } else if (positionStep == 0) {
        std::fill_n(positions, count, firstPosition);
    } else {
        for (int i = 0; i < count; ++i) positions[i] = firstPosition + i * positionStep;
    }
}
