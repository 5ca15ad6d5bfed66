#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/object.h"

// A file that is there but is none to read: not a regular file (a FIFO, a
// device, a folder), or larger than the reader allows. Trying again does not help.
class EFileRefused : public EFOpenError {
  public:
    using EFOpenError::EFOpenError;
};

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// File open modes; a share mode may be or-ed in and means nothing here.
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyNone = 0x0040;
constexpr unsigned fmCreate = 0xFFFF;

class TStream : public TObject {
  public:
    // Read and Write move up to count bytes and answer how many they moved.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    // All or nothing: a short read raises EReadError, a short write EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source's position; a count of 0 copies all of
    // source from its beginning. Answers the bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// Bytes in memory. The position may be set past the end: a read there answers
// nothing, a write fills the gap with zeros.
class TMemoryStream : public TStream {
  public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    char* Memory() { return data_.data(); }
    const char* Memory() const { return data_.data(); }
    void Clear();
    // Load replaces the contents by all of stream from its beginning and leaves
    // the position at 0; Save writes all the contents at stream's position.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    // LoadFromFile for files read whole: only a regular file of at most
    // maxSize bytes is read, so a FIFO or a device such as /dev/zero raises
    // EFileRefused at once instead of blocking or filling memory. The
    // contents stay unchanged on failure.
    void LoadFromRegularFile(const std::string& fileName, int64_t maxSize);
    void SaveToFile(const std::string& fileName);

  private:
    std::vector<char> data_;
    int64_t position_ = 0;
};

// A file opened for reading (finding the file by case-insensitive name when
// the exact one does not exist; only a regular file, see OpenRegularFile: a
// FIFO or a device raises EFileRefused) or created. Failures raise EFOpenError or
// EFCreateError. fmCreate truncates an existing file; fmOpenWrite and
// fmOpenReadWrite keep the contents.
class TFileStream : public TStream {
  public:
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

    const std::string& FileName() const { return fileName_; }

  private:
    // stdio needs a seek between a write and a following read, and back.
    enum class LastAccess { None, Read, Write };
    void Switch(LastAccess access);

    std::string fileName_;
    std::FILE* file_ = nullptr;
    LastAccess last_ = LastAccess::None;
};
