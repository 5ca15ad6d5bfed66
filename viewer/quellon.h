#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/parse/free_list.h"
#include "engine/parse/tokenizer.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/set.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/scroll_bar.h"

class TBitmap;
class TMetaFilePrinter;
class TImageObj;
class TQuellon;
class TUrlTarget;

// The viewer control: one document (HTML, plain text shown as preformatted
// lines, or a single image), laid out at the control's width, scrolled by bars,
// keys and wheel, painted double-buffered.

// The kind of a loaded document, also the content kind of a fetched stream.
enum ThtmlFileType : uint8_t { HTMLtype = 0, TEXTtype = 1, ImgType = 2 };

enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum htOptionEnum {
    htOverLinksActive,
    htNoLinkUnderline,
    htPrintTableBackground,
    htShowDummyCaret
};
using TQuellonOptions = TSet<htOptionEnum>;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The viewer posts this to itself for each form submission, so the host's
// handler runs after the click that submitted has been handled.
constexpr UINT WM_DEFERREDSUBMIT = WM_USER + 100;
constexpr UINT WM_SCROLLSTEP = WM_USER + 102;

// One history entry's reading position and kind.
class PositionObj : public TObject {
  public:
    int Pos = 0;
    ThtmlFileType FileType = HTMLtype;
};

using THotSpotEvent = std::function<void(TObject* sender, const std::string& src)>;
using THotSpotClickEvent =
    std::function<void(TObject* sender, const std::string& src, bool& handled)>;
using TProcessingEvent = std::function<void(TObject* sender, bool processingOn)>;
using TMetaRefreshType = std::function<void(TObject* sender, int delay, const std::string& url)>;
// A page's header or footer: canvas in screen units, (0, 0) the band's top
// left, w and h its size.
using TPagePrinted = std::function<void(TObject* sender, TCanvas* canvas, int numPage, int w, int h,
                                        bool& stopPrinting)>;
// Page 0: the layout is about to start; then each page as it is done.
using TPageEvent = std::function<void(TObject* sender, int numPage, bool& stopPrinting)>;

// What lay under the mouse at a right-button release: made for one
// OnRightClick and freed right after it.
class TRightClickParameters : public TObject {
  public:
    std::string LinkURL;
    std::string LinkTarget;
    TImageObj* ClickedImage = nullptr;
    int ClickedImageX = 0;
    int ClickedImageY = 0;
    std::string ClickedWord;
};

using TImageClickEvent = std::function<void(TObject* sender, TObject* obj, TMouseButton button,
                                            TShiftState shift, int x, int y)>;
using TImageOverEvent =
    std::function<void(TObject* sender, TObject* obj, TShiftState shift, int x, int y)>;
using TRightClickEvent = std::function<void(TObject* sender, TRightClickParameters* parameters)>;

// The panel the document is painted on. Each exposed rectangle is drawn into
// the window system's off-screen buffer (background first, then the document
// through PaintHook), which reaches the screen in one step.
class TPaintPanel : public TCustomPanel {
  public:
    TPaintPanel(TComponent* owner, TQuellon* viewer);
    ~TPaintPanel() override;

    // Fills the panel canvas's clip rectangle of canvas with the background
    // colour, or tiles the document's background image anchored to the
    // document so that it scrolls with it.
    void DrawBackground(TCanvas& canvas, bool erase);

    TQuellon* OwnerViewer;
    std::function<void()> PaintHook;
    // The canvas on the off-screen buffer; set only while Paint runs.
    TCanvas* OffscreenCanvas = nullptr;
    // Set by a width change: the next paint fills the background first.
    bool EraseOnce = false;
    // Counted for tests: paints that reached the document.
    int PaintCount = 0;

  protected:
    void Paint() override;
    void MouseDoubleClick(TMouseButton button, TShiftState shift, int x, int y) override;
};

// The vertical bar keeps the values last sent to the window beside the bar's
// own, and turns every user scroll into a move of the viewer's document.
class T32ScrollBar : public TScrollBar {
  public:
    explicit T32ScrollBar(TComponent* owner) : TScrollBar(owner) {}

    // Nothing happens when all four equal the values held.
    void SetParams32(int position, int page, int min, int max);
    void SetPosition32(int position) { SetParams32(position, Page32, Min32, Max32); }
    void SetMax32(int max) { SetParams32(Position32, Page32, Min32, max); }

    int Position32 = 0;
    int Min32 = 0;
    int Max32 = 0;
    int Page32 = 0;
    // Counted for tests: the calls that reached the window's bar.
    int WindowUpdates = 0;
    TQuellon* Viewer = nullptr;

  protected:
    void Scroll(TScrollCode code, int& scrollPos) override;
};

