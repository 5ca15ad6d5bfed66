#pragma once

#include <string>

// The string functions with which the browser side takes URLs apart and puts
// them together. All are pure: they keep no state, raise nothing and accept
// any input, the empty string included. Positions count from 1.
//
// Local files are "file:///" + FileNameToURLPath(name); UrlToFileName
// (engine/document/url_file_name.h) turns such a URL back into the POSIX file name:
// "/home/a/b.htm" <-> "file:///home/a/b.htm".

// The URL up to and including its last "/" (a "/" inside the query counts
// too); the URL followed by "/" when it holds none after its "//".
std::string GetURLBase(const std::string& url);

// Relative resolved against Base. Relative is taken as relative even when it
// is a full URL: callers test IsFullURL first. "/../" never climbs above the
// root, also when it is written with escapes ("%2e%2e"); every other escape
// stays as written.
std::string CombineURL(const std::string& base, const std::string& relative);

// The URL completed to a full "http" URL when it lacks a scheme, "/./"
// removed, a bare host given its root "/".
std::string NormalizeURL(const std::string& url);

// True for a full URL (holding "://") or a mail link ("mailto:", any case);
// what follows a "?" is query text and does not count.
bool IsFullURL(const std::string& s);

// The scheme in lower case, or "".
std::string ExtractProtocol(const std::string& url);

// The extension of the URL's last name (at most five characters, query
// excluded, case kept), or "".
std::string ExtractURLExtension(const std::string& url);

// The text after the last "/" (at most 255 characters); the whole URL when it
// holds no "/". The query stays.
std::string ExtractURLFileName(const std::string& url);

// The position of the N-th occurrence of Sub in S (overlapping occurrences
// count). N > 0: beyond the length of S when there are fewer. N < 0: counted
// from the right, 0 when there are fewer. N = 0: 0.
int PosOfNth(const std::string& sub, const std::string& s, int n);

// The six parts of a URL, each emptied first. The host part ends at the first
// "/", "?" or "#"; query and fragment stay inside Path.
void SplitURL(const std::string& url, std::string& protocol, std::string& user,
              std::string& password, std::string& host, std::string& port, std::string& path);

// The file name in URL form, to follow "file:///": ":" becomes "|", "\" becomes
// "/", and the leading "/" of a POSIX name is the third slash of "file:///".
std::string FileNameToURLPath(const std::string& fileName);
