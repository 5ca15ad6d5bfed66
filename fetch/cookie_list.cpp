#include "fetch/cookie_list.h"

#include <algorithm>
#include <vector>

#include "engine/parse/string_utils.h"
#include "frames/url_helpers.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"

namespace {

std::string HostOf(const std::string& url) {
    std::string protocol, user, password, host, port, path;
    SplitURL(url, protocol, user, password, host, port, path);
    return host;
}

// A host written as a numeric address: its labels are no domains, so it
// shares its cookies with no other host.
bool IsAddress(const std::string& host) {
    if (host.find(':') != std::string::npos || host.starts_with("[")) return true;
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string::npos) end = host.size();
        if (end == start) return false;
        for (size_t i = start; i < end; ++i)
            if (host[i] < '0' || host[i] > '9') return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

}  // namespace

TCookieList::TCookieList(const std::string& dir) : Dir(dir) {
    if (!Dir.empty() && Dir.back() != '/') Dir += '/';
    Cookies.SetSorted(true);
    Cookies.SetDuplicates(dupIgnore);
    const std::string file = Dir + "Cookies.txt";
    if (FileExists(file)) {
        TStringList lines;
        lines.LoadFromFile(file);
        for (int i = 0; i < lines.Count(); ++i) Cookies.Add(lines[i]);
    }
}

TCookieList::~TCookieList() = default;

int32_t TCookieList::CountDots(const std::string& S) {
    DotPositions[0] = DotPositions[1] = DotPositions[2] = 0;
    int32_t count = 0;
    for (size_t i = S.size(); i-- > 0;) {
        if (S[i] != '.') continue;
        if (count < 3) DotPositions[count] = static_cast<int32_t>(i) + 1;
        ++count;
    }
    return count;
}

bool TCookieList::IsGenericDomain(const std::string& S, int32_t LastDot) const {
    if (LastDot != static_cast<int32_t>(S.size()) - 3) return false;
    const std::string tld = LowerCase(S.substr(static_cast<size_t>(LastDot)));
    static const char* const generic[] = {"com", "edu", "net", "org", "gov", "mil", "int"};
    return std::any_of(std::begin(generic), std::end(generic),
                       [&](const char* g) { return tld == g; });
}

std::string TCookieList::DomainKey(const std::string& host) {
    if (host.empty()) return {};
    const std::string d = "." + host;
    if (IsAddress(host)) return d;
    const int32_t n = CountDots(d);
    if (n >= 2 && IsGenericDomain(d, DotPositions[0])) return d.substr(DotPositions[1] - 1);
    if (n >= 3) return d.substr(DotPositions[2] - 1);
    return {};
}

std::string TCookieList::CookiesForURL(const std::string& URL) {
    const std::string key = DomainKey(LowerCase(HostOf(URL)));
    if (key.empty()) return {};
    const std::string prefix = key + " ";
    std::string result;
    for (int i = 0; i < Cookies.Count(); ++i) {
        const std::string& entry = Cookies[i];
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        if (!result.empty()) result += ' ';
        result += entry.substr(prefix.size());
    }
    return result;
}

void TCookieList::AddSetCookie(const std::string& URL, const std::string& SetCookieValue) {
    const std::string host = LowerCase(HostOf(URL));
    const std::string v = TrimBlanks(SetCookieValue);
    const size_t semi = v.find(';');
    const std::string text = semi == std::string::npos ? std::string() : v.substr(0, semi + 1);

    std::string domain;
    const size_t d = v.find("domain=");
    if (d != std::string::npos) {
        const size_t start = d + 7;
        const size_t end = v.find_first_of(" ;", start);
        domain = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    std::string key;
    if (!domain.empty()) {
        const std::string lowerDomain = LowerCase(domain);
        const std::string dottedHost = "." + host;
        if (IsAddress(host)) {
            // An address names one host: a domain may only repeat it.
            if (lowerDomain != host && lowerDomain != dottedHost) return;
            key = dottedHost;
        } else {
            const int32_t n = CountDots(domain);
            const bool enoughDots = n >= 3 || (n >= 2 && IsGenericDomain(domain, DotPositions[0]));
            if (!enoughDots || !dottedHost.ends_with(lowerDomain)) return;
            key = domain;
        }
    } else {
        key = DomainKey(host);
        if (key.empty()) return;
    }
    key = LowerCase(key);

    // A cookie set again replaces the one of the same name under the same key.
    const size_t eq = text.find('=');
    if (eq != std::string::npos) {
        const std::string sameName = key + " " + text.substr(0, eq + 1);
        for (int i = Cookies.Count() - 1; i >= 0; --i)
            if (Cookies[i].compare(0, sameName.size(), sameName) == 0) Cookies.Delete(i);
    }
    Cookies.Add(key + " " + text);
}
