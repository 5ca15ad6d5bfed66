#pragma once

#include <string>

#include "platform/runtime/string_list.h"

// A form's fields as a URL-encoded query: the lines ("name=value") encoded
// one by one and joined with "&". A value keeps its blanks; only the blanks
// around a name go.
std::string BuildQuery(const TStrings& results);

// Byte by byte: a blank becomes "+", letters, digits and "*-.=@_" stay, every
// other byte (also those above 127) becomes "%" and two upper-case hex digits.
std::string EncodeQueryText(const std::string& s);
