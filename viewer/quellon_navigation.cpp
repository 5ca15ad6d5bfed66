// What the viewer does with a clicked link when it works alone: the host's
// chance to take the click, jumps to anchors, HTML files and pictures.
#include <memory>

#include "engine/parse/string_utils.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"
#include "viewer/quellon.h"

namespace {
// How much of a "#" part a link keeps, the "#" included.
constexpr size_t MaxDestLength = 256;
}  // namespace

bool TQuellon::DoHotSpotClick() {
    bool handled = false;
    // The URL is copied too: the handler may free the viewer holding it.
    const std::string url = CurrentLinkURL;
    RaiseEvent(OnHotSpotClick, this, url, handled);
    return handled;
}

void TQuellon::FollowLink() {
    const std::weak_ptr<char> alive = alive_;
    // The host's handler may take the click over, and may free the viewer.
    if (DoHotSpotClick() || Gone(alive, this)) return;
    const int oldPosition = GetPosition();
    std::string url = CurrentLinkURL;

    if (!url.empty() && url[0] == '#') {
        if (ScrollToAnchor(url)) {
            PushHistoryEntry(LoadedFile, DocTitle, oldPosition, LoadedFileType);
            AddVisited(LoadedFile + url);
        }
        return;
    }
    std::string dest;
    if (const size_t hash = url.find('#'); hash != std::string::npos) {
        dest = url.substr(hash, MaxDestLength);
        url.erase(hash);
    }
    std::string name;
    ExpandName(url, name);
    const std::string ext = UpperCase(ExtractFileExt(name)).substr(0, 5);
    if (ext == ".HTM" || ext == ".HTML") {
        if (name != LoadedFile) {
            LoadHTMLFile(name + dest);
            AddVisited(name + dest);
        } else if (ScrollToAnchor(dest)) {
            PushHistoryEntry(LoadedFile, DocTitle, oldPosition, HTMLtype);
            AddVisited(name + dest);
        }
    } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") {
        LoadPictureFile(name);
    }
}
