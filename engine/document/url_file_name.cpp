#include "engine/document/url_file_name.h"

#include <algorithm>

#include "platform/runtime/sysutils.h"

// Decodes %XX escapes one at a time, each time searching again from the start,
// so a "%" that an escape produced is decoded in turn. A "%" in first place,
// one with fewer than two characters after it, or one that is not followed by
// two hexadecimal digits ends the decoding. So does "%00": a NUL byte would
// cut the name short wherever it is handed on as a C string.
static void DecodeEscapesRescanningFromTheStart(std::string& s) {
    size_t p = s.find('%');
    while (p != std::string::npos && p > 0 && p + 2 < s.size()) {
        const int high = HexDigitValue(s[p + 1]);
        const int low = HexDigitValue(s[p + 2]);
        if (high < 0 || low < 0) break;
        const int code = high * 16 + low;
        if (code == 0) break;
        s[p] = static_cast<char>(code);
        s.erase(p + 1, 2);
        p = s.find('%');
    }
}

static bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string UrlToFileName(const std::string& s) {
    std::string result = s;
    DecodeEscapesRescanningFromTheStart(result);
    if (result.find('/') != std::string::npos) {
        const std::string lower = LowerCase(result);
        size_t at = lower.find("file:///");
        if (at != std::string::npos) {
            // "file:///home/a" keeps the slash that makes it absolute; only a
            // drive written behind the three slashes ("file:///C|/a") loses it.
            const bool drive = at + 9 < result.size() && IsAsciiLetter(result[at + 8]) &&
                               (result[at + 9] == '|' || result[at + 9] == ':');
            result.erase(at, drive ? 8 : 7);
        } else if ((at = lower.find("file://")) != std::string::npos) {
            result.erase(at, 7);
        }
        std::replace(result.begin(), result.end(), '|', ':');
    }
    // Links written on Windows separate with "\"; the file system here uses "/".
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string UrlToFileNameInRoot(const std::string& s, const std::string& root) {
    std::string result = UrlToFileName(s);
    if (!result.empty() && result[0] == '/') return root + result;
    return result;
}
