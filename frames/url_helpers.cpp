#include "frames/url_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/parse/string_utils.h"
#include "platform/runtime/sysutils.h"

namespace {

// Each search starts from the beginning, so a match formed by a replacement is found too: "/././"
// shrinks to "/./" and then to "/". The new text must not contain the old one, or the loop would
// not end.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    size_t p;
    while ((p = s.find(what)) != std::string::npos) s.replace(p, what.size(), with);
}

// A path segment written with escapes that stands for "." or ".." ("%2e",
// ".%2E") is written plainly, so that the parent-segment rule sees it and the
// root stays the limit. Every other segment keeps its escapes as written: an
// escaped "/" or "?" is part of a name, not a separator or a query.
void UnescapeDotSegments(std::string& s, size_t from) {
    const size_t query = s.find('?', from);
    const size_t end = query == std::string::npos ? s.size() : query;
    std::string out;
    size_t start = from;
    while (start <= end) {
        size_t slash = s.find('/', start);
        if (slash == std::string::npos || slash > end) slash = end;
        std::string segment = s.substr(start, slash - start);
        if (segment.find('%') != std::string::npos) {
            const std::string decoded = PercentDecodedPath(segment);
            if (decoded == "." || decoded == "..") segment = decoded;
        }
        out += segment;
        if (slash == end) break;
        out += '/';
        start = slash + 1;
    }
    s = s.substr(0, from) + out + s.substr(end);
}

}  // namespace

std::string GetURLBase(const std::string& url) {
    const std::string s = TrimBlanks(url);
    const size_t slashes = s.find("//");
    const size_t scanStart = slashes == std::string::npos ? 1 : slashes + 2;
    const size_t last = s.rfind('/');
    if (last != std::string::npos && last >= scanStart) return s.substr(0, last + 1);
    return s + "/";
}

std::string CombineURL(const std::string& base, const std::string& relative) {
    std::string b = base;
    // The root: the part a root-relative reference keeps.
    size_t root = 0;
    const size_t scheme = b.find("://");
    size_t afterHost = std::string::npos;
    if (scheme != std::string::npos)
        afterHost = b.find('/', scheme + 3);
    else
        afterHost = b.find('/');
    if (b.empty() || b.back() != '/') b += '/';
    root = afterHost != std::string::npos ? afterHost + 1 : b.size();

    const std::string rel = TrimBlanks(relative);
    std::string result;
    if (!rel.empty() && rel[0] == '/')
        result = b.substr(0, root) + rel.substr(1);
    else
        result = b + rel;

    UnescapeDotSegments(result, root);

    // Parent segments: each takes its preceding segment with it, but none
    // reaches above the root.
    size_t q;
    while ((q = result.find("/../")) != std::string::npos) {
        const size_t prev = q > 0 ? result.rfind('/', q - 1) : std::string::npos;
        if (q + 1 > root && prev != std::string::npos)
            result.erase(prev + 1, q + 4 - (prev + 1));
        else
            result.erase(q + 1, 3);
    }
    ReplaceAll(result, "/./", "/");
    return result;
}

std::string NormalizeURL(const std::string& url) {
    std::string s = TrimBlanks(url);
    if (s.find("://") == std::string::npos) s = "http://" + s;
    ReplaceAll(s, "/./", "/");
    const size_t slashes = s.find("//");
    if (slashes != std::string::npos && s.find('/', slashes + 2) == std::string::npos) s += '/';
    return s;
}

bool IsFullURL(const std::string& s) {
    const std::string head = s.substr(0, s.find('?'));
    if (head.find("://") != std::string::npos) return true;
    return LowerCase(head).find("mailto:") != std::string::npos;
}

std::string ExtractProtocol(const std::string& url) {
    std::string protocol, user, password, host, port, path;
    SplitURL(url.substr(0, url.find('?')), protocol, user, password, host, port, path);
    return LowerCase(protocol);
}

std::string ExtractURLExtension(const std::string& url) {
    const size_t q = url.find('?');
    const size_t e = q == std::string::npos ? url.size() : q;  // last character, counted from 1
    if (e == 0) return "";
    // The dot must be among the last six characters before the query, so an extension has at most
    // five: "index.shtml" gives "shtml", a longer one gives an empty string.
    const size_t lowest = e > 6 ? e - 6 : 0;  // index of position max(1, E - 5)
    for (size_t i = e; i-- > lowest;)
        if (url[i] == '.') return url.substr(i + 1, e - (i + 1));
    return "";
}

