#pragma once

#include <memory>
#include <string>

#include "fetch/url_connection.h"
#include "platform/runtime/exceptions.h"
#include "platform/system/zip_reader.h"

// The zip connection's failure: "Can't open: " followed by the URL. Reason
// says why, where the zip reader said (a member too large, a damaged one).
class EZipFileError : public Exception {
  public:
    EZipFileError(std::string message, std::string reason)
        : Exception(std::move(message)), Reason(std::move(reason)) {}
    std::string Reason;
};

// Unpacks one member of a zip archive for a "zip" URL:
// "zip:///home/lex/data.zip/a.htm" is the member "a.htm" (in any folder of the
// archive) of "/home/lex/data.zip". The archive stays open for further fetches
// from it through the same connection. A member that is missing, matches
// several entries or does not unpack raises EZipFileError; an archive that
// does not open raises the zip reader's EZipError.
class TZipConnection : public TURLConnection {
  public:
    ~TZipConnection() override;

    void Get(const std::string& URL) override;

    // Made on the first Get; owned.
    std::unique_ptr<TZipReader> UnZipper;
};

// The archive's file name and the member's name of a "zip" URL.
void SplitZipURL(const std::string& URL, std::string& Archive, std::string& Member);
