// The viewer's structure, its published properties and events, the busy
// flag, the deferred form submission and the history and visited lists.
#include <algorithm>
#include <memory>

#include "engine/parse/string_utils.h"
#include "engine/text/font_runs.h"
#include "images/image_cache.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer/quellon.h"

namespace {

// Keeps the screen cursor as the hourglass while a setter works.
// Restore puts the cursor back before the busy flag goes off.
struct HourGlass {
    TCursor saved;
    // Lets Restore run more than once: the setters call it by hand before the busy flag goes off,
    // and the destructor's later call then does nothing.
    bool restored = false;
    HourGlass() : saved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~HourGlass() { Restore(); }
    void Restore() {
        if (restored) return;
        restored = true;
        Screen->SetCursor(saved);
    }
    // A copy would carry its own restored flag, and its destructor would put the saved cursor back
    // a second time.
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

}  // namespace

// ---- Construction ------------------------------------------------------------

TQuellon::TQuellon(TComponent* owner) : TWinControl(owner) {
    // The defaults are the fields' initial values; the document takes them
    // once it exists (ApplySettingsToDocument), so no setter runs before the
    // document is there.
    SetBounds(Left(), Top(), 150, 150);

    // The border is drawn by this panel, whose border style UpdateBorder switches. It fills the
    // client area, while the paint panel starts one pixel in: 148 wide at offset 1 in a viewer 150
    // wide leaves one pixel on each side.
    EdgePanel = new TPanel(this);
    EdgePanel->SetParent(this);
    EdgePanel->SetBevelInner(bvNone);
    EdgePanel->SetBevelOuter(bvNone);
    EdgePanel->SetCtl3D(false);
    EdgePanel->SetParentCtl3D(false);
    EdgePanel->SetParentColor(true);
    EdgePanel->SetAlign(alClient);

    DrawPanel = new TPaintPanel(this, this);
    DrawPanel->SetParent(this);
    DrawPanel->SetBounds(1, 1, 148, 148);
    DrawPanel->SetBevelInner(bvNone);
    DrawPanel->SetBevelOuter(bvNone);
    DrawPanel->SetCtl3D(false);
    DrawPanel->SetParentColor(true);
    DrawPanel->SetParentFont(false);
    // Runs at the end of TPaintPanel::Paint, once the background is drawn. PaintDocument needs the
    // canvas pointer that the panel sets for that time alone and returns at once without it.
    DrawPanel->PaintHook = [this] { PaintDocument(); };

    DrawPanel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x,
                                    int y) { PanelMouseDown(sender, button, shift, x, y); };
    DrawPanel->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
        PanelMouseMove(sender, shift, x, y);
    };
    DrawPanel->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) { PanelMouseUp(sender, button, shift, x, y); };

    // The wheel is taken on the viewer itself, not on the paint panel like the three events above.
    // Assigning another handler to the viewer's OnMouseWheel replaces this scrolling.
    OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint pos,
                          bool& handled) { MouseWheel(sender, shift, delta, pos, handled); };

    VertBar = new T32ScrollBar(this);
    VertBar->Viewer = this;
    VertBar->SetParent(this);
    VertBar->SetKind(sbVertical);
    // Also the unit of the drag auto-scroll: WMAutoScroll moves by 16 near an edge and by 8 * 16 =
    // 128 once the mouse is more than 15 pixels outside.
    VertBar->SetSmallChange(16);
    VertBar->SetVisible(false);
    VertBar->SetTabStop(false);
    BarWidth = VertBar->Width();

    HorzBar = new TScrollBar(this);
    HorzBar->SetParent(this);
    HorzBar->SetKind(sbHorizontal);
    HorzBar->SetSmallChange(15);
    HorzBar->OnScroll = [this](TObject* sender, TScrollCode code, int& pos) {
        HScrollChange(sender, code, pos);
    };
    HorzBar->SetVisible(false);
    HorzBar->SetTabStop(false);

    // The document takes the paint panel, so the panel has to exist first. The callbacks below
    // reach back into the viewer, which is why the document must not outlive it.
    Document = std::make_unique<TSectionList>(this, DrawPanel);
    Document->OnBackgroundChange = [this](TSectionList* document) { BackgroundChange(document); };
    // The document borrows the viewer's own list. The destructor resets the document explicitly,
    // before the members are destroyed, so this pointer stays valid for as long as the document
    // lives.
    Document->AnchorList = &AnchorList;
    Document->ExpandName = [this](const std::string& name) {
        std::string result;
        ExpandName(name, result);
        return result;
    };
    Document->OnControlEnter = [this](TFormControlObj* control) { ScrollControlIntoView(control); };
    // In a sorted string list dupIgnore drops a second entry of the same name, so of several
    // anchors with one name the first added is kept.
    AnchorList.SetSorted(true);
    AnchorList.SetDuplicates(dupIgnore);

    ApplySettingsToDocument();
    ImageCache().SetCacheLimit(imageCacheCount_);
}

