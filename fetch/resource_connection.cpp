#include "fetch/resource_connection.h"

#include "fetch/content_kinds.h"
#include "frames/url_helpers.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/sysutils.h"
#include "platform/system/resources.h"

namespace {

// Writes the resource's bytes at the stream's position.
void ReadResource(const std::string& URL, TStream& stream, ThtmlFileType& kind) {
    std::string name = URL.substr(0, URL.find('?'));
    const std::string lower = LowerCase(name);
    if (size_t at = lower.find("res:///"); at != std::string::npos)
        name.erase(at, 7);
    else if ((at = lower.find("res://")) != std::string::npos)
        name.erase(at, 6);

    // The extension picks the resource type; one outside the table names no
    // type, and every lookup fails.
    const std::string ext = UpperCase(ExtractURLExtension(URL));
    const TResourceKind* resourceKind = ResourceKindOfExtension(ext);
    auto find = [&](const std::string& resourceName) -> HRSRC {
        return resourceKind ? FindResource(HInstance, resourceName, resourceKind->ResourceType)
                            : nullptr;
    };

    // The resource is stored under its name with or without the extension.
    HRSRC resource = find(name);
    if (!resource) {
        // If "circle3.gif" is not found, ".gif" is cut and "circle3" is tried; asWritten keeps the
        // full name for the message.
        const std::string asWritten = name;
        const size_t dot = UpperCase(name).find("." + ext);
        if (dot != std::string::npos) {
            name.erase(dot, ext.size() + 1);
            resource = find(name);
        }
        if (!resource) throw EResNotFound("Can't find resource: " + asWritten);
    }

    HGLOBAL data = LoadResource(HInstance, resource);
    const void* bytes = LockResource(data);
    if (!bytes) {
        FreeResource(data);
        throw EResNotFound("Can't load resource: " + name);
    }
    try {
        stream.WriteBuffer(bytes, SizeofResource(HInstance, data));
    } catch (...) {
        // A failed write must still release the resource before the exception goes on.
        FreeResource(data);
        throw;
    }
    FreeResource(data);
    kind = resourceKind->Kind;
}

}  // namespace

void TResourceConnection::Get(const std::string& URL) {
    SetLocalResult(false);
    try {
        EnsureOutputStream();
        ReadResource(URL, *OutputStream(), DocKind);
        SetLocalResult(true);
    } catch (...) {
        FireRequestDone(rqGet, 1);
        throw;
    }
    FireRequestDone(rqGet, 0);
}
