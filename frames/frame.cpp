#include <algorithm>
#include <memory>

#include "engine/builder/parse_entry.h"
#include "engine/parse/string_utils.h"
#include "frames/corvessa.h"
#include "frames/frame_tree.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

// Splits at the first "#", which stays with dest: "a.htm#top" gives "a.htm" and "#top". base must
// not be the same string as url, since it is written before dest is cut from url.
void SplitDest(const std::string& url, std::string& base, std::string& dest) {
    const size_t hash = url.find('#');
    if (hash == std::string::npos) {
        base = url;
        dest.clear();
        return;
    }
    base = url.substr(0, hash);
    dest = url.substr(hash, 255);
}

namespace {

// Each input character is looked at once, so the "&" of a reference written here is not escaped
// again.
std::string EscapeHTML(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Cuts text to limit characters without leaving half a character reference.
std::string CutText(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    std::string cut = text.substr(0, limit);
    // Only the last "&" can begin a reference that the cut has split. With a limit of 3, "a&lt;"
    // becomes "a&l", no ";" follows the "&", and the result is "a". The result may thus be shorter
    // than limit.
    const size_t amp = cut.rfind('&');
    if (amp != std::string::npos && cut.find(';', amp) == std::string::npos) cut.erase(amp);
    return cut;
}

}  // namespace

// ---- TcvFrameBase ---------------------------------------------------------------

TcvFrameBase::TcvFrameBase(TComponent* owner, TCorvessa* browser)
    : TCustomPanel(owner), Browser(browser) {}

// The handlers sit on the frame itself and pass its own coordinates on. LoadContent replaces them
// with the browser's handlers when a frame lies too deep to be loaded.
void TcvFrameBase::InstallBorderHandlers() {
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BorderMouseDown(s, b, sh, x, y);
    };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        BorderMouseMove(s, sh, x, y);
    };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BorderMouseUp(s, b, sh, x, y);
    };
}

// True only when a single visible child spans the whole client area. Children that cover it just
// by lying side by side give false, and Paint then fills behind them.
bool ChildCoversClient(TWinControl& control) {
    const TRect client = control.ClientRect();
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* child = control.Controls(i);
        if (!child->Visible()) continue;
        const TRect r = child->BoundsRect();
        if (r.Left <= client.Left && r.Top <= client.Top && r.Right >= client.Right &&
            r.Bottom >= client.Bottom)
            return true;
    }
    return false;
}

void TcvFrameBase::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    // A set's children may leave a few pixels of its span to nobody (the
    // rounding of their shares); the paint is clipped to what no child
    // covers, so the fill reaches only those.
    if (!ChildCoversClient(*this)) {
        c.Brush().SetColor(Color());
        c.FillRect(Rect(0, 0, Width(), Height()));
    }
    // Each bevel as four bands, the light or dark edges of all its rings at
    // once (only the corner pixels differ from ring-by-ring lines).
    TRect r = Rect(0, 0, Width(), Height());
    // Each call shrinks r by the width it has drawn, so the next bevel lies inside the last one.
    // With a width of 2, a 10 by 10 panel leaves the square from 2 to 8 for the inner bevel.
    auto bands = [&](TColor topLeft, TColor bottomRight) {
        // Half the width or height is the limit, so that opposite bands never overlap in a very
        // small panel. At zero nothing is drawn and r stays as it is.
        const int w = std::min({BevelWidth(), r.Width() / 2, r.Height() / 2});
        if (w <= 0) return;
        c.Brush().SetColor(topLeft);
        c.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + w));
        c.FillRect(Rect(r.Left, r.Top + w, r.Left + w, r.Bottom));
        c.Brush().SetColor(bottomRight);
        c.FillRect(Rect(r.Right - w, r.Top, r.Right, r.Bottom));
        c.FillRect(Rect(r.Left, r.Bottom - w, r.Right - w, r.Bottom));
        r = Rect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
    };
    // The outer bevel has to come first because r only moves inwards. A cut that is neither raised
    // nor lowered takes no room.
    for (TBevelCut cut : {BevelOuter(), BevelInner()}) {
        if (cut == bvRaised) bands(clBtnHighlight, clBtnShadow);
        if (cut == bvLowered) bands(clBtnShadow, clBtnHighlight);
    }
    if (OnPaint) OnPaint(this);
}