std::string ExtractURLFileName(const std::string& url) {
    const size_t last = url.rfind('/');
    const std::string name = last == std::string::npos ? url : url.substr(last + 1);
    return name.substr(0, 255);
}

// Positions count from 1, and matches may overlap. A negative n counts from the end: for "a" in
// "banana", 2 gives 4 and -1 gives 6. Going backwards, a missing match gives 0.
int PosOfNth(const std::string& sub, const std::string& s, int n) {
    if (n == 0) return 0;
    if (n > 0) {
        int64_t found = 0;
        size_t from = 0;
        while (found < n && from <= s.size()) {
            const size_t p = s.find(sub, from);
            if (p == std::string::npos) break;
            if (++found == n) return static_cast<int>(p + 1);
            from = p + 1;
        }
        // Too few matches give a position past the end, one further for each one missing: the
        // fifth "a" in "banana" gives 6 + 2 = 8.
        const int64_t beyond = static_cast<int64_t>(s.size()) + (n - found);
        return static_cast<int>(std::min<int64_t>(beyond, INT_MAX));
    }
    // Widened before the sign changes, since the smallest int has no positive counterpart.
    const int64_t wanted = -static_cast<int64_t>(n);
    if (sub.size() > s.size()) return 0;
    int64_t found = 0;
    size_t from = s.size() - sub.size();
    for (;;) {
        const size_t p = s.rfind(sub, from);
        if (p == std::string::npos) return 0;
        if (++found == wanted) return static_cast<int>(p + 1);
        // Stepping back from 0 would wrap the unsigned index.
        if (p == 0) return 0;
        from = p - 1;
    }
}

void SplitURL(const std::string& url, std::string& protocol, std::string& user,
              std::string& password, std::string& host, std::string& port, std::string& path) {
    // The results are cleared before url is read, so none of them may be the same string as url.
    protocol.clear();
    user.clear();
    password.clear();
    host.clear();
    port.clear();
    path.clear();
    if (url.empty()) return;

    // The protocol, and where the rest begins.
    std::string rest;
    const size_t scheme = url.find("://");
    const std::string lower = LowerCase(url.substr(0, 7));
    if (scheme != std::string::npos) {
        protocol = url.substr(0, scheme);
        rest = url.substr(scheme + 3);
    } else if (url[0] == '/') {
        protocol = "http";
        if (url.size() > 1 && url[1] != '/') {
            path = url;
            return;
        }
        rest = url.substr(1);
    } else if (lower.compare(0, 5, "http:") == 0) {
        protocol = "http";
        // "http:/a/b" names no host: everything after the colon is the path.
        if (url.size() > 6 && url[6] != '/') {
            path = url.substr(5);
            return;
        }
        rest = url.size() > 6 ? url.substr(6) : "";
    } else if (lower == "mailto:") {
        protocol = "mailto";
        rest = url.substr(url.find(':') + 1);
    } else {
        rest = url;
    }

    // Authority and path. A "?" or "#" ends the authority as a "/" does, so an
    // "@" inside a query never names the host.
    const size_t pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    if (pathStart != std::string::npos) path = rest.substr(pathStart);

    // Host, port and the user part.
    const size_t at = authority.rfind('@');
    const size_t colon = authority.rfind(':');
    std::string userPart;
    if (at == std::string::npos && colon == std::string::npos) {
        host = authority;
        return;
    }
    // A colon after the last "@" starts the port; one before it belongs to the password.
    // "u:p@h:80" gives host "h" and port "80", while "u:p@h" has no port.
    if (colon != std::string::npos && (at == std::string::npos || colon > at)) {
        port = authority.substr(colon + 1);
        const size_t hostStart = at == std::string::npos ? 0 : at + 1;
        host = authority.substr(hostStart, colon - hostStart);
        if (at == std::string::npos) return;
        userPart = authority.substr(0, at);
    } else {
        host = authority.substr(at + 1);
        userPart = authority.substr(0, at);
    }

    // User and password.
    const size_t sep = userPart.find(':');
    if (sep == std::string::npos) {
        user = userPart;
    } else {
        user = userPart.substr(0, sep);
        password = userPart.substr(sep + 1);
    }
}

// "C:\a\b.htm" becomes "C|/a/b.htm". The "|" keeps the drive's colon from being read as a port or
// scheme mark.
std::string FileNameToURLPath(const std::string& fileName) {
    std::string s = fileName;
    std::replace(s.begin(), s.end(), ':', '|');
    std::replace(s.begin(), s.end(), '\\', '/');
    if (!s.empty() && s[0] == '/') s.erase(0, 1);
    return s;
}
