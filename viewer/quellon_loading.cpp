// Loading a document from a file, a buffer or a stream as HTML, plain text or
// a single image; META refresh requests; late images.
#include <algorithm>

#include "engine/font_runs.h"
#include "engine/parse/string_utils.h"
#include "engine/parse_entry.h"
#include "engine/url_file_name.h"
#include "images/image_cache.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/screen_cursors.h"
#include "platform/sysutils.h"
#include "viewer/quellon.h"

namespace {

constexpr size_t MaxAnchorLength = 255;
constexpr size_t MaxImageTextLength = 255;

std::string ImageDocumentText(const std::string& name) {
    return "<img src=\"" + name + "\">";
}

// Switches the busy flag back to what it was, also when the work raises.
struct BusyScope {
    TQuellon& viewer;
    explicit BusyScope(TQuellon& v) : viewer(v) { viewer.SetProcessing(true); }
    ~BusyScope() { viewer.SetProcessing(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

struct CursorScope {
    TCursor saved;
    CursorScope() : saved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~CursorScope() { Screen->SetCursor(saved); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;
};

bool IsAbsolutePath(const std::string& name) {
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

}  // namespace

// ---- The common steps ------------------------------------------------------------

void TQuellon::CommonReset() {
    // 1.
    Document->Clear();
    // 2.
    ImageCache().AgeAndPurge();
    // 3.
    Document->SetFonts(defFontName_, defPreFontName_, defFontSize_, defFontColor_, defHotSpotColor_,
                       defVisitedLinkColor_, defOverLinkColor_, defBackground_,
                       htOptions_.Contains(htOverLinksActive));
    // 4.
    AnchorList.Clear();
    CaretIndex = 0;
    SelAnchor = -1;
}

void TQuellon::FinishLoad() {
    // 1.
    DocTitle = ParsedTitle();
    DocBase = !ParsedBase().empty() ? ParsedBase() : FallbackBase;
    DocBaseTarget = ParsedBaseTarget();
    // 2.
    PaintSuppressed = true;
    struct Unsuppress {
        bool& flag;
        ~Unsuppress() { flag = false; }
    } unsuppress{PaintSuppressed};
    Document->GetBackgroundBitmap();
    DoLayout();
}

void TQuellon::ExpandName(const std::string& name, std::string& result) {
    // 1.
    result = UrlToFileNameInRoot(TrimBlanks(name), serverRoot_);
    // 2.
    if (IsAbsolutePath(result)) {
        result = ExpandFileName(result);
        return;
    }
    // 3. Relative names stay relative for a base of "DosPath".
    if (result.size() > 1 && result[1] == ':') return;
    if (SameText(DocBase, "DosPath")) return;
    // 4.
    if (!DocBase.empty())
        result = ExpandFileName(UrlToFileName(DocBase) + result);
    else
        result = ExpandFileName(ExtractFilePath(LoadedFile) + result);
}

void TQuellon::HandleMeta(TObject*, const std::string& httpEq, const std::string& name,
                          const std::string& content) {
    // 1.
    if (OnMeta) OnMeta(this, httpEq, name, content);
    // 2.
    if (!OnMetaRefresh || CompareText(httpEq, "refresh") != 0) return;
    // a.
    const size_t semicolon = content.find(';');
    const std::string delayText =
        semicolon == std::string::npos ? content : content.substr(0, semicolon);
    int delay = StrToIntDef(delayText, -1);
    // b.
    if (delay < 0) return;
    if (delay == 0) delay = 1;
    // c. The URL keeps the case it was written in.
    const size_t url = LowerCase(content).find("url=");
    MetaRefreshURL = url == std::string::npos ? std::string() : content.substr(url + 4);
    // d.
    MetaRefreshDelay = delay;
}

void TQuellon::ReportMetaRefresh() {
    if (MetaRefreshDelay > 0 && OnMetaRefresh)
        OnMetaRefresh(this, MetaRefreshDelay, MetaRefreshURL);
}

namespace {
// A link's full name as the visited list holds it.
std::string FullLinkName(const std::string& url, const std::string& loadedFile) {
    if (url.empty() || url[0] == '#') return loadedFile + url;
    if (url[0] == '/' || url.find("://") != std::string::npos || url.find(':') == 1) return url;
    return ExtractFilePath(loadedFile) + url;
}
}  // namespace

void TQuellon::CheckVisitedLinks() {
    if (visitedMaxCount_ == 0 || !Document->LinkList) return;
    TList& links = *Document->LinkList;
    for (int i = 0; i < links.Count(); ++i) {
        auto* run = static_cast<TFontObj*>(links.Items(i));
        const std::string full = FullLinkName(run->GetUrl(), LoadedFile);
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
    // 1.
    CursorScope cursor;
    // 2.
    std::string fileName = name;
    std::string dest;
    const size_t hash = name.find('#');
    if (hash != std::string::npos) {
        dest = name.substr(hash + 1, MaxAnchorLength);
        fileName =
            name.substr(0, hash) + name.substr(std::min(name.size(), hash + 1 + MaxAnchorLength));
    }
    // 3.
    MetaRefreshDelay = 0;
    {
        BusyScope busy(*this);
        // 4. Before anything is cleared: the previous document stays.
        if (!FileExists(fileName)) throw EInOutError("Can't locate file: " + fileName);
        // 5.
        CommonReset();
        // 6.
        const std::string oldFile = LoadedFile;
        LoadedFile = ExpandFileName(fileName);
        LoadedFileType = fileType;
        // 8. Also after a failed parse the document shows what was built.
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
        // 7.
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
        // 9. The cursor and the busy flag are restored by the scopes.
    }
    // 10.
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
    // 1.
    if (processing_ || name.empty()) return;
    // 2.
    const std::string oldFile = LoadedFile;
    const std::string oldTitle = DocTitle;
    const int oldPosition = GetPosition();
    const ThtmlFileType oldType = LoadedFileType;
    // 3.
    LoadFileOfType(name, fileType);
    // 4.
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
    // 1.
    if (processing_) return;
    {
        // 2.
        BusyScope busy(*this);
        MetaRefreshDelay = 0;
        CommonReset();
        // 3.
        if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
        auto afterParse = [&] {
            FinishLoad();
            // 5.
            ScrollTo(0);
            HorzBar->SetPosition(0);
            DrawPanel->Invalidate();
            LoadedFile.clear();
        };
        // 4.
        try {
            ParseDocumentFromBuffer(Document.get(), &AnchorList, buffer, length, OnInclude,
                                    OnSoundRequest, MetaHandler());
        } catch (...) {
            afterParse();
            throw;
        }
        afterParse();
        // 6.
    }
    ReportMetaRefresh();
}

void TQuellon::LoadFromStream(const std::string& url, TStream* stream, ThtmlFileType fileType) {
    // 1.
    if (processing_) return;
    {
        // 2.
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
            // 4.
            ScrollTo(0);
            HorzBar->SetPosition(0);
            DrawPanel->Invalidate();
            LoadedFile = url;
        };
        // 3.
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
        // 5.
    }
    ReportMetaRefresh();
}

// ---- Late images -----------------------------------------------------------------

bool TQuellon::InsertImage(const std::string& name, TMemoryStream* stream) {
    // 1.
    if (processing_) return false;
    {
        BusyScope busy(*this);
        // 2.
        bool reformat = false;
        Document->InsertImage(name, stream, reformat);
        Document->GetBackgroundBitmap();
        // 3. An image whose size was not known changes the layout.
        if (reformat && Document->Count() > 0) {
            Document->GetBackgroundBitmap();
            const int p = GetPosition();
            DoLayout();
            SetPosition(p);
        }
        // 4.
        Invalidate();
    }
    return true;
}
