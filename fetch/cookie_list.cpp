#include "fetch/cookie_list.h"

#include <algorithm>
#include <vector>

#include "engine/parse/string_utils.h"
#include "fetch/http_text.h"
#include "frames/url_helpers.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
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
        // An empty label, as in "1..2" or after a trailing dot, rules out an address.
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
    const std::string file = Dir + "Cookies.txt";
    TStringList lines;
    try {
        lines.LoadFromRegularFile(file, MaxFileSize);
    } catch (const Exception&) {
        // The cookies are a convenience: without them the viewer still works.
        return;
    }
    for (int i = 0; i < lines.Count(); ++i) AddLine(lines[i]);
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
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return {};
    std::string result;
    for (const Entry& e : found->second) {
        if (!result.empty()) result += ' ';
        result += e.text;
    }
    return result;
}

void TCookieList::AddSetCookie(const std::string& URL, const std::string& SetCookieValue) {
    const std::string host = LowerCase(HostOf(URL));
    const std::string v = TrimBlanks(SetCookieValue);
    // A control character (TAB and line ends included) in a Cookie line makes
    // the request text unsendable; such a cookie is never kept.
    if (http_text::HasControl(v)) return;
    const size_t semi = v.find(';');
    const std::string text = semi == std::string::npos ? std::string() : v.substr(0, semi + 1);

    std::string domain;
    const size_t d = v.find("domain=");
    if (d != std::string::npos) {
        const size_t start = d + 7;
        const size_t end = v.find_first_of(" ;", start);
        domain = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    // The cookie goes under the key the host's own requests look up: a
    // domain attribute only decides whether it is taken. It must name the
    // host or a domain around it, on whole labels, and no wider than the
    // host's key, so that no host sets cookies for its neighbours.
    // An address is its own key, so for it a domain may only repeat it.
    const std::string key = DomainKey(host);
    if (key.empty()) return;
    if (!domain.empty()) {
        std::string named = LowerCase(domain);
        if (named.starts_with(".")) named.erase(0, 1);
        const bool around = host == named || host.ends_with("." + named);
        if (!around || !("." + named).ends_with(key)) return;
    }
    Store(key, text);
}

void TCookieList::AddLine(const std::string& Line) {
    const size_t blank = Line.find(' ');
    if (blank == 0 || blank == std::string::npos) return;
    Store(Line.substr(0, blank), Line.substr(blank + 1));
}

void TCookieList::Store(const std::string& key, const std::string& text) {
    if (key.size() + 1 + text.size() > MaxEntrySize || http_text::HasControl(key) ||
        http_text::HasControl(text))
        return;
    std::vector<Entry>& entries = byKey_[key];
    // A cookie set again replaces the one of the same name under the same key.
    const size_t eq = text.find('=');
    if (eq != std::string::npos) {
        const std::string name = text.substr(0, eq + 1);
        for (size_t i = entries.size(); i-- > 0;)
            if (entries[i].text.compare(0, name.size(), name) == 0) {
                byAge_.erase(entries[i].age);
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    // The order of a sorted string list; an equal entry (ignoring case) stays alone.
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), text,
        [](const Entry& e, const std::string& t) { return AnsiCompareText(e.text, t) < 0; });
    if (at != entries.end() && AnsiCompareText(at->text, text) == 0) return;
    const uint64_t age = nextAge_++;
    entries.insert(at, Entry{text, age});
    byAge_.emplace(age, key);

    if (entries.size() > MaxCookiesPerKey) {
        const auto oldest =
            std::min_element(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.age < b.age; });
        Remove(key, entries, static_cast<size_t>(oldest - entries.begin()));
    }
    while (byAge_.size() > MaxCookies) {
        // Copies: Remove erases the node they come from.
        const uint64_t oldestAge = byAge_.begin()->first;
        const std::string oldestKey = byAge_.begin()->second;
        std::vector<Entry>& list = byKey_.at(oldestKey);
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Entry& e) { return e.age == oldestAge; });
        Remove(oldestKey, list, static_cast<size_t>(it - list.begin()));
    }
}

void TCookieList::Remove(const std::string& key, std::vector<Entry>& entries, size_t index) {
    byAge_.erase(entries[index].age);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    if (entries.empty()) byKey_.erase(key);
}

std::vector<std::string> TCookieList::Entries() const {
    std::map<std::string, const std::vector<Entry>*> keys;
    for (const auto& [key, entries] : byKey_) keys.emplace(key, &entries);
    std::vector<std::string> out;
    for (const auto& [key, entries] : keys)
        for (const Entry& e : *entries) out.push_back(key + " " + e.text);
    return out;
}
