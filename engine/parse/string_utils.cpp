/*
 * Trims by moving two indexes inward, the end first, so an all-blank text gives an empty string.
 */
#include "engine/parse/string_utils.h"

static bool IsBlankOrControl(char c) {
    // Without the cast, bytes above 127 would count as blanks where char is signed.
    return static_cast<unsigned char>(c) <= 32;
}

std::string TrimBlanks(const std::string& s) {
    size_t last = s.size();
    while (last > 0 && IsBlankOrControl(s[last - 1])) --last;
    size_t first = 0;
    while (first < last && IsBlankOrControl(s[first])) ++first;
    return s.substr(first, last - first);
}
