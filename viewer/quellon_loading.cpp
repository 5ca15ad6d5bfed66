// Loading a document from a file, a buffer or a stream as HTML, plain text or
// a single image; META refresh requests; late images.
#include <algorithm>

#include "engine/builder/parse_entry.h"
#include "engine/document/url_file_name.h"
#include "engine/parse/string_utils.h"
#include "engine/text/font_runs.h"
#include "images/image_cache.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer/quellon.h"

namespace {

constexpr size_t MaxAnchorLength = 255;
constexpr size_t MaxImageTextLength = 255;

std::string ImageDocumentText(const std::string& name) {
    return "<img src=\"" + name + "\">";
}

// The hourglass over the whole program while a file loads.
struct CursorScope {
    TCursor saved;
    bool restored = false;
    CursorScope() : saved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~CursorScope() { Restore(); }
    void Restore() {
        if (restored) return;
        restored = true;
        Screen->SetCursor(saved);
    }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;
};

// Switches the busy flag back to what it was, also when the work raises. A
// load's hourglass goes first, so that the host's busy-off handler and the
// refresh report after it see the cursor as it was before the load.
struct BusyScope {
    TQuellon& viewer;
    CursorScope* cursor;
    explicit BusyScope(TQuellon& v, CursorScope* c = nullptr) : viewer(v), cursor(c) {
        viewer.SetProcessing(true);
    }
    ~BusyScope() {
        if (cursor != nullptr) cursor->Restore();
        viewer.SetProcessing(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

bool IsAbsolutePath(const std::string& name) {
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

}  // namespace

// ---- The common steps ------------------------------------------------------------

void TQuellon::CommonReset() {
    // The old document goes, and images no document uses age out of the cache.
    Document->Clear();
    ImageCache().AgeAndPurge();
    // The viewer's font and colour settings for the new document.
    Document->SetFonts(defFontName_, defPreFontName_, defFontSize_, defFontColor_, defHotSpotColor_,
                       defVisitedLinkColor_, defOverLinkColor_, defBackground_,
                       htOptions_.Contains(htOverLinksActive));
    // No anchors, caret or selection from the old document.
    AnchorList.Clear();
    CaretIndex = 0;
    SelAnchor = -1;
}

void TQuellon::FinishLoad() {
    // Title, base and base target as the page gave them.
    DocTitle = ParsedTitle();
    DocBase = !ParsedBase().empty() ? ParsedBase() : FallbackBase;
    DocBaseTarget = ParsedBaseTarget();
    // No paint between the half-laid-out blocks; the background first, then the layout.
    PaintSuppressed = true;
    struct Unsuppress {
        bool& flag;
        ~Unsuppress() { flag = false; }
    } unsuppress{PaintSuppressed};
    Document->GetBackgroundBitmap();
    DoLayout();
}

void TQuellon::ExpandName(const std::string& name, std::string& result) {
    // A URL becomes a file name inside the server root.
    result = UrlToFileNameInRoot(TrimBlanks(name), serverRoot_);
    // An absolute name is complete.
    if (IsAbsolutePath(result)) {
        result = ExpandFileName(result);
        return;
    }
    // Relative names stay relative for a base of "DosPath".
    if (result.size() > 1 && result[1] == ':') return;
    if (SameText(DocBase, "DosPath")) return;
    // The rest is relative to the base, or else to the loaded file's folder.
    if (!DocBase.empty())
        result = ExpandFileName(UrlToFileName(DocBase) + result);
    else
        result = ExpandFileName(ExtractFilePath(LoadedFile) + result);
}

void TQuellon::HandleMeta(TObject*, const std::string& httpEq, const std::string& name,
                          const std::string& content) {
    // The host sees every META first.
    if (OnMeta) OnMeta(this, httpEq, name, content);
    // Only a refresh is kept, and only when someone listens for it.
    if (!OnMetaRefresh || CompareText(httpEq, "refresh") != 0) return;
    // The delay is what stands before the semicolon.
    const size_t semicolon = content.find(';');
    const std::string delayText =
        semicolon == std::string::npos ? content : content.substr(0, semicolon);
    int delay = StrToIntDef(delayText, -1);
    // No delay is no refresh; a delay of 0 waits one second.
    if (delay < 0) return;
    if (delay == 0) delay = 1;
    // The URL keeps the case it was written in.
    const size_t url = LowerCase(content).find("url=");
    MetaRefreshURL = url == std::string::npos ? std::string() : content.substr(url + 4);
    // The refresh is reported once the load is over.
    MetaRefreshDelay = delay;
}

void TQuellon::ReportMetaRefresh() {
    if (MetaRefreshDelay > 0 && OnMetaRefresh)
        OnMetaRefresh(this, MetaRefreshDelay, MetaRefreshURL);
}

std::string TQuellon::LinkFullName(const std::string& link) {
    if (!link.empty() && link[0] == '#') return LoadedFile + link;
    std::string full;
    ExpandName(link, full);
    return full;
}

void TQuellon::CheckVisitedLinks() {
    if (visitedMaxCount_ == 0 || !Document->LinkList) return;
    TList& links = *Document->LinkList;
    for (int i = 0; i < links.Count(); ++i) {
        auto* run = static_cast<TFontObj*>(links.Items(i));
        const std::string full = LinkFullName(run->GetUrl());
        for (int j = 0; j < VisitedList.Count(); ++j)
            if (CompareText(VisitedList.Strings(j), full) == 0) {
                run->SetVisited(true);
                break;
            }
    }
}

// ---- File loads ------------------------------------------------------------------

void TQuellon::LoadFileOfType(const std::string& name, ThtmlFileType fileType) {
    // A load inside a running one would end the running one's busy state.
    if (processing_) return;
    // The hourglass while the file loads.
    CursorScope cursor;
    // A destination after '#' is split off the file name, at most MaxAnchorLength long.
    std::string fileName = name;
    std::string dest;
    const size_t hash = name.find('#');
    if (hash != std::string::npos) {
        dest = name.substr(hash + 1, MaxAnchorLength);
        fileName =
            name.substr(0, hash) + name.substr(std::min(name.size(), hash + 1 + MaxAnchorLength));
    }
    // A refresh from the previous document is forgotten.
    MetaRefreshDelay = 0;
    {
        BusyScope busy(*this, &cursor);
        // Before anything is cleared: the previous document stays.
        if (!FileExists(fileName)) throw EInOutError("Can't locate file: " + fileName);
        CommonReset();
        // The new name, and the old one to tell a reload from a new file.
        const std::string oldFile = LoadedFile;
        LoadedFile = ExpandFileName(fileName);
        LoadedFileType = fileType;
        // Also after a failed parse the document shows what was built.
        auto afterParse = [&] {
            FinishLoad();
            CheckVisitedLinks();
            // A destination the document does not hold is treated as none.
            if (dest.empty() || !ScrollToAnchor(dest)) {
                if (LoadedFile != oldFile) {
                    ScrollTo(0);
                    HorzBar->SetPosition(0);
                } else {
                    // A reload keeps its place, inside the new length.
                    ScrollTo(VertBar->Position32);
                }
            }
            DrawPanel->Invalidate();
        };
        // The parse by the file's type; an image is shown inside a small page of its own.
        try {
            switch (fileType) {
                case HTMLtype:
                    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
                    ParseDocumentFromFile(Document.get(), &AnchorList, fileName, OnInclude,
                                          OnSoundRequest, MetaHandler());
                    break;
                case TEXTtype:
                    ParsePlainTextFile(Document.get(), &AnchorList, fileName);
                    break;
                default:
                    ParseImageDocument(ImageDocumentText(fileName).substr(0, MaxImageTextLength));
                    break;
            }
        } catch (...) {
            afterParse();
            throw;
        }
        afterParse();
        // The busy scope restores the cursor, then switches the flag off.
    }
    // The refresh goes to the host once the viewer is no longer busy.
    ReportMetaRefresh();
}

TMetaType TQuellon::MetaHandler() {
    return [this](TObject* sender, const std::string& httpEq, const std::string& name,
                  const std::string& content) { HandleMeta(sender, httpEq, name, content); };
}

void TQuellon::ParseImageDocument(const std::string& text) {
    ParseDocumentFromBuffer(Document.get(), &AnchorList, text.data(), static_cast<int>(text.size()),
                            OnInclude, nullptr, nullptr);
}

void TQuellon::LoadWithHistory(const std::string& name, ThtmlFileType fileType) {
    if (processing_ || name.empty()) return;
    // What the history entry for the page being left needs.
    const std::string oldFile = LoadedFile;
    const std::string oldTitle = DocTitle;
    const int oldPosition = GetPosition();
    const ThtmlFileType oldType = LoadedFileType;
    LoadFileOfType(name, fileType);
    // A history entry only when another file or type was loaded.
    if (LoadedFile != oldFile || LoadedFileType != oldType)
        PushHistoryEntry(oldFile, oldTitle, oldPosition, oldType);
}

void TQuellon::LoadHTMLFile(const std::string& name) {
    LoadWithHistory(name, HTMLtype);
}

void TQuellon::LoadPictureFile(const std::string& name) {
    LoadWithHistory(name, ImgType);
}

// ---- Buffer and stream loads -----------------------------------------------------

void TQuellon::LoadHTMLFromBuffer(const char* buffer, int length) {
    if (processing_) return;
    {
        BusyScope busy(*this);
        MetaRefreshDelay = 0;
        CommonReset();
        if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
        auto afterParse = [&] {
            FinishLoad();
            // A buffer has no name to keep a place for: the view starts at the top.
            ScrollTo(0);
            HorzBar->SetPosition(0);
            DrawPanel->Invalidate();
            LoadedFile.clear();
        };
        try {
            ParseDocumentFromBuffer(Document.get(), &AnchorList, buffer, length, OnInclude,
                                    OnSoundRequest, MetaHandler());
        } catch (...) {
            afterParse();
            throw;
        }
        afterParse();
    }
    ReportMetaRefresh();
}

void TQuellon::LoadFromStream(const std::string& url, TStream* stream, ThtmlFileType fileType) {
    if (processing_) return;
    {
        BusyScope busy(*this);
        MetaRefreshDelay = 0;
        CommonReset();
        // An image document: every image request of this load, the fetches
        // of the layout included, is answered with the stream, whatever the
        // name; the host's handler comes back afterwards.
        struct RestoreHandler {
            TQuellon& viewer;
            TGetImageEvent saved;
            ~RestoreHandler() {
                viewer.SetOnImageRequest(saved);
                viewer.ImageStream = nullptr;
            }
        };
        std::unique_ptr<TMemoryStream> copy;
        std::unique_ptr<RestoreHandler> restore;
        if (fileType != HTMLtype && fileType != TEXTtype) {
            restore.reset(new RestoreHandler{*this, onImageRequest_});
            ImageStream = stream;
            SetOnImageRequest([this, &copy](TObject*, const std::string&, TMemoryStream*& answer) {
                answer = dynamic_cast<TMemoryStream*>(ImageStream);
                if (answer == nullptr && ImageStream != nullptr) {
                    copy = std::make_unique<TMemoryStream>();
                    copy->LoadFromStream(*ImageStream);
                    answer = copy.get();
                }
            });
        }
        auto afterParse = [&] {
            FinishLoad();
            // A stream has no earlier place to keep: the view starts at the top.
            ScrollTo(0);
            HorzBar->SetPosition(0);
            DrawPanel->Invalidate();
            LoadedFile = url;
        };
        // The parse by the stream's type.
        try {
            switch (fileType) {
                case HTMLtype:
                    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
                    ParseDocumentFromStream(Document.get(), &AnchorList, stream, OnInclude,
                                            OnSoundRequest, MetaHandler());
                    break;
                case TEXTtype:
                    ParsePlainTextStream(Document.get(), &AnchorList, stream);
                    break;
                default:
                    ParseImageDocument(ImageDocumentText(url));
                    break;
            }
        } catch (...) {
            afterParse();
            throw;
        }
        afterParse();
    }
    ReportMetaRefresh();
}

// ---- Late images -----------------------------------------------------------------

bool TQuellon::InsertImage(const std::string& name, TMemoryStream* stream) {
    if (processing_) return false;
    {
        BusyScope busy(*this);
        // The picture, and the background again in case it is the one that arrived.
        bool reformat = false;
        Document->InsertImage(name, stream, reformat);
        Document->GetBackgroundBitmap();
        // An image whose size was not known changes the layout.
        if (reformat && Document->Count() > 0) {
            Document->GetBackgroundBitmap();
            const int p = GetPosition();
            DoLayout();
            SetPosition(p);
        }
        // The new picture shows with the next paint.
        Invalidate();
    }
    return true;
}
