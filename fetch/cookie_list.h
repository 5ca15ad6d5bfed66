#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/object.h"
#include "platform/runtime/string_list.h"

// The cookies that web servers set, grouped by a domain key made from the
// host name, and the Cookie line for each URL to be fetched. The file
// Cookies.txt in the folder given at construction is read once then; the list
// never writes it: cookies received during a run live in memory only.
//
// Entries are "key text": the domain key in lower case, one blank, and the
// cookie text up to and including its first ";". The key of a host is its
// last two labels under one of the generic top-level domains (.example.com),
// else its last three (.example.co.uk); a numeric address is a key of its own.
class TCookieList : public TObject {
  public:
    // Dir is the folder of Cookies.txt; a missing file gives an empty list.
    explicit TCookieList(const std::string& Dir);
    ~TCookieList() override;

    // The Cookie line's value for URL; empty when no cookie applies.
    std::string CookiesForURL(const std::string& URL);
    // Stores the cookie of one Set-Cookie value received for URL.
    void AddSetCookie(const std::string& URL, const std::string& SetCookieValue);

    // The number of "." in S; DotPositions gets the positions (from 1) of the
    // last, second-last and third-last, 0 where there is none.
    int32_t CountDots(const std::string& S);
    // S ends, right after position LastDot, in one of the generic top-level
    // domains (com, edu, net, org, gov, mil, int).
    bool IsGenericDomain(const std::string& S, int32_t LastDot) const;

    TStringList Cookies;
    std::string Dir;
    int32_t DotPositions[3] = {0, 0, 0};

  private:
    // The domain key of a lower-cased host; empty when it has none.
    std::string DomainKey(const std::string& host);
};
