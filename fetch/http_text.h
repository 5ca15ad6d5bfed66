#pragma once

// The texts of a request and of a redirect's Location, checked and built the
// same way for the request the client sends and for the one a redirect leads to.

#include <string>

namespace http_text {

// Whether a text holds a control character (below a blank, or DEL).
bool HasControl(const std::string& s);
// A host name of letters, digits, dots and hyphens only.
bool PlainHost(const std::string& s);
// A status line of any HTTP/1.x version: "HTTP/1." and a digit.
bool IsStatusLine(const std::string& s);
// A non-empty run of decimal digits.
bool Digits(const std::string& s);
// The path as the request line carries it: blanks and control characters
// escaped, the fragment cut off.
std::string RequestTarget(const std::string& path);
// An absolute path without its "." and ".." segments; ".." never climbs above "/".
std::string RemoveDotSegments(const std::string& path);
// The host with ":port" unless the port is the default one.
std::string WithPort(const std::string& host, const std::string& port);

}  // namespace http_text