TQuellon::~TQuellon() {
    // Submissions never delivered go with the queue; the document goes before
    // the child controls it refers to.
    pendingSubmits_.clear();
    Document.reset();
}

// Copies the stored defaults straight into the document, with no font refresh or layout of the
// kind the single setters ask for. The document must already exist.
void TQuellon::ApplySettingsToDocument() {
    // The document gets at most 33 characters of a font name, while the viewer's field keeps the
    // whole string. SetDefFontName and SetDefPreFontName cut at the same length.
    Document->FontName = defFontName_.substr(0, 33);
    Document->PreFontName = defPreFontName_.substr(0, 33);
    Document->FontSize = defFontSize_;
    Document->FontColor = defFontColor_;
    Document->HotSpotColor = defHotSpotColor_;
    Document->VisitedColor = defVisitedLinkColor_;
    Document->HoverColor = defOverLinkColor_;
    Document->Charset = charSet_;
    Document->Background = defBackground_;
    SetColor(defBackground_);
    // Assigns the options to themselves on purpose: the setter is what spreads them over the
    // document's separate flags.
    SethtOptions(htOptions_);
}

// ---- Busy flag -----------------------------------------------------------------

void TQuellon::SetProcessing(bool value) {
    // The event reports changes, so setting the same value twice raises it once. Calls are not
    // counted either: the first false ends the busy state, however many times true was set before.
    if (value == processing_) return;
    processing_ = value;
    // While the component is loading, the flag still changes but the host is not told.
    if (OnProcessing && !InState(csLoading)) OnProcessing(this, value);
}

// ---- Properties ----------------------------------------------------------------

void TQuellon::SetViewImages(bool value) {
    // The setting lives in the document alone; the viewer has no field for it. A change asked for
    // while the viewer is busy is dropped, not kept for later.
    if (value == Document->ShowImages || processing_) return;
    HourGlass hourGlass;
    SetProcessing(true);
    try {
        Document->ShowImages = value;
        if (Document->Count() > 0) {
            Document->GetBackgroundBitmap();
            // Showing or hiding images can change the height of the content, so the position is
            // read before the layout and set again after it.
            const int p = GetPosition();
            DoLayout();
            SetPosition(p);
            Invalidate();
        }
    } catch (...) {
        // Both exits restore the cursor by hand, because SetProcessing raises OnProcessing and its
        // handler should already see the normal cursor. Left to the destructor, the restore would
        // come after the event.
        hourGlass.Restore();
        SetProcessing(false);
        throw;
    }
    hourGlass.Restore();
    SetProcessing(false);
}

void TQuellon::SetDefBackground(TColor value) {
    if (processing_) return;
    defBackground_ = value;
    // Directly: the background-change callback would add the palette flag.
    Document->Background = value;
    SetColor(value);
    Invalidate();
}

void TQuellon::SetBorderStyle(THTMLBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    UpdateBorder();
}

// Relayout is true for names, size and character set, which change how much room text takes, and
// false for colours, which need a repaint and no new line breaks. An empty document is not laid
// out in either case.
void TQuellon::RefreshDocumentFonts(bool relayout) {
    Document->RefreshFonts();
    if (relayout && Document->Count() > 0) Relayout();
    Invalidate();
}

