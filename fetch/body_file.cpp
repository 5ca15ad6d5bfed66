#include "fetch/body_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/runtime/exceptions.h"

namespace {

// The mode the finished file gets: that of the file it replaces, or else the
// one a new file gets under the user's umask (the temporary file was made
// private, and must not stay so).
mode_t ModeOfTarget(const std::string& FileName) {
    struct stat st {};
    if (::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TBodyFile::TBodyFile(std::string target) : target_(std::move(target)) {
    const std::string pattern = target_ + ".part-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) throw EInOutError("Cannot create " + target_ + ": " + std::strerror(errno));
    tempName_ = name.data();
}

TBodyFile::~TBodyFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
}

void TBodyFile::Fail(const std::string& what, int errorNumber) {
    if (error_.empty())
        error_ = what + " " + target_ + ": " +
                 (errorNumber != 0 ? std::strerror(errorNumber) : std::string("disk full"));
    pending_.clear();
    pending_.shrink_to_fit();
}

bool TBodyFile::Flush() {
    const char* p = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("Cannot write", n < 0 ? errno : 0);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    pending_.clear();
    return true;
}

int64_t TBodyFile::Write(const void* buffer, int64_t count) {
    if (!error_.empty() || fd_ < 0 || count <= 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    const size_t n = static_cast<size_t>(count);
    if (pending_.size() + n > kWriteChunk && !Flush()) return 0;
    pending_.insert(pending_.end(), p, p + n);
    if (pending_.size() >= kWriteChunk && !Flush()) return 0;
    taken_ += count;
    return count;
}

int64_t TBodyFile::Read(void*, int64_t) {
    return 0;
}

int64_t TBodyFile::Seek(int64_t, TSeekOrigin) {
    return taken_;
}

bool TBodyFile::Commit() {
    if (fd_ < 0) return error_.empty();
    if (error_.empty()) Flush();
    if (error_.empty() && ::fchmod(fd_, ModeOfTarget(target_)) != 0) Fail("Cannot write", errno);
    if (::close(fd_) != 0) Fail("Cannot write", errno);
    fd_ = -1;
    if (!error_.empty()) return false;
    if (std::rename(tempName_.c_str(), target_.c_str()) != 0) {
        Fail("Cannot replace", errno);
        return false;
    }
    tempName_.clear();
    return true;
}
