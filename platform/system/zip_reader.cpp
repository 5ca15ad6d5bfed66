#include "platform/system/zip_reader.h"

#include <unistd.h>
#include <zip.h>

#include <vector>

#include "platform/runtime/ansi.h"
#include "platform/runtime/files.h"

struct TZipReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The member's name without its folders; Windows tools may separate with "\".
std::string BaseName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

TZipReader::TZipReader(TComponent* AOwner) : TComponent(AOwner) {}

TZipReader::~TZipReader() = default;

void TZipReader::SetZipName(const std::string& name) {
    archive_.reset();
    zipName_.clear();
    if (name.empty()) return;
    // A FIFO or a device named as an archive is refused instead of waited on.
    TOpenFailure why = TOpenFailure::None;
    int fd = OpenRegularFile(name, &why);
    if (why == TOpenFailure::NotRegular)
        throw EZipError("Cannot open zip archive \"" + name + "\": not a regular file");
    if (fd < 0) throw EZipError("Cannot open zip archive \"" + name + "\"");
    int error = 0;
    zip_t* zip = zip_fdopen(fd, ZIP_RDONLY, &error);
    if (!zip) {
        ::close(fd);
        throw EZipError("Cannot open zip archive \"" + name + "\": " + ZipErrorText(error));
    }
    archive_ = std::make_unique<Archive>();
    archive_->zip = zip;
    zipName_ = name;
}

int TZipReader::ExtractToStream(const std::string& Member, TStream& Stream) {
    if (!archive_) throw EZipError("No zip archive is open");
    zip_t* zip = archive_->zip;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    std::vector<zip_uint64_t> exact, anyCase;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!entry) continue;
        std::string base = BaseName(entry);
        if (base.empty()) continue;  // a folder
        if (base == Member)
            exact.push_back(zip_uint64_t(i));
        else if (AnsiSameText(base, Member))
            anyCase.push_back(zip_uint64_t(i));
    }
    const std::vector<zip_uint64_t>& matches = exact.empty() ? anyCase : exact;
    if (matches.size() != 1) return static_cast<int>(matches.size());

    zip_uint64_t index = matches[0];
    std::string where = "zip member \"" + Member + "\" of \"" + zipName_ + "\"";
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) != 0)
        throw EZipError("Cannot read " + where + ": " + zip_strerror(zip));
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxUnpackedSize))
        throw EZipError("The " + where + " unpacks to more than " +
                        std::to_string(MaxUnpackedSize) + " bytes");
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) throw EZipError("Cannot read " + where + ": " + zip_strerror(zip));

    // The header's size may lie: read until the member ends, but never more
    // than one byte beyond the cap.
    const size_t cap = static_cast<size_t>(MaxUnpackedSize);
    std::vector<char> data((stat.valid & ZIP_STAT_SIZE) ? size_t(stat.size) + 1 : 65536);
    size_t got = 0;
    std::string failure;
    for (;;) {
        if (got == data.size()) {
            if (got > cap) break;
            data.resize(std::min(got * 2, cap + 1));
        }
        zip_int64_t n = zip_fread(file, data.data() + got, data.size() - got);
        if (n < 0) {
            failure = zip_file_strerror(file);
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    zip_fclose(file);
    if (!failure.empty()) throw EZipError("Cannot read " + where + ": " + failure);
    if (got > cap)
        throw EZipError("The " + where + " unpacks to more than " +
                        std::to_string(MaxUnpackedSize) + " bytes");
    Stream.WriteBuffer(data.data(), static_cast<int64_t>(got));
    return 1;
}