void TQuellon::SetDefFontName(const std::string& value) {
    // Compared without regard to case and against the name the document uses, so setting "arial"
    // over "Arial" costs no layout.
    if (CompareText(value, Document->FontName) == 0) return;
    defFontName_ = value;
    Document->FontName = value.substr(0, 33);
    RefreshDocumentFonts(true);
}

void TQuellon::SetDefPreFontName(const std::string& value) {
    if (CompareText(value, Document->PreFontName) == 0) return;
    defPreFontName_ = value;
    Document->PreFontName = value.substr(0, 33);
    RefreshDocumentFonts(true);
}

void TQuellon::SetDefFontSize(int value) {
    // Sizes below 6 are raised, not refused: 4 is stored as 6.
    defFontSize_ = std::max(value, 6);
    Document->FontSize = defFontSize_;
    RefreshDocumentFonts(true);
}

void TQuellon::SetDefFontColor(TColor value) {
    defFontColor_ = value;
    Document->FontColor = value;
    RefreshDocumentFonts(false);
}

void TQuellon::SetDefHotSpotColor(TColor value) {
    defHotSpotColor_ = value;
    Document->HotSpotColor = value;
    RefreshDocumentFonts(false);
}

void TQuellon::SetDefVisitedLinkColor(TColor value) {
    defVisitedLinkColor_ = value;
    Document->VisitedColor = value;
    RefreshDocumentFonts(false);
}

void TQuellon::SetDefOverLinkColor(TColor value) {
    defOverLinkColor_ = value;
    Document->HoverColor = value;
    RefreshDocumentFonts(false);
}

void TQuellon::SetCharSet(int value) {
    charSet_ = value;
    Document->Charset = value;
    RefreshDocumentFonts(true);
}

void TQuellon::SetImageCacheCount(int value) {
    // Clamped before the comparison, so asking for 50 when the limit is already 20 changes
    // nothing.
    value = std::clamp(value, 0, 20);
    if (value == imageCacheCount_) return;
    imageCacheCount_ = value;
    ImageCache().SetCacheLimit(value);
}

void TQuellon::SetNoSelect(bool value) {
    if (value == noSelect_) return;
    noSelect_ = value;
    if (value) {
        // Equal ends mean that nothing is selected, which is also how PanelMouseUp tells a click
        // from a drag. Allowing selection again needs no repaint, as there is nothing to show yet.
        Document->SelBegin = Document->SelEnd = -1;
        Repaint();
    }
}

void TQuellon::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    scrollBars_ = value;
    // The value is stored but not applied while the component loads.
    if (InState(csLoading)) return;
    // A load or layout that is running lays out again at its end with the
    // new setting; switching the busy flag here would end its busy state.
    if (processing_) return;
    SetProcessing(true);
    try {
        DoLayout();
    } catch (...) {
        SetProcessing(false);
        throw;
    }
    SetProcessing(false);
    Invalidate();
}

namespace {
// Shared by both margin setters. The field is a reference to the viewer's own member, so the new
// value is in force when DoLayout runs. If the layout throws, the new margin stays, while the
// cursor and the busy flag are put back.
void SetMargin(TQuellon& viewer, int& field, int value, bool processing,
               const std::function<void(bool)>& setProcessing) {
    // Values out of range are ignored rather than clamped: 0 and 50 are accepted, while 51 leaves
    // the margin as it was.
    if (value < 0 || value > 50 || value == field || processing) return;
    HourGlass hourGlass;
    setProcessing(true);
    try {
        field = value;
        if (viewer.Document->Count() > 0) {
            const int p = viewer.GetPosition();
            viewer.DoLayout();
            viewer.SetPosition(p);
            viewer.Invalidate();
        }
    } catch (...) {
        hourGlass.Restore();
        setProcessing(false);
        throw;
    }
    hourGlass.Restore();
    setProcessing(false);
}
}  // namespace

void TQuellon::SetMarginHeight(int value) {
    SetMargin(*this, marginHeight_, value, processing_, [this](bool on) { SetProcessing(on); });
}

void TQuellon::SetMarginWidth(int value) {
    SetMargin(*this, marginWidth_, value, processing_, [this](bool on) { SetProcessing(on); });
}

