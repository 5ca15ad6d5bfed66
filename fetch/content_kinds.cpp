#include "fetch/content_kinds.h"

#include "platform/runtime/sysutils.h"

namespace {

struct TExtensionKind {
    const char* Ext;
    ThtmlFileType Kind;
};

const TExtensionKind ExtensionKinds[] = {
    {"BMP", ImgType},  {"GIF", ImgType}, {"JPG", ImgType},
    {"JPEG", ImgType}, {"PNG", ImgType}, {"TXT", TEXTtype},
};

const TResourceKind ResourceKinds[] = {
    {"HTM", "HTML", HTMLtype}, {"HTML", "HTML", HTMLtype}, {"GIF", "GIF", ImgType},
    {"JPG", "JPG", ImgType},   {"JPEG", "JPEG", ImgType},  {"PNG", "PNG", ImgType},
    {"BMP", "BMP", ImgType},   {"TXT", "TEXT", TEXTtype},
};

}  // namespace

ThtmlFileType KindOfExtension(const std::string& Ext) {
    const std::string upper = UpperCase(Ext);
    for (const TExtensionKind& entry : ExtensionKinds)
        if (upper == entry.Ext) return entry.Kind;
    return HTMLtype;
}

const TResourceKind* ResourceKindOfExtension(const std::string& Ext) {
    const std::string upper = UpperCase(Ext);
    // Taken by reference, so the pointer returned leads into the constant table and stays valid;
    // the caller frees nothing.
    for (const TResourceKind& entry : ResourceKinds)
        if (upper == entry.Ext) return &entry;
    return nullptr;
}

ThtmlFileType KindOfContentType(const std::string& ContentType) {
    const std::string lower = LowerCase(ContentType);
    if (lower.find("image/") != std::string::npos) return ImgType;
    if (lower.find("/plain") != std::string::npos) return TEXTtype;
    return HTMLtype;
}