// ---- TcvFrame: creation ----------------------------------------------------------

TcvFrame::TcvFrame(TcvSubFrameSet* owner, const TAttributeList* attributes, TcvFrameSet* pageSet)
    : TcvFrameBase(owner, owner->Browser) {
    DocCharset = owner->DocCharset;
    ParentSet = owner;
    PageSet = pageSet;
    if (pageSet) ++pageSet->FramesMade;
    SetBevelInner(bvNone);
    SetOuterBevel();
    if (attributes) {
        for (int i = 0; i < attributes->Count(); ++i) {
            const TAttribute* a = attributes->Items(i);
            switch (a->Symbol) {
                case AttrName:
                    NameAttr = a->Text;
                    HasName = true;
                    break;
                case AttrSrc: {
                    std::string url;
                    SplitDest(TrimBlanks(a->Text), url, Anchor);
                    if (url.find(":/") != std::string::npos) {
                        BaseURL = GetURLBase(url);
                    } else if (!ParsedBase().empty()) {
                        // A BASE that names a file resolves against its folder.
                        BaseURL = GetURLBase(ParsedBase());
                        url = CombineURL(BaseURL, url);
                    } else {
                        BaseURL = owner->BaseURL;
                        url = CombineURL(BaseURL, url);
                    }
                    SourceURL = url;
                    break;
                }
                case AttrNoResize:
                    FixedSize = true;
                    break;
                case AttrScrolling:
                    HideScrollBars = SameText(a->Text, "NO");
                    break;
                case AttrMarginWidth:
                    MarginX = a->Value;
                    break;
                case AttrMarginHeight:
                    MarginY = a->Value;
                    break;
                default:
                    break;
            }
        }
    }
    if (HasName && PageSet) {
        int index;
        const std::string upper = UpperCase(NameAttr);
        if (!PageSet->FrameNameIndex.Find(upper, index))
            PageSet->FrameNameIndex.AddObject(upper, this);
    }
    InstallBorderHandlers();
}

TcvFrame::~TcvFrame() {
    // Must run first, while ContentViewer and NestedSet are still set, because it uses both to
    // clear the page lists. It also nulls PageSet, so DropViewer then only has to inform the
    // browser and delete.
    DetachFromPage();
    if (ContentViewer) DropViewer(ContentViewer);
    ContentViewer = nullptr;
    delete NestedSet;
    NestedSet = nullptr;
}

// Takes the frame and all it holds out of the page without deleting anything. It may run again
// later, as it does in the destructor: PageSet is null by then and the list work is skipped.
void TcvFrame::DetachFromPage() {
    Browser->ForgetFrame(this);
    StopMetaTimer();
    // The nested sets kept by the history go with the frame.
    for (int i = 0; i < FrameHistory.Count(); ++i)
        if (TcvSubFrameSet* kept = EntrySet(i); kept && kept != NestedSet) kept->DetachFromPage();
    if (PageSet) {
        int index;
        // The entry may belong to another frame of the same name, so it is deleted only if it
        // points to this one.
        if (HasName && PageSet->FrameNameIndex.Find(UpperCase(NameAttr), index) &&
            PageSet->FrameNameIndex.Objects(index) == this)
            PageSet->FrameNameIndex.Delete(index);
        auto& frames = PageSet->PageFrames;
        frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
        if (ContentViewer) {
            auto& viewers = PageSet->PageViewers;
            viewers.erase(std::remove(viewers.begin(), viewers.end(), ContentViewer),
                          viewers.end());
            if (PageSet->FocusedViewer == ContentViewer) PageSet->FocusedViewer = nullptr;
        }
    }
    if (NestedSet) NestedSet->DetachFromPage();
    // From here on LoadContent, LoadURL and RebuildFrameList return at once, as they test PageSet
    // first.
    PageSet = nullptr;
}

