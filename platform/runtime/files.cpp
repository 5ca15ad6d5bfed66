#include "platform/runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/runtime/ansi.h"

namespace {

bool StatPath(const std::string& path, struct stat& info) {
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// A file name as Unicode: names on disk are UTF-8, while a name taken from a
// document written on Windows may still be ANSI bytes; both compare alike.
QString NameAsUnicode(const std::string& name) {
    QString utf8 = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return QString::fromStdString(AnsiToUtf8(name));
}

// The entry of folder whose name equals wanted ignoring case, preferring the
// first in byte order when several do; empty when there is none. Folders in the
// middle of a path must match folders.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& wanted,
                                  bool mustBeFolder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    QString key = NameAsUnicode(wanted);
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (NameAsUnicode(name).compare(key, Qt::CaseInsensitive) == 0) matches.push_back(name);
    }
    ::closedir(dir);
    std::sort(matches.begin(), matches.end());
    for (const std::string& name : matches) {
        struct stat info;
        if (!mustBeFolder || (StatPath(folder + name, info) && S_ISDIR(info.st_mode))) return name;
    }
    return {};
}

}  // namespace

std::string ResolveFileName(const std::string& fileName) {
    struct stat info;
    if (fileName.empty() || StatPath(fileName, info)) return fileName;

    // Walk the components; "" before the first "/" of an absolute path is the root.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = fileName.find('/', start);
        parts.push_back(fileName.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string resolved;
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        std::string name = part;
        if (matching && !part.empty() && part != "." && part != "..") {
            std::string candidate = resolved + part;
            if (!StatPath(candidate, info)) {
                std::string found = FindEntryIgnoringCase(resolved, part, !last);
                if (found.empty())
                    matching = false;  // the rest cannot exist; keep it as written
                else
                    name = found;
            }
        }
        resolved += name;
        if (!last) resolved += '/';
    }
    return resolved;
}

int OpenRegularFile(const std::string& fileName, TOpenFailure* why, int64_t* size) {
    auto fail = [why](TOpenFailure reason) {
        if (why) *why = reason;
        return -1;
    };
    const std::string path = ResolveFileName(fileName);
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(TOpenFailure::CannotOpen);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(TOpenFailure::NotRegular);
    }
    // Reads of a regular file never wait; the flag only served the open.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (why) *why = TOpenFailure::None;
    if (size) *size = static_cast<int64_t>(info.st_size);
    return fd;
}

bool FileExists(const std::string& fileName) {
    struct stat info;
    return StatPath(ResolveFileName(fileName), info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& dirName) {
    struct stat info;
    return StatPath(ResolveFileName(dirName), info) && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& fileName) {
    std::string resolved = ResolveFileName(fileName);
    struct stat info;
    if (!StatPath(resolved, info) || S_ISDIR(info.st_mode)) return false;
    return ::unlink(resolved.c_str()) == 0;
}

bool ForceDirectories(const std::string& dirName) {
    if (dirName.empty()) return false;
    std::string path = ResolveFileName(dirName);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info;
    if (StatPath(path, info)) return S_ISDIR(info.st_mode);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(path.substr(0, slash)))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}

std::string ExtractFilePath(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    std::string ext = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - ext.size()) + extension;
}

std::string ExpandFileName(const std::string& fileName) {
    if (fileName.empty()) return {};
    std::string path =
        fileName[0] == '/' ? fileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
    bool trailingSlash = path.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    if (result.empty() || trailingSlash) result += '/';
    return result;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    // An empty path stays empty: it names the current folder, as it does for
    // ExtractFilePath of a bare file name, not the root.
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

std::string GetCurrentDir() {
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SetCurrentDir(const std::string& dir) {
    return !dir.empty() && ::chdir(ResolveFileName(dir).c_str()) == 0;
}

std::string ProgramDir() {
    std::vector<char> buffer(PATH_MAX);
    while (true) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return IncludeTrailingPathDelimiter(GetCurrentDir());
        if (static_cast<size_t>(length) < buffer.size())
            return ExtractFilePath(std::string(buffer.data(), static_cast<size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}
