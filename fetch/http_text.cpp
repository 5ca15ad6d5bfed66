#include "fetch/http_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace http_text {

bool HasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < ' ' || c == 127;
    });
}

// A host name that a request line or a Host line may carry: no blank, no
// control character, nothing that would end the authority.
bool PlainHost(const std::string& s) {
    if (s.empty()) return false;
    return std::none_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= ' ' || c == 127 || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\';
    });
}

bool IsStatusLine(const std::string& s) {
    return s.size() >= 8 && s.compare(0, 7, "HTTP/1.") == 0 && s[7] >= '0' && s[7] <= '9';
}

bool Digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The request path as the request line carries it: blanks and control
// characters escaped, the fragment (which never goes to a server) cut off.
std::string RequestTarget(const std::string& path) {
    std::string p = path.substr(0, path.find('#'));
    if (p.empty() || p[0] != '/') p.insert(0, "/");
    std::string out;
    out.reserve(p.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : p) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 127) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// "." and ".." segments of an absolute path removed; ".." never climbs above "/".
std::string RemoveDotSegments(const std::string& path) {
    const size_t q = path.find('?');
    const std::string query = q == std::string::npos ? std::string() : path.substr(q);
    std::string p = path.substr(0, q);
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        const bool last = end == p.size();
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (seg == ".") {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& s : segments) out += "/" + s;
    if (out.empty()) out = "/";
    return out + query;
}

std::string WithPort(const std::string& host, const std::string& port) {
    return port.empty() || port == "80" ? host : host + ":" + port;
}

}  // namespace http_text
