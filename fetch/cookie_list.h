#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/object.h"

// The cookies that web servers set, grouped by a domain key made from the
// host name, and the Cookie line for each URL to be fetched. The file
// Cookies.txt in the folder given at construction is read once then; the list
// never writes it: cookies received during a run live in memory only.
//
// Entries are "key text": the domain key in lower case, one blank, and the
// cookie text up to and including its first ";". The key of a host is its
// last two labels under one of the generic top-level domains (.example.com),
// else its last three (.example.co.uk); a numeric address is a key of its own.
//
// The list is bounded as browsers bound theirs: an entry of more than
// MaxEntrySize bytes or with a control character is never stored (a control
// character would make every request of its domain unsendable), a key holds
// at most MaxCookiesPerKey entries and the list MaxCookies; beyond either the
// oldest entry goes. Entries are found by key in a hash, so reading the file,
// setting and finding cookies never scan the whole list.
class TCookieList : public TObject {
  public:
    static constexpr size_t MaxEntrySize = 4096;
    static constexpr size_t MaxCookiesPerKey = 50;
    static constexpr size_t MaxCookies = 3000;
    // A larger Cookies.txt is not read at all: the list could keep only a
    // small part of it anyway.
    static constexpr int64_t MaxFileSize = 64 * 1024 * 1024;

    // Dir is the folder of Cookies.txt; a missing file, or one that cannot
    // be read (not a regular file, too large), gives an empty list.
    explicit TCookieList(const std::string& Dir);
    ~TCookieList() override;

    // The Cookie line's value for URL; empty when no cookie applies.
    std::string CookiesForURL(const std::string& URL);
    // Stores the cookie of one Set-Cookie value received for URL.
    void AddSetCookie(const std::string& URL, const std::string& SetCookieValue);
    // Stores one line of Cookies.txt, an entry as it stands ("key text");
    // a line without a blank has no key and is dropped.
    void AddLine(const std::string& Line);

    // The number of entries, and all of them as "key text" (by key, each
    // key's entries in the order they are sent).
    size_t Count() const { return byAge_.size(); }
    std::vector<std::string> Entries() const;

    // The number of "." in S; DotPositions gets the positions (from 1) of the
    // last, second-last and third-last, 0 where there is none.
    int32_t CountDots(const std::string& S);
    // S ends, right after position LastDot, in one of the generic top-level
    // domains (com, edu, net, org, gov, mil, int).
    bool IsGenericDomain(const std::string& S, int32_t LastDot) const;

    std::string Dir;
    int32_t DotPositions[3] = {0, 0, 0};

  private:
    struct Entry {
        std::string text;
        uint64_t age;
    };
    // The domain key of a lower-cased host; empty when it has none.
    std::string DomainKey(const std::string& host);
    // Adds text under key within the bounds; a cookie of the same name under
    // the key is replaced.
    void Store(const std::string& key, const std::string& text);
    void Remove(const std::string& key, std::vector<Entry>& entries, size_t index);

    // Each key's entries in the string list's order (ignoring case).
    std::unordered_map<std::string, std::vector<Entry>> byKey_;
    // The key of every entry by its age: the oldest first.
    std::map<uint64_t, std::string> byAge_;
    uint64_t nextAge_ = 0;
};