void TQuellon::SetServerRoot(const std::string& value) {
    std::string root = TrimBlanks(value);
    // One trailing separator of either kind goes: "C:\web\" becomes "C:\web", and a lone "/"
    // leaves an empty root. The test for empty comes first because back() needs a character to
    // look at.
    if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
    serverRoot_ = root;
}

void TQuellon::SethtOptions(TQuellonOptions value) {
    htOptions_ = value;
    Document->OverLinksActive = value.Contains(htOverLinksActive);
    Document->LinkStyle =
        value.Contains(htNoLinkUnderline) ? TFontStyles{} : TFontStyles{fsUnderline};
    Document->PrintTableBackground = value.Contains(htPrintTableBackground);
    Document->ShowDummyCaret = value.Contains(htShowDummyCaret);
}

// Clear empties both bases again, so a base set here lasts until then at the longest.
void TQuellon::SetBase(const std::string& base) {
    DocBase = base;
    FallbackBase = base;
}

// ---- Events forwarded to the document ------------------------------------------

void TQuellon::SetOnBitmapRequest(TGetBitmapEvent handler) {
    // The copy into the field must come before the move: the other way round the field would
    // receive an emptied handler. The setters down to SetOnExpandName keep the same order.
    onBitmapRequest_ = handler;
    Document->OnBitmapRequest = std::move(handler);
}

void TQuellon::SetOnImageRequest(TGetImageEvent handler) {
    onImageRequest_ = handler;
    Document->OnImageRequest = std::move(handler);
}

void TQuellon::SetOnScript(TScriptEvent handler) {
    onScript_ = handler;
    Document->OnScript = std::move(handler);
}

void TQuellon::SetOnObjectClick(TObjectClickEvent handler) {
    onObjectClick_ = handler;
    Document->OnObjectClick = std::move(handler);
}

void TQuellon::SetOnPanelCreate(TPanelCreateEvent handler) {
    onPanelCreate_ = handler;
    Document->OnPanelCreate = std::move(handler);
}

void TQuellon::SetOnPanelDestroy(TPanelDestroyEvent handler) {
    onPanelDestroy_ = handler;
    Document->OnPanelDestroy = std::move(handler);
}

void TQuellon::SetOnExpandName(TExpandNameEvent handler) {
    // This is the host's handler. The document's ExpandName, set in the constructor, is a separate
    // callback that leads to the viewer's own method, and it is left alone here.
    onExpandName_ = handler;
    Document->OnExpandName = std::move(handler);
}

// ---- Deferred form submission --------------------------------------------------

void TQuellon::SetOnFormSubmit(TFormSubmitEvent handler) {
    onFormSubmit_ = std::move(handler);
    if (onFormSubmit_) {
        // Unlike the other events, the host's handler is not passed to the document. The document
        // gets the hook, which queues the submission, and the host is called later from the
        // message loop.
        Document->OnFormSubmit = [this](TObject* sender, const std::string& action,
                                        const std::string& target, const std::string& encType,
                                        const std::string& method,
                                        std::unique_ptr<TStringList> results) {
            FormSubmitHook(sender, action, target, encType, method, std::move(results));
        };
    } else {
        Document->OnFormSubmit = nullptr;
        // Nobody will take them: the messages still queued find nothing.
        pendingSubmits_.clear();
    }
}

void TQuellon::FormSubmitHook(TObject*, const std::string& action, const std::string& target,
                              const std::string& encType, const std::string& method,
                              std::unique_ptr<TStringList> results) {
    // Without a handler nothing is queued, and the results are freed with the parameter on return.
    if (!onFormSubmit_) return;
    // Each submission keeps its own entry, so a second click before the
    // first message arrives loses nothing; each message delivers one. The
    // list waits here and passes on to the handler, which then owns it; the
    // viewer neither copies nor frees a delivered list.
    pendingSubmits_.push_back({action, target, encType, method, std::move(results)});
    // One message is posted for each entry, after the entry is in the queue. Two quick submissions
    // give two entries and two messages, delivered oldest first.
    PostMessage(Handle(), WM_DEFERREDSUBMIT, 0, 0);
}

