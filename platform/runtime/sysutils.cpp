#include "platform/runtime/sysutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/runtime/exceptions.h"

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t magnitude = (product < 0 ? -product : product);
    int64_t divisor = (c < 0 ? -static_cast<int64_t>(c) : c);
    int64_t quotient = (magnitude + divisor / 2) / divisor;
    bool negative = (product < 0) != (c < 0);
    int64_t result = negative ? -quotient : quotient;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

int64_t Round(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

int64_t Trunc(double value) {
    return static_cast<int64_t>(std::trunc(value));
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

std::string IntToHex(int64_t value, int digits) {
    // A negative value of integer range shows its 32 bits, as callers passing
    // an int expect ("FFFFFFFF" for -1), not 64.
    uint64_t bits = value < 0 && value >= std::numeric_limits<int32_t>::min()
                        ? static_cast<uint32_t>(value)
                        : static_cast<uint64_t>(value);
    digits = std::clamp(digits, 0, 16);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(bits));
    return buffer;
}

bool TryStrToInt(const std::string& s, int& value) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    int64_t result = 0;
    for (; i < n; ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * base + digit;
        if (result > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return false;
    }
    if (base == 16) {
        // Hexadecimal covers all 32 bits ("$FFFFFFFF" is -1); negate without
        // overflow so that "-$80000000" stays the most negative value.
        uint32_t bits = static_cast<uint32_t>(result);
        if (negative) bits = 0u - bits;
        value = static_cast<int32_t>(bits);
        return true;
    }
    if (negative) result = -result;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(result);
    return true;
}

int StrToInt(const std::string& s) {
    int value;
    if (!TryStrToInt(s, value)) throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const std::string& s, int defaultValue) {
    int value;
    return TryStrToInt(s, value) ? value : defaultValue;
}

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

int CompareText(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(const std::string& a, const std::string& b) {
    return CompareText(a, b) == 0;
}

std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) {
    return TrimLeft(TrimRight(s));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {
std::string PercentDecoded(const std::string& s, bool plusIsBlank) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int high = HexDigitValue(s[i + 1]);
            const int low = HexDigitValue(s[i + 2]);
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsBlank && s[i] == '+' ? ' ' : s[i];
    }
    return out;
}
}  // namespace

std::string PercentDecodedPath(const std::string& s) {
    return PercentDecoded(s, false);
}

std::string PercentDecodedQuery(const std::string& s) {
    return PercentDecoded(s, true);
}