// Deletes the viewer after the page lists and the browser have let go of it. ContentViewer is not
// touched, so a caller that passes it must null it afterwards.
void TcvFrame::DropViewer(TQuellon* viewer) {
    if (PageSet) {
        auto& viewers = PageSet->PageViewers;
        viewers.erase(std::remove(viewers.begin(), viewers.end(), viewer), viewers.end());
        if (PageSet->FocusedViewer == viewer) PageSet->FocusedViewer = nullptr;
    }
    // A viewer that goes while it reports busy must not keep the browser busy.
    Browser->ViewerGone(viewer);
    delete viewer;
}

void TcvFrame::SetOuterBevel() {
    // Without a parent set the border counts as 0 and the frame gets no bevel.
    const int border = ParentSet ? ParentSet->BorderSize : 0;
    if (border == 0) {
        SetBevelOuter(bvNone);
    } else {
        SetBevelOuter(bvLowered);
        SetBevelWidth(border);
    }
}

// Gets a viewer from the browser, clears what it may still carry from earlier use, copies the
// browser's settings and handlers to it, and stores it in ContentViewer as the last step. An
// existing ContentViewer would be overwritten without being released, so callers make sure that
// there is none.
void TcvFrame::CreateViewer() {
    TCorvessa* b = Browser;
    TQuellon* v = b->TakeSpareViewer(this);
    v->OwnerFrame = this;
    v->SetBorderStyle(PageSet && PageSet->BorderSize == 0 ? htNone : htFocused);
    v->SetScrollBars(HideScrollBars ? ssNone : ssBoth);
    // A viewer taken over from a page that went starts without its past.
    v->ClearHistory();
    v->VisitedList.Clear();
    // These handlers are emptied before the viewer gets its new parent and settings, so none left
    // from earlier use can be called during the setup. Most of them are assigned anew further
    // down.
    v->OnHotSpotClick = nullptr;
    v->OnHotSpotCovered = nullptr;
    v->OnMetaRefresh = nullptr;
    v->OnHistoryChange = nullptr;
    v->SetOnFormSubmit(nullptr);
    v->SetDefBackground(b->DefBackground());
    v->SetParent(this);
    v->SetAlign(alClient);
    v->SetTabStop(true);
    v->SetCharSet(DocCharset);
    // From here the page knows the viewer. LoadURL also uses the length of this list to tell a
    // page with one viewer from a page with several.
    if (PageSet) PageSet->PageViewers.push_back(v);
    v->SetViewImages(b->ViewImages());
    v->SetImageCacheCount(b->ImageCacheCount());
    v->SetNoSelect(b->NoSelect());
    v->SetDefFontColor(b->DefFontColor());
    v->SetDefHotSpotColor(b->DefHotSpotColor());
    v->SetDefVisitedLinkColor(b->DefVisitedLinkColor());
    v->SetDefOverLinkColor(b->DefOverLinkColor());
    v->SetDefFontSize(b->DefFontSize());
    v->SetDefFontName(b->DefFontName());
    v->SetDefPreFontName(b->DefPreFontName());
    v->SetOnBitmapRequest(b->OnBitmapRequest);
    // The three flags are removed first and then added back as the browser has them, so a flag
    // left on the viewer cannot outlive the browser's setting. The viewer's other options stay.
    TQuellonOptions options = v->htOptions() - TQuellonOptions{htOverLinksActive, htNoLinkUnderline,
                                                               htPrintTableBackground};
    if (b->ptOptions().Contains(ptOverLinksActive)) options.Include(htOverLinksActive);
    if (b->ptOptions().Contains(ptNoLinkUnderline)) options.Include(htNoLinkUnderline);
    if (b->ptOptions().Contains(ptPrintTableBackground)) options.Include(htPrintTableBackground);
    v->SethtOptions(options);
    v->SetOnImageRequest(b->OnImageRequest());
    v->OnMeta = b->OnMeta();
    v->OnProcessing = [b](TObject* sender, bool on) { b->ViewerProcessing(sender, on); };
    v->OnMouseDown = b->OnMouseDown;
    v->OnMouseMove = b->OnMouseMove;
    v->OnMouseUp = b->OnMouseUp;
    v->OnKeyDown = b->OnKeyDown;
    v->OnKeyUp = b->OnKeyUp;
    v->OnKeyPress = b->OnKeyPress;
    v->SetCursor(b->Cursor());
    v->SetHistoryMaxCount(b->HistoryMaxCount());
    v->SetOnScript(b->OnScript());
    v->PrintMarginLeft = b->PrintMarginLeft();
    v->PrintMarginRight = b->PrintMarginRight();
    v->PrintMarginTop = b->PrintMarginTop();
    v->PrintMarginBottom = b->PrintMarginBottom();
    v->OnPrintHeader = b->OnPrintHeader();
    v->OnPrintFooter = b->OnPrintFooter();
    v->OnInclude = b->OnInclude;
    v->OnSoundRequest = b->OnSoundRequest;
    v->OnImageOver = b->OnImageOver();
    v->OnImageClick = b->OnImageClick();
    v->SetOnObjectClick(b->OnObjectClick());
    v->OnRightClick = b->OnRightClick();
    v->SetMarginWidth(MarginX);
    v->SetMarginHeight(MarginY);
    v->SetServerRoot(b->ServerRoot);
    v->OnMouseDouble = b->OnMouseDouble();
    v->SetOnPanelCreate(b->OnPanelCreate());
    v->SetOnPanelDestroy(b->OnPanelDestroy());
    // The focus handler below captures this copy and not the frame, so it keeps pointing to the
    // same page set even after DetachFromPage has nulled the member.
    TcvFrameSet* pageSet = PageSet;
    // The link, hover and form handlers capture just the browser and need nothing from this frame.
    // The meta refresh and name handlers further down capture the frame itself, so it must still
    // exist when they run.
    v->OnHotSpotClick = [b](TObject* sender, const std::string& src, bool& handled) {
        b->HotSpotClick(sender, src, handled);
    };
    v->OnHotSpotCovered = [b](TObject* sender, const std::string& src) {
        b->HotSpotCovered(sender, src);
    };
    v->SetOnFormSubmit([b](TObject* sender, const std::string& action, const std::string& target,
                           const std::string& encType, const std::string& method,
                           std::unique_ptr<TStringList> results) {
        b->FormSubmit(sender, action, target, encType, method, std::move(results));
    });
    v->OnMetaRefresh = [this](TObject* sender, int delay, const std::string& url) {
        MetaRefreshEvent(sender, delay, url);
    };
    v->OnEnter = [pageSet](TObject* sender) {
        if (pageSet) pageSet->ViewerEnter(sender);
    };
    v->SetOnExpandName([this](TObject* sender, const std::string& src, std::string& result) {
        ExpandName(sender, src, result);
    });
    ContentViewer = v;
}