// Calls a copy of a handler, so that a handler that frees its owner (and
// with it the handler) finishes on a copy of its own.
template <typename Handler, typename... Args>
void RaiseEvent(const Handler& handler, Args&&... args) {
    if (!handler) return;
    Handler copy = handler;
    copy(std::forward<Args>(args)...);
}

class TQuellon : public TWinControl {
  public:
    explicit TQuellon(TComponent* owner);
    ~TQuellon() override;

    // ---- Published properties ------------------------------------------------
    bool ViewImages() const { return Document->ShowImages; }
    void SetViewImages(bool value);
    TColor DefBackground() const { return defBackground_; }
    void SetDefBackground(TColor value);
    THTMLBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(THTMLBorderStyle value);
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int value);
    const std::string& DefFontName() const { return defFontName_; }
    void SetDefFontName(const std::string& value);
    const std::string& DefPreFontName() const { return defPreFontName_; }
    void SetDefPreFontName(const std::string& value);
    int DefFontSize() const { return defFontSize_; }
    void SetDefFontSize(int value);
    TColor DefFontColor() const { return defFontColor_; }
    void SetDefFontColor(TColor value);
    TColor DefHotSpotColor() const { return defHotSpotColor_; }
    void SetDefHotSpotColor(TColor value);
    TColor DefVisitedLinkColor() const { return defVisitedLinkColor_; }
    void SetDefVisitedLinkColor(TColor value);
    TColor DefOverLinkColor() const { return defOverLinkColor_; }
    void SetDefOverLinkColor(TColor value);
    int VisitedMaxCount() const { return visitedMaxCount_; }
    void SetVisitedMaxCount(int value);
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int value);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    int CharSet() const { return charSet_; }
    void SetCharSet(int value);
    int MarginHeight() const { return marginHeight_; }
    void SetMarginHeight(int value);
    int MarginWidth() const { return marginWidth_; }
    void SetMarginWidth(int value);
    const std::string& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const std::string& value);
    TQuellonOptions htOptions() const { return htOptions_; }
    void SethtOptions(TQuellonOptions value);
    double PrintMarginLeft = 2.0;
    double PrintMarginRight = 2.0;
    double PrintMarginTop = 2.0;
    double PrintMarginBottom = 2.0;
    TPagePrinted OnPrintHeader;
    TPagePrinted OnPrintFooter;
    // Valid for one print or preview run only: each run clears it at its end.
    TPageEvent OnPageProgress;
    // The page being done during a run; the last page handled afterwards.
    int PrintPageNumber = 0;

    // ---- Printing (print_pages.cpp) ---------------------------------------------
    // Pages fromPage..toPage (from 1) to the printer chosen in Printer().
    void Print(int fromPage, int toPage);
    // Every page into the recorder; answers the pages recorded.
    int PrintPreview(TMetaFilePrinter& recorder);

    // ---- Events ----------------------------------------------------------------
    // These six are the document's too: the setters copy them into it.
    const TGetBitmapEvent& OnBitmapRequest() const { return onBitmapRequest_; }
    void SetOnBitmapRequest(TGetBitmapEvent handler);
    const TGetImageEvent& OnImageRequest() const { return onImageRequest_; }
    void SetOnImageRequest(TGetImageEvent handler);
    const TScriptEvent& OnScript() const { return onScript_; }
    void SetOnScript(TScriptEvent handler);
    const TObjectClickEvent& OnObjectClick() const { return onObjectClick_; }
    void SetOnObjectClick(TObjectClickEvent handler);
    const TPanelCreateEvent& OnPanelCreate() const { return onPanelCreate_; }
    void SetOnPanelCreate(TPanelCreateEvent handler);
    const TPanelDestroyEvent& OnPanelDestroy() const { return onPanelDestroy_; }
    void SetOnPanelDestroy(TPanelDestroyEvent handler);
    void SetOnExpandName(TExpandNameEvent handler);
    // While a handler is set, the document's forms submit through the
    // viewer, deferred until the click has been handled; clearing it drops
    // the submissions still waiting. The handler receives each results list
    // as its own.
    const TFormSubmitEvent& OnFormSubmit() const { return onFormSubmit_; }
    void SetOnFormSubmit(TFormSubmitEvent handler);

    THotSpotEvent OnHotSpotCovered;
    THotSpotClickEvent OnHotSpotClick;
    TNotifyEvent OnHistoryChange;
    TProcessingEvent OnProcessing;
    TIncludeType OnInclude;
    TSoundType OnSoundRequest;
    TMetaType OnMeta;
    TMetaRefreshType OnMetaRefresh;
    TMouseEvent OnMouseDouble;
    TImageClickEvent OnImageClick;
    TImageOverEvent OnImageOver;
    TRightClickEvent OnRightClick;

    // ---- Loading -----------------------------------------------------------------
    // A name may end in "#" and an anchor name. Both record a history entry
    // when the file or its kind changed.
    void LoadHTMLFile(const std::string& name);
    void LoadPictureFile(const std::string& name);
    void LoadFileOfType(const std::string& name, ThtmlFileType fileType);
    void LoadHTMLFromBuffer(const char* buffer, int length);
    void LoadFromStream(const std::string& url, TStream* stream, ThtmlFileType fileType);
    // Late image data for the document; false (and nothing done) while busy.
    bool InsertImage(const std::string& name, TMemoryStream* stream);

    // ---- Document and position ---------------------------------------------------
    const std::string& GetTitle() const { return DocTitle; }
    const std::string& GetBase() const { return DocBase; }
    const std::string& GetBaseTarget() const { return DocBaseTarget; }
    const std::string& GetCurrentFile() const { return LoadedFile; }
    void SetBase(const std::string& base);
    const std::string& GetLinkURL() const { return CurrentLinkURL; }
    const std::string& GetLinkTarget() const { return CurrentLinkTarget; }
    TList* GetFormControlList() const { return Document->FormControls.get(); }
    TList* GetLinkList() const { return Document->LinkList.get(); }
    // Every link of the document drawn as not visited again; the viewer repaints.
    void ClearVisitedMarks();

    // (index of the top block << 16) | pixel offset into it.
    int GetPosition() const;
    void SetPosition(int position);
    int GetScrollPos() const { return VertBar->Position32; }
    void SetScrollPos(int y);
    void ScrollTo(int y);
    bool ScrollToAnchor(const std::string& name);
    void ClearHistory();
    // Empties the viewer; nothing while busy.
    virtual void Clear();
    // Offers CurrentLinkURL to OnHotSpotClick; true when the host took it.
    virtual bool DoHotSpotClick();
    // Follows CurrentLinkURL inside this viewer: an anchor, an HTML file or
    // a picture. The host's OnHotSpotClick may free the viewer; nothing of it
    // is touched afterwards then.
    virtual void FollowLink();

    // ---- Mouse -------------------------------------------------------------------
    // The paint panel's mouse events, in panel coordinates.
    virtual void PanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                int y);
    virtual void PanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
    virtual void PanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y);
    // A left double click on the panel: selects the word under the mouse.
    void DoubleClick(TShiftState shift, int x, int y);
    // The link or form control under a panel point; a link comes as a new
    // object the caller owns.
    bool GetURLAtPoint(int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                       TFormControlObj*& formControl);
    // The word under a panel point; after and before are the cursor indexes
    // just past its end and just before its start.
    bool WordUnderMouse(int x, int y, std::string& word, int& after, int& before);
    void ExtendSelection(int x, int y);
    // The loop behind WM_SCROLLSTEP: scrolls while a drag selection is
    // outside the panel or pan mode is away from its anchor.
    void WMAutoScroll();

    // ---- Find and selection ------------------------------------------------------
    // The next occurrence at or after the caret becomes the selection.
    bool Find(const std::string& toFind, bool matchCase);
    void SelectAll();
    void CopyToClipboard();
    int GetSelStart() const { return Document->SelBegin; }
    void SetSelStart(int index);
    // Negative when the selection lies before the caret.
    int GetSelLength() const;
    void SetSelLength(int length);
    void SetCaretPos(int index);
    // The document's callback when one of its form controls gets the focus.
    void ScrollControlIntoView(TObject* obj);
    // A link's or image's name as a full file name: relative names against
    // the document's base or the loaded file's folder.
    virtual void ExpandName(const std::string& name, std::string& result);

    void DoLayout();
    void Relayout();
    void UpdateScrollBars();

    bool Processing() const { return processing_; }
    void SetProcessing(bool value);

    // The document model; the viewer owns it.
    std::unique_ptr<TSectionList> Document;
    TStringList AnchorList;
    TStringList HistoryFiles;
    TStringList HistoryTitles;
    TFreeList HistoryPositions;
    int HistoryCursor = 0;
    TStringList VisitedList;

    TPanel* EdgePanel = nullptr;
    TPaintPanel* DrawPanel = nullptr;
    T32ScrollBar* VertBar = nullptr;
    TScrollBar* HorzBar = nullptr;

    std::string DocTitle, DocBase, FallbackBase, DocBaseTarget;
    std::string LoadedFile;
    ThtmlFileType LoadedFileType = HTMLtype;
    std::string CurrentLinkURL, CurrentLinkTarget;
    int MetaRefreshDelay = 0;
    std::string MetaRefreshURL;
    int DocWidth = 0;
    int DocHeight = 0;
    int BarWidth = 0;
    int LastLayoutWidth = 0;
    int CaretIndex = 0;
    int SelAnchor = -1;
    bool PanMode = false;
    int PanAnchorY = 0;
    bool AutoScrolling = false;
    bool LeftPressed = false;
    bool DragSelecting = false;
    bool LinkFollowed = false;
    bool PaintSuppressed = false;
    TStream* ImageStream = nullptr;
    TObject* OwnerFrame = nullptr;
    // Counted for tests: layouts run.
    int LayoutCount = 0;

    // Draws the document into the paint panel's off-screen canvas.
    virtual void PaintDocument();
    // The document's form controls are hidden first; each shows again as it
    // is drawn.
    void Repaint() override;
    // Submissions made and not yet delivered.
    int PendingSubmissions() const { return static_cast<int>(pendingSubmits_.size()); }
    // The document's forms call it; the viewer owns results from then on.
    void FormSubmitHook(TObject* sender, const std::string& action, const std::string& target,
                        const std::string& encType, const std::string& method,
                        std::unique_ptr<TStringList> results);
    // The document's background colour becomes the viewer's.
    void BackgroundChange(TSectionList* document);
    void UpdateBorder();
    void HScrollChange(TObject* sender, TScrollCode code, int& scrollPos);
    void MouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos,
                    bool& handled);

    void WndProc(TMessage& message) override;
    // What the vertical bar's scroll codes do, for tests without a pointer.
    void VerticalBarScrollForTest(TScrollCode code, int& scrollPos) {
        VerticalBarScroll(code, scrollPos);
    }

  protected:
    void Resize() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void PaintWindow(HDC dc) override;
    void DoEnter() override;
    void DoExit() override;

  private:
    friend class T32ScrollBar;
    friend class TPaintPanel;
    struct PendingSubmit {
        std::string action, target, encType, method;
        std::unique_ptr<TStringList> results;
    };

    void ApplySettingsToDocument();
    void RefreshDocumentFonts(bool relayout);
    void CommonReset();
    void FinishLoad();
    void HandleMeta(TObject* sender, const std::string& httpEq, const std::string& name,
                    const std::string& content);
    void ReportMetaRefresh();
    // The META handler every document parse of the viewer installs.
    TMetaType MetaHandler();
    // A picture is shown as a document holding just that picture.
    void ParseImageDocument(const std::string& text);
    void CheckVisitedLinks();
    // A link's full name as the visited list holds it: the loaded file and the
    // link for a jump inside the document, else the link's expanded name.
    std::string LinkFullName(const std::string& link);
    void PushHistoryEntry(const std::string& oldFile, const std::string& oldTitle, int oldPosition,
                          ThtmlFileType oldType);
    void AddVisited(const std::string& url);
    void LoadWithHistory(const std::string& name, ThtmlFileType fileType);
    void DeliverSubmission();
    int MaxScroll() const;
    void VerticalBarScroll(TScrollCode code, int& scrollPos);

    bool processing_ = false;
    TColor defBackground_ = clBtnFace;
    THTMLBorderStyle borderStyle_ = htFocused;
    int historyMaxCount_ = 0;
    std::string defFontName_ = "Times New Roman";
    std::string defPreFontName_ = "Courier New";
    int defFontSize_ = 12;
    TColor defFontColor_ = clBtnText;
    TColor defHotSpotColor_ = 0xFF0000;
    TColor defVisitedLinkColor_ = 0x800080;
    TColor defOverLinkColor_ = 0xFF0000;
    int visitedMaxCount_ = 50;
    int imageCacheCount_ = 5;
    bool noSelect_ = false;
    TScrollStyle scrollBars_ = ssBoth;
    int charSet_ = 1;
    int marginHeight_ = 5;
    int marginWidth_ = 10;
    std::string serverRoot_;
    TQuellonOptions htOptions_;

    TGetBitmapEvent onBitmapRequest_;
    TGetImageEvent onImageRequest_;
    TScriptEvent onScript_;
    TObjectClickEvent onObjectClick_;
    TPanelCreateEvent onPanelCreate_;
    TPanelDestroyEvent onPanelDestroy_;
    TExpandNameEvent onExpandName_;
    TFormSubmitEvent onFormSubmit_;

    std::deque<PendingSubmit> pendingSubmits_;
    // Lives as long as the viewer: code that runs host handlers holds a weak
    // copy and stops touching the viewer once it has gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  public:
    // Answers whether the viewer still exists, for a caller that ran a handler.
    std::weak_ptr<char> AliveToken() const { return alive_; }
    // Whether a handler just run let the viewer go: freed, or its freeing
    // deferred until the event that runs ends.
    static bool Gone(const std::weak_ptr<char>& alive, const TQuellon* viewer) {
        return alive.expired() || viewer->InState(csDestroying);
    }
};
