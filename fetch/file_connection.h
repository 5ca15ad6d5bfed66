#pragma once

#include <cstdint>
#include <string>

#include "fetch/url_connection.h"

// Reads a local file for a "file" URL: "file:///home/lex/a.htm" reads
// "/home/lex/a.htm". Only regular files of at most MaxFileSize bytes are read:
// a FIFO, a device or a folder fails at once like a missing file
// (EFOpenError), with Status left at 404.
class TFileConnection : public TURLConnection {
  public:
    static constexpr int64_t MaxFileSize = 64 * 1024 * 1024;

    void Get(const std::string& URL) override;
};

// The local file name of a "file" URL: the query and the "file://" prefix
// cut off, escapes decoded, "|" read as ":" and "\" as "/".
std::string FileConnectionFileName(const std::string& URL);
