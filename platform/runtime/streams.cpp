#include "platform/runtime/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/files.h"

// ---- TStream

int64_t TStream::Size() {
    int64_t position = Seek(0, soFromCurrent);
    int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

// A stream whose size cannot be changed ignores the request.
void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int64_t kChunk = 64 * 1024;
    std::vector<char> buffer(static_cast<size_t>(std::min(std::max<int64_t>(count, 0), kChunk)));
    for (int64_t left = count; left > 0;) {
        int64_t n = std::min(left, kChunk);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    int64_t size = Size();
    if (count <= 0 || position_ < 0 || position_ >= size) return 0;
    int64_t n = std::min(count, size - position_);
    std::copy_n(data_.data() + position_, n, static_cast<char*>(buffer));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    int64_t end = position_ + count;
    if (end > Size()) SetSize(end);
    std::copy_n(static_cast<const char*>(buffer), count, data_.data() + position_);
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case soFromBeginning:
            position_ = offset;
            break;
        case soFromCurrent:
            position_ += offset;
            break;
        case soFromEnd:
            position_ = Size() + offset;
            break;
    }
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) size = 0;
    try {
        data_.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EOutOfMemory("Out of memory while expanding memory stream");
    }
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t size = stream.Size();
    SetSize(size);
    position_ = 0;
    stream.ReadBuffer(data_.data(), size);
}

void TMemoryStream::SaveToStream(TStream& stream) {
    stream.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TMemoryStream::LoadFromRegularFile(const std::string& fileName, int64_t maxSize) {
    TOpenFailure why = TOpenFailure::None;
    int64_t size = 0;
    int fd = OpenRegularFile(fileName, &why, &size);
    if (why == TOpenFailure::NotRegular)
        throw EFileRefused("Cannot open file \"" + fileName + "\": not a regular file");
    if (fd < 0) throw EFOpenError("Cannot open file \"" + fileName + "\"");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (size > maxSize)
        throw EFileRefused("Cannot open file \"" + fileName + "\": larger than " +
                           std::to_string(maxSize) + " bytes");
    // The file may grow while it is read: read at most one byte beyond the cap.
    std::vector<char> data(static_cast<size_t>(size));
    size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (static_cast<int64_t>(got) > maxSize) break;
            data.resize(std::min<size_t>(std::max<size_t>(got * 2, 4096),
                                         static_cast<size_t>(maxSize) + 1));
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError("Cannot read file \"" + fileName + "\"");
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (static_cast<int64_t>(got) > maxSize)
        throw EFileRefused("Cannot open file \"" + fileName + "\": larger than " +
                           std::to_string(maxSize) + " bytes");
    data.resize(got);
    data_ = std::move(data);
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
    bool create = (mode & 0xFFFF) == fmCreate;
    int flags = O_CLOEXEC;
    const char* stdioMode;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        stdioMode = "w+b";
    } else if ((mode & 3) == fmOpenWrite) {
        flags |= O_WRONLY;
        stdioMode = "wb";  // fdopen does not truncate
    } else if ((mode & 3) == fmOpenReadWrite) {
        flags |= O_RDWR;
        stdioMode = "r+b";
    } else {
        flags |= O_RDONLY;
        stdioMode = "rb";
    }
    // On Windows the name of an existing file matches in any case, also when
    // it is created anew, so both opening and creating resolve the name.
    // Reading goes through the one open for files read on their own, which
    // resolves the name itself: a FIFO, a device or a folder named as a file
    // is refused instead of waited on.
    TOpenFailure why = TOpenFailure::None;
    int fd = -1;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        fd = OpenRegularFile(fileName, &why);
        if (why == TOpenFailure::NotRegular)
            throw EFileRefused("Cannot open file \"" + fileName + "\": not a regular file");
    } else {
        const std::string path = ResolveFileName(fileName);
        if (!path.empty()) fd = ::open(path.c_str(), flags, 0666);
        struct stat info;
        if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        file_ = ::fdopen(fd, stdioMode);
        if (!file_) ::close(fd);
    }
    if (!file_) {
        if (create) throw EFCreateError("Cannot create file \"" + fileName + "\"");
        throw EFOpenError("Cannot open file \"" + fileName + "\"");
    }
}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

void TFileStream::Switch(LastAccess access) {
    if (last_ != LastAccess::None && last_ != access) std::fseek(file_, 0, SEEK_CUR);
    last_ = access;
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    Switch(LastAccess::Read);
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    std::clearerr(file_);  // end of file is no lasting state: the file may grow
    return static_cast<int64_t>(n);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    Switch(LastAccess::Write);
    size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), file_);
    std::clearerr(file_);
    return static_cast<int64_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soFromBeginning ? SEEK_SET
                 : origin == soFromCurrent ? SEEK_CUR
                                           : SEEK_END;
    if (!(origin == soFromCurrent && offset == 0)) {
        if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
        last_ = LastAccess::None;
    }
    return static_cast<int64_t>(::ftello(file_));
}

void TFileStream::SetSize(int64_t size) {
    int64_t position = Position();
    std::fflush(file_);
    if (size < 0 || ::ftruncate(::fileno(file_), static_cast<off_t>(size)) != 0)
        throw EWriteError("Stream write error");
    Seek(std::min(position, size), soFromBeginning);
}
