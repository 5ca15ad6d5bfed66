#include "platform/runtime/ansi.h"

#include <iconv.h>

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Everything the layer knows of one single-byte code page. The code pages are
// asked of iconv once, byte by byte; after that every conversion and every case
// operation is a table look-up, which cannot stall on bad input and allocates
// nothing but its result.
struct CodePageTables {
    int codePage = 1252;
    std::array<char32_t, 256> unicode{};          // kReplacement where undefined
    std::array<std::array<char, 4>, 256> utf8{};  // the same as UTF-8 bytes
    std::array<uint8_t, 256> utf8Length{};
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    // The upper-case base letter, accents removed where the code page holds the
    // base letter: the first key of AnsiCompareText, so that accented letters
    // sort beside their base letter and not after "Z".
    std::array<unsigned char, 256> primary{};
    // The second key: 0 for a plain letter, else the upper-case byte, so that
    // "E" comes before its accented forms in every code page.
    std::array<unsigned char, 256> accent{};
    // Characters 0x80 and above, sorted by code point, for the way back.
    std::vector<std::pair<char32_t, unsigned char>> reverse;

    explicit CodePageTables(int number);
    // The byte for a character, or -1 when the code page cannot hold it.
    int ByteOf(char32_t c) const;
};

int EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Reads one character of UTF-8 at text[i] and advances i. A malformed or
// truncated sequence, an overlong form, a surrogate or a value beyond U+10FFFF
// answers kReplacement and advances by one byte, so every input ends.
char32_t DecodeUtf8(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length;
    char32_t c, minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

// The character of one byte as iconv reads it, or kReplacement.
char32_t AskIconv(iconv_t cd, unsigned char b) {
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != 0)
        return kReplacement;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

CodePageTables::CodePageTables(int number) : codePage(number) {
    std::string name = "CP" + std::to_string(number);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80)
            unicode[b] = static_cast<char32_t>(b);
        else if (cd == reinterpret_cast<iconv_t>(-1))
            unicode[b] = number == 1252 ? static_cast<char32_t>(b) : kReplacement;
        else
            unicode[b] = AskIconv(cd, static_cast<unsigned char>(b));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);

    for (int b = 0x80; b < 256; ++b)
        if (unicode[b] != kReplacement)
            reverse.emplace_back(unicode[b], static_cast<unsigned char>(b));
    std::sort(reverse.begin(), reverse.end());

    for (int b = 0; b < 256; ++b) {
        utf8Length[b] = static_cast<uint8_t>(EncodeUtf8(unicode[b], utf8[b].data()));
        upper[b] = lower[b] = static_cast<unsigned char>(b);
        if (unicode[b] == kReplacement) continue;
        QChar ch(static_cast<char16_t>(unicode[b]));
        int up = ByteOf(ch.toUpper().unicode());
        int low = ByteOf(ch.toLower().unicode());
        if (up >= 0) upper[b] = static_cast<unsigned char>(up);
        if (low >= 0) lower[b] = static_cast<unsigned char>(low);
    }
    for (int b = 0; b < 256; ++b) {
        unsigned char u = upper[b];
        primary[b] = u;
        QChar base(static_cast<char16_t>(unicode[u]));
        while (base.decompositionTag() == QChar::Canonical) base = base.decomposition().at(0);
        int baseByte = ByteOf(base.toUpper().unicode());
        if (baseByte >= 0) primary[b] = static_cast<unsigned char>(baseByte);
        accent[b] = primary[b] == u ? 0 : u;
    }
}

int CodePageTables::ByteOf(char32_t c) const {
    if (c < 0x80) return static_cast<int>(c);
    auto it = std::lower_bound(reverse.begin(), reverse.end(),
                               std::make_pair(c, static_cast<unsigned char>(0)));
    return it != reverse.end() && it->first == c ? it->second : -1;
}

// Each code page's tables are made on first use: making one asks iconv for
// each of its bytes, and most runs only ever need the western page.
template <int CodePage>
const CodePageTables& TablesOfPage() {
    static const CodePageTables tables(CodePage);
    return tables;
}

const CodePageTables& TablesOf(int charset) {
    switch (CodePageOfCharset(charset)) {
        case 1250:
            return TablesOfPage<1250>();
        case 1251:
            return TablesOfPage<1251>();
        case 1253:
            return TablesOfPage<1253>();
        case 1254:
            return TablesOfPage<1254>();
        case 1257:
            return TablesOfPage<1257>();
        default:
            return TablesOfPage<1252>();
    }
}

std::string MapBytes(const std::string& s, const std::array<unsigned char, 256>& table) {
    std::string result(s);
    for (char& c : result) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return result;
}

}  // namespace

int CodePageOfCharset(int charset) {
    switch (charset) {
        case GREEK_CHARSET:
            return 1253;
        case EASTEUROPE_CHARSET:
            return 1250;
        case RUSSIAN_CHARSET:
            return 1251;
        case TURKISH_CHARSET:
            return 1254;
        case BALTIC_CHARSET:
            return 1257;
        default:
            return 1252;
    }
}

std::string AnsiToUtf8(const std::string& text, int charset) {
    const CodePageTables& t = TablesOf(charset);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        result.append(t.utf8[b].data(), t.utf8Length[b]);
    }
    return result;
}

std::string Utf8ToAnsi(const std::string& text, int charset) {
    const CodePageTables& t = TablesOf(charset);
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = DecodeUtf8(text, i);
        int b = c == kReplacement ? -1 : t.ByteOf(c);
        result += b < 0 ? '?' : static_cast<char>(b);
    }
    return result;
}

std::string AnsiUpperCase(const std::string& s, int charset) {
    return MapBytes(s, TablesOf(charset).upper);
}

std::string AnsiLowerCase(const std::string& s, int charset) {
    return MapBytes(s, TablesOf(charset).lower);
}

int AnsiCompareText(const std::string& a, const std::string& b, int charset) {
    const CodePageTables& t = TablesOf(charset);
    size_t n = std::min(a.size(), b.size());
    int accent = 0;  // the first difference between letters of the same base
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (t.primary[x] != t.primary[y]) return t.primary[x] < t.primary[y] ? -1 : 1;
        if (accent == 0 && t.accent[x] != t.accent[y]) accent = t.accent[x] < t.accent[y] ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return accent;
}

bool AnsiSameText(const std::string& a, const std::string& b, int charset) {
    if (a.size() != b.size()) return false;
    const CodePageTables& t = TablesOf(charset);
    for (size_t i = 0; i < a.size(); ++i)
        if (t.upper[static_cast<unsigned char>(a[i])] != t.upper[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}
