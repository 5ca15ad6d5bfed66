#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"

// The zip reader's failures: an archive that does not open, a member that
// does not unpack or unpacks to more than the reader allows.
class EZipError : public Exception {
  public:
    using Exception::Exception;
};

// Reads members of one zip archive at a time. Members are unpacked into
// memory only, never to a file, and no member may unpack to more than
// MaxUnpackedSize bytes, whatever its header claims.
class TZipReader : public TComponent {
  public:
    static constexpr int64_t DefaultMaxUnpackedSize = 64 * 1024 * 1024;

    explicit TZipReader(TComponent* AOwner);
    ~TZipReader() override;

    // The open archive, empty when none is. Setting a name closes the archive
    // that is open and opens the named one (found by case-insensitive name
    // like every file); the name is kept only once the archive opened, so a
    // failure (EZipError) leaves ZipName empty. Only regular files are opened.
    const std::string& ZipName() const { return zipName_; }
    void SetZipName(const std::string& name);

    // Unpacks the member named Member into Stream at its position and answers
    // the number of members that match the name. A member matches by its name
    // without folders ("a.htm" matches "a.htm" and "sub/a.htm"); when no name
    // matches exactly, one that differs only in letter case does, as names do
    // on Windows where the archives are made. Only a single match is unpacked:
    // with 0 or several the stream stays as it was. EZipError when no archive
    // is open or the member does not unpack whole within MaxUnpackedSize.
    int ExtractToStream(const std::string& Member, TStream& Stream);

    int64_t MaxUnpackedSize = DefaultMaxUnpackedSize;

  private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::string zipName_;
};
