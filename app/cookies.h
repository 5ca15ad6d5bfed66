#pragma once

// The cookie store of the window's requests. Until the HTTP side is part of
// the build, a store that keeps nothing stands in for it.
#if __has_include("fetch/cookie_list.h")
#include "fetch/cookie_list.h"
#else
#include <string>

class TCookieList {
  public:
    explicit TCookieList(const std::string& /*CacheDir*/) {}
    std::string CookiesForURL(const std::string& /*URL*/) const { return {}; }
    void AddSetCookie(const std::string& /*URL*/, const std::string& /*Value*/) {}
};
#endif
