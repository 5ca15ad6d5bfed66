#include "fetch/file_connection.h"

#include "engine/document/url_file_name.h"
#include "fetch/content_kinds.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"

std::string FileConnectionFileName(const std::string& URL) {
    std::string name = URL.substr(0, URL.find('?'));
    // The "file://" prefix, whatever those seven characters are.
    name.erase(0, 7);
    // "file:///C|/x.htm" names the drive path "C|/x.htm"; here the third slash
    // of "file:///home/x.htm" is the root of the POSIX path and stays.
    if (name.size() >= 3 && name[0] == '/' && (name[2] == '|' || name[2] == ':') &&
        ((name[1] >= 'A' && name[1] <= 'Z') || (name[1] >= 'a' && name[1] <= 'z')))
        name.erase(0, 1);
    return UrlToFileName(name);
}

void TFileConnection::Get(const std::string& URL) {
    SetLocalResult(false);
    try {
        const std::string name = FileConnectionFileName(URL);
        EnsureOutputStream();
        OutputStream()->LoadFromRegularFile(name, MaxFileSize);
        std::string ext = ExtractFileExt(name);
        DocKind = KindOfExtension(ext.empty() ? ext : ext.substr(1));
        ContentLength = static_cast<int32_t>(OutputStream()->Size());
        SetLocalResult(true);
    } catch (...) {
        FireRequestDone(rqGet, 1);
        throw;
    }
    FireRequestDone(rqGet, 0);
}