// Makes a name from the document absolute. One with a backslash is treated as a file name and
// converted first, and a "|" in the result marks a drive, which gets the file scheme. What then
// contains ":/" is returned as it is, and the rest is resolved against BaseURL.
void TcvFrame::ExpandName(TObject*, const std::string& src, std::string& result) {
    std::string s = src;
    if (s.find('\\') != std::string::npos) {
        s = FileNameToURLPath(s);
        if (s.find('|') != std::string::npos) s = "file:///" + s;
    }
    result = s.find(":/") != std::string::npos ? s : CombineURL(BaseURL, s);
}

// ---- TcvFrame: loading -----------------------------------------------------------

void TcvFrame::RequestDocument(bool isGet, const std::string& url, const std::string& query,
                               bool reload, std::string* newURL) {
    // Documents come only through this event, so without a handler no load is possible.
    // LoadContent and ReloadContent turn the exception into an error document, while LoadURL
    // passes it on.
    if (!Browser->OnGetPostRequest) throw Exception("No OnGetPostRequest event defined");
    std::string ignored;
    std::string& answer = newURL ? *newURL : ignored;
    // Cleared before the call so that an empty answer afterwards means the handler named no other
    // URL.
    answer.clear();
    TMemoryStream* stream = nullptr;
    ThtmlFileType kind = HTMLtype;
    Browser->OnGetPostRequest(this, isGet, url, query, reload, answer, kind, stream);
    // The members are set only when the handler has returned. A null stream here is how a failed
    // request shows, and the callers test for it.
    DocStream = stream;
    DocKind = kind;
}

