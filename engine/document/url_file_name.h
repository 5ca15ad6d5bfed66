#pragma once

#include <string>

// TrimBlanks came from here first; files that include this header for it keep building.
#include "engine/parse/string_utils.h"

// Turns a URL-like name into a local POSIX file name: %XX escapes decoded,
// a "file:///" or "file://" prefix dropped, "|" read as ":" (a drive written
// "C|" becomes "C:") and "\" read as "/". A name without any slash only has
// its escapes decoded.
std::string UrlToFileName(const std::string& s);

// UrlToFileName, with Root put in front (no separator added) of a result that
// begins with "/".
std::string UrlToFileNameInRoot(const std::string& s, const std::string& root);
