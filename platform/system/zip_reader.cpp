#include "platform/system/zip_reader.h"

#include <dlfcn.h>
#include <unistd.h>
#include <zip.h>

#include <vector>

#include "platform/runtime/ansi.h"
#include "platform/runtime/files.h"

namespace {

// The zip library's functions, looked up when the first archive is opened:
// a start that opens no archive does not load the library, nor the crypto
// library it brings along. Linked normally, both would be loaded and bound
// at every start.
struct ZipLibrary {
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_fdopen) fdopen = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_get_name) get_name = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_file_strerror) file_strerror = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    bool loaded = false;
};

template <typename F>
bool Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

ZipLibrary LoadZipLibrary() {
    ZipLibrary z;
    // Never closed: the functions are used until the program ends.
    void* library = dlopen(LEX_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return z;
    z.loaded =
        Bind(library, "zip_discard", z.discard) &&
        Bind(library, "zip_error_init_with_code", z.error_init_with_code) &&
        Bind(library, "zip_error_strerror", z.error_strerror) &&
        Bind(library, "zip_error_fini", z.error_fini) && Bind(library, "zip_fdopen", z.fdopen) &&
        Bind(library, "zip_get_num_entries", z.get_num_entries) &&
        Bind(library, "zip_get_name", z.get_name) && Bind(library, "zip_stat_init", z.stat_init) &&
        Bind(library, "zip_stat_index", z.stat_index) &&
        Bind(library, "zip_strerror", z.strerror) &&
        Bind(library, "zip_fopen_index", z.fopen_index) && Bind(library, "zip_fread", z.fread) &&
        Bind(library, "zip_file_strerror", z.file_strerror) &&
        Bind(library, "zip_fclose", z.fclose);
    return z;
}

// Only an archive that was opened reaches the library through here.
const ZipLibrary& Zip() {
    static const ZipLibrary library = LoadZipLibrary();
    return library;
}

}  // namespace

struct TZipReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) Zip().discard(zip);
    }
};

namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    Zip().error_init_with_code(&error, code);
    std::string text = Zip().error_strerror(&error);
    Zip().error_fini(&error);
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
    if (!Zip().loaded) {
        ::close(fd);
        throw EZipError("Cannot open zip archive \"" + name + "\": the zip library " +
                        LEX_LIBZIP_SONAME + " cannot be loaded");
    }
    int error = 0;
    zip_t* zip = Zip().fdopen(fd, ZIP_RDONLY, &error);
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
    zip_int64_t count = Zip().get_num_entries(zip, 0);
    std::vector<zip_uint64_t> exact, anyCase;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = Zip().get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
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
    Zip().stat_init(&stat);
    if (Zip().stat_index(zip, index, 0, &stat) != 0)
        throw EZipError("Cannot read " + where + ": " + Zip().strerror(zip));
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxUnpackedSize))
        throw EZipError("The " + where + " unpacks to more than " +
                        std::to_string(MaxUnpackedSize) + " bytes");
    zip_file_t* file = Zip().fopen_index(zip, index, 0);
    if (!file) throw EZipError("Cannot read " + where + ": " + Zip().strerror(zip));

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
        zip_int64_t n = Zip().fread(file, data.data() + got, data.size() - got);
        if (n < 0) {
            failure = Zip().file_strerror(file);
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    Zip().fclose(file);
    if (!failure.empty()) throw EZipError("Cannot read " + where + ": " + failure);
    if (got > cap)
        throw EZipError("The " + where + " unpacks to more than " +
                        std::to_string(MaxUnpackedSize) + " bytes");
    Stream.WriteBuffer(data.data(), static_cast<int64_t>(got));
    return 1;
}