void TcvFrame::MakeNestedSet() {
    NestedSet = new TcvSubFrameSet(this, PageSet, Browser);
    // Child frames resolve a relative source against the set's BaseURL, so the frame's own BaseURL
    // must be right before this call and the set must have it before it is parsed.
    NestedSet->BaseURL = BaseURL;
    NestedSet->SetParent(this);
    NestedSet->SetAlign(alClient);
}

// Parsing creates the child frames, so it has to come before the sizes are computed and the
// children placed. The documents of the children are loaded afterwards by the caller.
void TcvFrame::ParseIntoNestedSet() {
    ParseFrameSetDocument(Browser, NestedSet, skStream, "", nullptr, DocStream, nullptr, 0,
                          NestedSet->MetaHandler());
    // The frames inside bring borders of their own. LoadURL puts this one back when a viewer takes
    // the place of the set.
    SetBevelOuter(bvNone);
    // Placed before they load, the frames lay out their documents once.
    const TRect r = NestedSet->ClientRect();
    NestedSet->ComputeSizes(r.Left, r.Top, r.Width(), r.Height());
    NestedSet->PlaceChildren();
}

void TcvFrame::LoadErrorDocument(bool cut) {
    if (!ContentViewer) CreateViewer();
    // The URL is outside text: shown, never read as markup.
    std::string text =
        "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load " + EscapeHTML(SourceURL);
    // The cut comes after the escaping, so it can fall inside a reference, which CutText takes
    // care of.
    if (cut) text = CutText(text, 255);
    ContentViewer->LoadHTMLFromBuffer(text.data(), static_cast<int>(text.size()));
}

void TcvFrame::StayEmpty() {
    OnMouseDown = Browser->OnMouseDown;
    OnMouseMove = Browser->OnMouseMove;
    OnMouseUp = Browser->OnMouseUp;
}

bool TcvFrame::IsAncestorDocument(const std::string& url) const {
    std::string doc, dest;
    SplitDest(url, doc, dest);
    auto same = [&](const std::string& other) {
        std::string otherDoc;
        SplitDest(other, otherDoc, dest);
        return SameDocumentURL(doc, otherDoc);
    };
    for (TComponent* at = ParentSet; at; at = at->Owner()) {
        if (auto* enclosing = dynamic_cast<TcvFrame*>(at)) {
            if (same(enclosing->SourceURL)) return true;
        } else if (dynamic_cast<TcvFrameSet*>(at)) {
            break;
        }
    }
    return PageSet && same(PageSet->PageURL);
}