void TQuellon::DeliverSubmission() {
    // Happens when the handler was removed after the message had been posted, since that empties
    // the queue.
    if (pendingSubmits_.empty()) return;
    // The entry leaves the queue before the handler runs, so a handler that submits again or
    // removes itself, which clears the queue, cannot disturb the data it is using.
    PendingSubmit submit = std::move(pendingSubmits_.front());
    pendingSubmits_.pop_front();
    // A copy: the handler may clear or replace the viewer's own.
    TFormSubmitEvent handler = onFormSubmit_;
    // The call comes last, and WndProc touches just the message afterwards, so no member is used
    // once the handler has returned.
    if (handler)
        handler(this, submit.action, submit.target, submit.encType, submit.method,
                std::move(submit.results));
}

void TQuellon::WndProc(TMessage& message) {
    if (message.Msg == WM_DEFERREDSUBMIT) {
        DeliverSubmission();
        message.Result = 0;
        return;
    }
    // PanelMouseMove sets AutoScrolling before it posts this message, which keeps further moves
    // from posting more while the loop runs. WMAutoScroll handles messages itself and may return
    // with the viewer gone, so no member may be used after it.
    if (message.Msg == WM_SCROLLSTEP) {
        message.Result = 0;
        WMAutoScroll();
        return;
    }
    TWinControl::WndProc(message);
}

// ---- Colour and border ---------------------------------------------------------

void TQuellon::BackgroundChange(TSectionList* document) {
    // The flag goes into the panel colour alone; the document's Background keeps the plain value.
    SetColor(document->Background | PaletteRelativeFlag);
}

// Called on focus changes, on a new border style and at the start of each paint of the panel.
void TQuellon::UpdateBorder() {
    const bool focused = Focused() || (DrawPanel != nullptr && DrawPanel->Focused());
    // With htFocused the line comes and goes with the focus, with htSingle it stays, and in the
    // designer it shows whatever the style.
    const bool single =
        (focused && borderStyle_ == htFocused) || borderStyle_ == htSingle || InState(csDesigning);
    EdgePanel->SetBorderStyle(single ? bsSingle : bsNone);
}

void TQuellon::DoEnter() {
    TWinControl::DoEnter();
    UpdateBorder();
}

void TQuellon::DoExit() {
    TWinControl::DoExit();
    UpdateBorder();
}

// ---- History and visited links -------------------------------------------------

void TQuellon::SetHistoryMaxCount(int value) {
    if (value < 0 || value == historyMaxCount_) return;
    // A lower limit empties the history instead of trimming it: going from 10 to 5 with three
    // entries leaves none. A higher limit keeps the entries.
    if (value < historyMaxCount_) ClearHistory();
    historyMaxCount_ = value;
}

void TQuellon::ClearHistory() {
    const bool hadEntries = HistoryFiles.Count() > 0;
    // The three lists run in parallel: one index describes one page in all of them, with the
    // newest at 0 and HistoryCursor at the current one. Any insertion or deletion must be made in
    // all three.
    HistoryFiles.Clear();
    HistoryTitles.Clear();
    HistoryPositions.Clear();
    HistoryCursor = 0;
    if (hadEntries && OnHistoryChange) OnHistoryChange(this);
}

