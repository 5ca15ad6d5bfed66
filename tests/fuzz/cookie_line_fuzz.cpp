// Any bytes as Cookies.txt lines and as Set-Cookie values: the cookie list
// must stay within its bounds, keep no control character, and answer every
// Cookie line without crashing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fetch/cookie_list.h"
#include "platform/runtime/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TStringList lines;
    lines.SetText(text);
    TCookieList list("");
    for (int i = 0; i < lines.Count(); ++i) {
        list.AddLine(lines[i]);
        // The same line as a server's value, for a host of its own words.
        const std::string& line = lines[i];
        const size_t blank = line.find(' ');
        const std::string host = blank == std::string::npos ? line : line.substr(0, blank);
        list.AddSetCookie("http://a" + host + "/", line);
        list.AddSetCookie("http://www.example.com/", line);
    }
    if (list.Count() > TCookieList::MaxCookies) __builtin_trap();
    for (const std::string& entry : list.Entries()) {
        if (entry.size() > TCookieList::MaxEntrySize) __builtin_trap();
        for (char c : entry)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    }
    const std::string cookie = list.CookiesForURL("http://www.example.com/");
    for (char c : cookie)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    return 0;
}