void TcvFrame::LoadContent() {
    if (!PageSet) return;
    // Frames nested this deep stay empty panels whose mouse goes to the browser.
    if (PageSet->LoadDepth >= 4) {
        StayEmpty();
        return;
    }
    // A frame without a source (a filler) stays empty as well.
    if (!DocStream && SourceURL.empty()) return;
    // Only the one frame of a page of one document comes with its stream.
    const bool requested = !DocStream;
    if (requested) {
        // A frame showing a document it lies in would nest it again, down
        // to the depth limit; it stays empty. So does every frame past the
        // load's budget.
        if (IsAncestorDocument(SourceURL) || PageSet->FramesMade > TcvFrameSet::MaxFramesPerLoad) {
            StayEmpty();
            return;
        }
    }
    TCorvessa::LoadScope scope(Browser);
    ++PageSet->LoadDepth;
    TcvFrameSet* pageSet = PageSet;
    try {
        bool sentOn = false;
        if (!DocStream) {
            std::string newURL;
            RequestDocument(true, SourceURL, "", false, &newURL);
            sentOn = !newURL.empty();
            if (sentOn) SourceURL = newURL;
        }
        BaseURL = GetURLBase(SourceURL);
        if (!DocStream) throw EInOutError("Can't load: " + SourceURL);
        // Sent on to a document it lies in, the frame stays empty too (the
        // address it was asked for was tested above).
        if (sentOn && IsAncestorDocument(SourceURL)) {
            DocStream = nullptr;
            StayEmpty();
        } else if (DocKind == HTMLtype &&
                   IsFrameSetDocument(skStream, "", nullptr, DocStream, nullptr, 0, this)) {
            MakeNestedSet();
            ParseIntoNestedSet();
            InitHistory(SourceURL, 0);
            for (size_t i = 0; i < NestedSet->Children.size(); ++i)
                if (i < MaxFrameSpecs) NestedSet->Children[i]->LoadContent();
            bool first, last;
            NestedSet->IsNoResize(first, last);
            if (NestedSet->MetaRefreshDelay > 0) NestedSet->StartRefreshTimer();
        } else {
            CreateViewer();
            ContentViewer->SetBase(pageSet->DocBase);
            ContentViewer->LoadFromStream(SourceURL, DocStream, DocKind);
            ContentViewer->ScrollToAnchor(Anchor);
            InitHistory(SourceURL, ContentViewer->GetPosition());
        }
    } catch (...) {
        if (NestedSet) {
            NestedSet->DetachFromPage();
            delete NestedSet;
            NestedSet = nullptr;
        }
        try {
            LoadErrorDocument(true);
        } catch (...) {
        }
    }
    --pageSet->LoadDepth;
}

void TcvFrame::UnloadContent() {
    StopMetaTimer();
    if (NestedSet) {
        NestedSet->UnloadContent();
    } else if (ContentViewer) {
        // The position has to be read before Clear. ReloadContent returns to it when it is given a
        // negative position.
        SavedPosition = ContentViewer->GetPosition();
        Browser->NotifyViewerClear(ContentViewer);
        ContentViewer->Clear();
        ContentViewer->OnSoundRequest = nullptr;
    }
    IsUnloaded = true;
}

void TcvFrame::ReloadContent(int position) {
    if (NestedSet) {
        NestedSet->ReloadContent(position);
        bool first, last;
        NestedSet->IsNoResize(first, last);
    } else if (ContentViewer) {
        TCorvessa::LoadScope scope(Browser);
        ContentViewer->SetBase(PageSet ? PageSet->DocBase : std::string());
        try {
            // No place for a new URL is passed, so SourceURL stays the same whatever the handler
            // answers.
            RequestDocument(true, SourceURL, "", false, nullptr);
            if (!DocStream) throw EInOutError("Can't load: " + SourceURL);
            ContentViewer->LoadFromStream(SourceURL, DocStream, DocKind);
            ContentViewer->SetPosition(position < 0 ? SavedPosition : position);
        } catch (...) {
            try {
                LoadErrorDocument(false);
            } catch (...) {
            }
        }
    }
    IsUnloaded = false;
}