// To be called once the new page or position is in effect: the old state comes in through the
// parameters, and the new one is read from the viewer. FollowLink therefore saves the position
// before it jumps.
void TQuellon::PushHistoryEntry(const std::string& oldFile, const std::string& oldTitle,
                                int oldPosition, ThtmlFileType oldType) {
    if (historyMaxCount_ < 1 || LoadedFile.empty()) return;
    // The same file, type and position means the viewer has not moved, so no entry is made.
    if (oldFile == LoadedFile && oldType == LoadedFileType && oldPosition == GetPosition()) return;
    if (HistoryFiles.Count() > 0 && !oldFile.empty()) {
        // The entry being left is updated first, so that going back returns to where the reader
        // was when leaving, not to where the page was first shown.
        HistoryFiles.Put(HistoryCursor, oldFile);
        HistoryTitles.Put(HistoryCursor, oldTitle);
        auto* current = static_cast<PositionObj*>(HistoryPositions.Items(HistoryCursor));
        current->Pos = oldPosition;
        current->FileType = oldType;
        // Drops the entries newer than the current one. With A, B, C, D and the cursor at 2, index
        // 0 is deleted twice, leaving C, D; the insertion below then gives new, C, D.
        for (int i = 0; i < HistoryCursor; ++i) {
            HistoryFiles.Delete(0);
            HistoryTitles.Delete(0);
            HistoryPositions.Delete(0);
        }
    }
    HistoryCursor = 0;
    auto entry = std::make_unique<PositionObj>();
    entry->Pos = GetPosition();
    entry->FileType = LoadedFileType;
    HistoryFiles.Insert(0, LoadedFile);
    HistoryTitles.Insert(0, DocTitle);
    HistoryPositions.Insert(0, std::move(entry));
    // Each call adds one entry, so removing one is enough: with a limit of 3 and four entries,
    // index 3, the oldest, goes.
    if (HistoryFiles.Count() > historyMaxCount_) {
        HistoryFiles.Delete(historyMaxCount_);
        HistoryTitles.Delete(historyMaxCount_);
        HistoryPositions.Delete(historyMaxCount_);
    }
    if (OnHistoryChange) OnHistoryChange(this);
}

void TQuellon::SetVisitedMaxCount(int value) {
    value = std::max(value, 0);
    if (value == visitedMaxCount_) return;
    visitedMaxCount_ = value;
    if (value > 0) {
        while (VisitedList.Count() > value) VisitedList.Delete(VisitedList.Count() - 1);
        return;
    }
    VisitedList.Clear();
    ClearVisitedMarks();
}

void TQuellon::ClearVisitedMarks() {
    if (TList* links = Document->LinkList.get()) {
        for (int i = 0; i < links->Count(); ++i)
            static_cast<TFontObj*>(links->Items(i))->SetVisited(false);
    }
    Invalidate();
}

void TQuellon::AddVisited(const std::string& url) {
    if (OwnerFrame != nullptr || visitedMaxCount_ == 0) return;
    int found = -1;
    for (int i = 0; i < VisitedList.Count() && found < 0; ++i)
        if (CompareText(VisitedList.Strings(i), url) == 0) found = i;
    if (found == 0) return;
    if (found > 0) {
        VisitedList.Delete(found);
    } else if (TList* links = Document->LinkList.get()) {
        // Newly visited: the document's links to it take the visited colour.
        for (int i = 0; i < links->Count(); ++i) {
            auto* run = static_cast<TFontObj*>(links->Items(i));
            const std::string& link = run->GetUrl();
            if (link.empty()) continue;
            if (CompareText(LinkFullName(link), url) == 0) run->SetVisited(true);
        }
        Invalidate();
    }
    VisitedList.Insert(0, url);
    while (VisitedList.Count() > visitedMaxCount_) VisitedList.Delete(VisitedList.Count() - 1);
}

// ---- Clear ---------------------------------------------------------------------

void TQuellon::Clear() {
    // Ignored while the viewer is busy. The history and the visited list are left as they are.
    if (processing_) return;
    Document->Clear();
    // Puts the viewer's own fonts and colours back into the document in place of whatever it was
    // using.
    Document->SetFonts(defFontName_, defPreFontName_, defFontSize_, defFontColor_, defHotSpotColor_,
                       defVisitedLinkColor_, defOverLinkColor_, defBackground_,
                       htOptions_.Contains(htOverLinksActive));
    AnchorList.Clear();
    DocBase.clear();
    FallbackBase.clear();
    DocBaseTarget.clear();
    DocTitle.clear();
    DocHeight = 0;
    // The position goes with the range: an empty viewer shows its top.
    VertBar->SetParams32(0, VertBar->Page32, 0, 0);
    Document->SetYOffset(0);
    VertBar->SetVisible(false);
    // With the horizontal bar hidden too, the vertical one takes the full height of the paint
    // panel.
    VertBar->SetHeight(DrawPanel->Height());
    HorzBar->SetVisible(false);
    CaretIndex = 0;
    // A negative anchor makes ExtendSelection return at once, so a drag still under way cannot
    // select in the emptied document.
    SelAnchor = -1;
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
    Invalidate();
}
