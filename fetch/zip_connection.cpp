#include "fetch/zip_connection.h"

#include "engine/document/url_file_name.h"
#include "fetch/content_kinds.h"
#include "frames/url_helpers.h"

void SplitZipURL(const std::string& URL, std::string& Archive, std::string& Member) {
    // A member name never holds "/": what comes before the last one is the
    // archive, after the "zip://" prefix.
    Member = ExtractURLFileName(URL.substr(0, URL.find('?')));
    std::string archive = GetURLBase(URL);
    archive.erase(0, 6);
    if (!archive.empty()) archive.pop_back();
    Archive = UrlToFileName(archive);
}

TZipConnection::~TZipConnection() = default;

void TZipConnection::Get(const std::string& URL) {
    SetLocalResult(false);
    try {
        if (!UnZipper) UnZipper = std::make_unique<TZipReader>(nullptr);
        std::string archive, member;
        SplitZipURL(URL, archive, member);
        EnsureOutputStream();
        OutputStream()->Clear();
        const std::string ext = ExtractURLExtension(URL);
        DocKind = KindOfExtension(ext);
        // The archive opens once and stays open for the next fetch from it.
        if (UnZipper->ZipName() != archive) UnZipper->SetZipName(archive);
        int extracted = 0;
        std::string reason;
        try {
            extracted = UnZipper->ExtractToStream(member, *OutputStream());
        } catch (const Exception& e) {
            reason = e.Message;
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (extracted > 1) reason = "several members are named \"" + member + "\"";
        if (extracted == 0 && reason.empty()) reason = "no member is named \"" + member + "\"";
        if (extracted != 1) throw EZipFileError("Can't open: " + URL, reason);
        SetLocalResult(true);
    } catch (...) {
        FireRequestDone(rqGet, 1);
        throw;
    }
    FireRequestDone(rqGet, 0);
}