void TcvFrame::LoadURL(const std::string& url, const std::string& dest, const std::string& query,
                       bool addToHistory, bool isGet, bool force) {
    // The frame, its viewer or its nested set may be on the call stack of
    // the load that runs now; replacing them here would pull them away.
    if (Browser->InLoad() || !PageSet) return;
    TCorvessa::LoadScope scope(Browser);
    StopMetaTimer();
    const std::string oldSource = SourceURL;
    const std::string oldBase = BaseURL;
    std::string s = url;
    if (s.empty())
        s = oldSource;
    else
        BaseURL = GetURLBase(s);
    // A GET form result is known by its query, in the history as well.
    const std::string requested = WithQuery(s, query, isGet);
    const bool same = SameDocumentURL(requested, oldSource);
    if (!same || force) {
        if (ContentViewer) Browser->NotifyViewerClear(ContentViewer);
        std::string newURL;
        try {
            RequestDocument(isGet, s, query, same, &newURL);
        } catch (...) {
            BaseURL = oldBase;
            throw;
        }
        if (!newURL.empty()) {
            s = newURL;
            BaseURL = GetURLBase(s);
        } else {
            s = requested;
        }
    } else {
        s = requested;
    }
    SourceURL = s;
    try {
        bool isFrameset;
        if (!same) {
            if (!DocStream) throw EInOutError("Can't load: " + url);
            try {
                isFrameset = DocKind == HTMLtype &&
                             IsFrameSetDocument(skStream, "", nullptr, DocStream, nullptr, 0, this);
            } catch (...) {
                throw EInOutError("Can't load: " + url);
            }
        } else {
            isFrameset = ContentViewer == nullptr;
        }
        if (same && !force) {
            // A jump within the document shown.
            if (ContentViewer) {
                const int old = ContentViewer->GetPosition();
                ContentViewer->ScrollToAnchor(dest);
                Browser->AddVisited(url + dest);
                if (addToHistory && ContentViewer->GetPosition() != old)
                    AddHistory(requested, ContentViewer->GetPosition(), old);
            }
        } else if (ContentViewer && !isFrameset) {
            // Another document into the viewer there is.
            if (!DocStream) throw EInOutError("Can't load: " + url);
            const int old = ContentViewer->GetPosition();
            const std::string oldTitle = ContentViewer->GetTitle();
            ContentViewer->SetBase(PageSet->DocBase);
            ContentViewer->LoadFromStream(SourceURL, DocStream, DocKind);
            if (!dest.empty()) ContentViewer->ScrollToAnchor(dest);
            Browser->AddVisited(url + dest);
            if (!same && addToHistory) {
                if (PageSet->PageViewers.size() > 1) {
                    AddHistory(requested, ContentViewer->GetPosition(), old);
                } else if (PageSet->PageViewers.size() == 1) {
                    PageSet->PageURL = SourceURL;
                    PageSet->PageTitle = ContentViewer->GetTitle();
                    PageSet->DocBase = ContentViewer->GetBase();
                    PageSet->DocBaseTarget = ContentViewer->GetBaseTarget();
                    Browser->PushHistoryChangedPage(oldSource, oldTitle, old);
                }
            }
        } else {
            // The content changes kind: detach the old one first.
            if (!DocStream) throw EInOutError("Can't load: " + url);
            TQuellon* oldViewer = ContentViewer;
            TcvSubFrameSet* oldSet = NestedSet;
            ContentViewer = nullptr;
            NestedSet = nullptr;
            if (oldSet) oldSet->LeavePageLists();
            if (isFrameset) {
                // The frames of the new set get the budget of a page load.
                PageSet->FramesMade = 0;
                MakeNestedSet();
                ParseIntoNestedSet();
                Browser->AddVisited(url);
                for (size_t i = 0; i < NestedSet->Children.size(); ++i)
                    if (i < MaxFrameSpecs) NestedSet->Children[i]->LoadContent();
                bool first, last;
                NestedSet->IsNoResize(first, last);
                if (NestedSet->MetaRefreshDelay > 0) NestedSet->StartRefreshTimer();
                AddHistory(oldViewer ? requested : s, 0, oldViewer ? oldViewer->GetPosition() : 0);
            } else {
                CreateViewer();
                ContentViewer->SetBase(PageSet->DocBase);
                ContentViewer->LoadFromStream(SourceURL, DocStream, DocKind);
                ContentViewer->ScrollToAnchor(dest);
                Browser->AddVisited(url + dest);
                AddHistory(requested, ContentViewer->GetPosition(), 0);
            }
            if (NestedSet) {
                const TRect r = ClientRect();
                NestedSet->ComputeSizes(r.Left, r.Top, r.Width(), r.Height());
                NestedSet->PlaceChildren();
            }
            if (ContentViewer) {
                SetOuterBevel();
                if (!dest.empty()) ContentViewer->ScrollToAnchor(dest);
            }
            if (oldViewer) {
                oldViewer->Hide();
                oldViewer->SetParent(nullptr);
                auto& viewers = PageSet->PageViewers;
                viewers.erase(std::remove(viewers.begin(), viewers.end(), oldViewer),
                              viewers.end());
                if (PageSet->FocusedViewer == oldViewer) PageSet->FocusedViewer = nullptr;
                Browser->ViewerGone(oldViewer);
                // Its handlers may be running (the click that led here).
                Browser->DisposeLater(oldViewer);
            }
            if (oldSet) {
                // Its history entry keeps it, to show it again on Back.
                oldSet->UnloadContent();
                oldSet->Hide();
                oldSet->SetParent(nullptr);
                if (FrameHistory.IndexOfObject(oldSet) < 0) {
                    oldSet->DetachFromPage();
                    Browser->DisposeLater(oldSet);
                }
            }
            Invalidate();
        }
    } catch (...) {
        SourceURL = oldSource;
        BaseURL = oldBase;
        throw;
    }
}

