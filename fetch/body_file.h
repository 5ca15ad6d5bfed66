#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/streams.h"

// A fetched body on its way to a file: the bytes go, as they arrive, to a
// temporary file beside the target ("NAME.part-XXXXXX", private to the
// user), and Commit puts that file in the target's place only once the whole
// body is there. The finished file gets the mode of the file it replaces, or
// the one a new file gets under the umask. Freed without a Commit (a failed,
// cut-off or cancelled fetch), it removes the temporary file: whatever file
// was there before stays as it was.
//
// Writes gather in memory up to a fixed size, so that the disk sees few
// large writes and the body never stays in memory. The first write error
// ends the writing (later writes are dropped) and is kept in Error.
class TBodyFile : public TStream {
  public:
    // Makes the temporary file; raises EInOutError ("Cannot create NAME: why").
    explicit TBodyFile(std::string target);
    ~TBodyFile() override;
    TBodyFile(const TBodyFile&) = delete;
    TBodyFile& operator=(const TBodyFile&) = delete;

    // Takes all count bytes, or none once writing has failed (answers 0).
    int64_t Write(const void* buffer, int64_t count) override;
    // The body is written, not read: a read answers nothing.
    int64_t Read(void* buffer, int64_t count) override;
    // The position is the end of what was taken; it does not move.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return taken_; }

    // Writes what is gathered, gives the file its mode and puts it in the
    // target's place. False (and Error set) when any of that failed, or an
    // earlier write did; the target is then as it was.
    bool Commit();
    // The text of the first failure ("Cannot write NAME: why"), or empty.
    const std::string& Error() const { return error_; }
    const std::string& Target() const { return target_; }

  private:
    static constexpr size_t kWriteChunk = 1 << 20;
    bool Flush();
    void Fail(const std::string& what, int errorNumber);
    std::string target_;
    std::string tempName_;
    int fd_ = -1;
    std::vector<char> pending_;
    int64_t taken_ = 0;
    std::string error_;
};