// ---- TcvFrame: borders, sizes -------------------------------------------

void TcvFrame::BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                               int y) {
    // The parent set works in its own coordinates, so the frame's position is added: x 3 in a
    // frame whose Left is 200 becomes 203.
    if (ParentSet) ParentSet->BorderMouseDown(sender, button, shift, x + Left(), y + Top());
}

void TcvFrame::BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) {
    // A frame of fixed size holds back the moves, while presses and releases still reach the
    // parent set.
    if (!FixedSize && ParentSet) ParentSet->BorderMouseMove(sender, shift, x + Left(), y + Top());
}

void TcvFrame::BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                             int y) {
    if (ParentSet) ParentSet->BorderMouseUp(sender, button, shift, x + Left(), y + Top());
}

bool TcvFrame::IsNoResize(bool& firstEdge, bool& lastEdge) {
    // A single frame has one flag for both of its edges.
    firstEdge = lastEdge = FixedSize;
    return FixedSize;
}

void TcvFrame::ComputeSizes(int x, int y, int width, int height) {
    // A viewer is aligned to the client area and follows the frame by itself, so only a nested set
    // has sizes to compute.
    if (NestedSet) NestedSet->ComputeSizes(x, y, width, height);
}

void TcvFrame::RebuildFrameList() {
    if (!PageSet) return;
    // Appends without clearing, so the list must be emptied before the topmost call. A frame comes
    // before the frames nested in it.
    PageSet->PageFrames.push_back(this);
    if (NestedSet) NestedSet->RebuildFrameList();
}

void TcvFrame::Repaint() {
    if (ContentViewer)
        ContentViewer->Repaint();
    else if (NestedSet)
        NestedSet->Repaint();
    TcvFrameBase::Repaint();
}

// ---- Same-document test -------------------------------------------------------------

bool SameDocumentURL(const std::string& a, const std::string& b) {
    auto split = [](const std::string& u, std::string& head, std::string& rest) {
        const size_t scheme = u.find("://");
        // Without "://" there is no host to tell apart, so the whole text is compared with its
        // case.
        if (scheme == std::string::npos) {
            head.clear();
            rest = u;
            return;
        }
        const size_t path = u.find_first_of("/?#", scheme + 3);
        head = LowerCase(u.substr(0, path));
        rest = path == std::string::npos ? std::string() : u.substr(path);
    };
    std::string headA, restA, headB, restB;
    split(a, headA, restA);
    split(b, headB, restB);
    return headA == headB && restA == restB;
}
