#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "viewer/quellon.h"

class TQuellon;

// Raised by CopyToClipboard for a selection the clipboard buffer cannot take.
class EBufferTooSmall : public Exception {
  public:
    using Exception::Exception;
};

using THotSpotTargetClickEvent = std::function<void(TObject* sender, const std::string& target,
                                                    const std::string& url, bool& handled)>;
using THotSpotTargetEvent =
    std::function<void(TObject* sender, const std::string& target, const std::string& url)>;
using TWindowRequestEvent =
    std::function<void(TObject* sender, const std::string& target, const std::string& url)>;
// The image and right-click events the browser hands through are the
// viewer's own (viewer/quellon.h).
using TPagePrinted = std::function<void(TObject* sender, TCanvas* canvas, int numPage, int w, int h,
                                        bool& stopPrinting)>;

// The base of the frame browser: every viewer-wide setting held once and
// pushed to all viewers of the current page, the busy state of the browser
// and its viewers combined, and the commands that act on the active viewer.
// The browser (TCorvessa) gives it the viewers.
class TptBase : public TPellatineBase {
  public:
    explicit TptBase(TComponent* owner) : TPellatineBase(owner) {}

    // The viewers of the current page, the one the commands act on, and the
    // browser's history.
    virtual int GetViewerCount() = 0;
    virtual TQuellon* GetViewers(int index) = 0;
    virtual TQuellon* GetActiveViewer() = 0;
    virtual void ClearHistory() = 0;

    void SetFocus() override;

    // ---- Busy state ------------------------------------------------------------
    bool GetProcessing() const { return BrowserBusy || ViewersBusy; }
    // Stores both flags; a change of the combined state is reported through
    // OnProcessing.
    void SetProcessing(bool browserBusy, bool viewersBusy);
    // Every viewer's OnProcessing.
    void ViewerProcessing(TObject* sender, bool processingOn);
    // A viewer that goes away leaves the busy list (and may end the busy state).
    void ViewerGone(TQuellon* viewer);

    // ---- Commands on the active viewer -------------------------------------------
    // False: the viewer was busy and did nothing; an error in the viewer
    // counts as done.
    bool InsertImage(TQuellon* viewer, const std::string& src, TMemoryStream* stream);
    void Print(int fromPage, int toPage);
    void CopyToClipboard();
    void SelectAll();
    bool Find(const std::string& s, bool matchCase);
    int SelLength();
    void SetSelLength(int value);
    int SelStart();
    void SetSelStart(int value);

    // ---- Settings forwarded to every viewer ---------------------------------------
    bool ViewImages() const { return viewImages_; }
    void SetViewImages(bool value);
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int value);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool value);
    double PrintMarginLeft() const { return printMarginLeft_; }
    void SetPrintMarginLeft(double value);
    double PrintMarginRight() const { return printMarginRight_; }
    void SetPrintMarginRight(double value);
    double PrintMarginTop() const { return printMarginTop_; }
    void SetPrintMarginTop(double value);
    double PrintMarginBottom() const { return printMarginBottom_; }
    void SetPrintMarginBottom(double value);
    TColor DefBackground() const { return defBackground_; }
    void SetDefBackground(TColor value);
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
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int value);
    // The viewers' cursor. It hides the control's own, which stays as it is:
    // the browser itself always shows the default shape.
    TCursor Cursor() const { return viewerCursor_; }
    void SetCursor(TCursor value);
    int CharSet() const { return charSet_; }
    void SetCharSet(int value);

    // ---- Events set on every viewer ---------------------------------------------------
    const TScriptEvent& OnScript() const { return onScript_; }
    void SetOnScript(TScriptEvent handler);
    const TImageClickEvent& OnImageClick() const { return onImageClick_; }
    void SetOnImageClick(TImageClickEvent handler);
    const TImageOverEvent& OnImageOver() const { return onImageOver_; }
    void SetOnImageOver(TImageOverEvent handler);
    const TObjectClickEvent& OnObjectClick() const { return onObjectClick_; }
    void SetOnObjectClick(TObjectClickEvent handler);
    const TRightClickEvent& OnRightClick() const { return onRightClick_; }
    // Also given to the viewers of the page shown.
    void SetOnRightClick(TRightClickEvent handler);
    const TMouseEvent& OnMouseDouble() const { return onMouseDouble_; }
    void SetOnMouseDouble(TMouseEvent handler);
    const TPagePrinted& OnPrintHeader() const { return onPrintHeader_; }
    void SetOnPrintHeader(TPagePrinted handler);
    const TPagePrinted& OnPrintFooter() const { return onPrintFooter_; }
    void SetOnPrintFooter(TPagePrinted handler);
    const TMetaType& OnMeta() const { return onMeta_; }
    void SetOnMeta(TMetaType handler);
    const TPanelCreateEvent& OnPanelCreate() const { return onPanelCreate_; }
    void SetOnPanelCreate(TPanelCreateEvent handler);
    const TPanelDestroyEvent& OnPanelDestroy() const { return onPanelDestroy_; }
    void SetOnPanelDestroy(TPanelDestroyEvent handler);

    // ---- Events the browser keeps for itself -----------------------------------------
    THotSpotTargetEvent OnHotSpotTargetCovered;
    THotSpotTargetClickEvent OnHotSpotTargetClick;
    TNotifyEvent OnHistoryChange;
    TWindowRequestEvent OnBlankWindowRequest;
    TIncludeType OnInclude;
    TSoundType OnSoundRequest;
    TProcessingEvent OnProcessing;

    // ---- State kept by the browser ----------------------------------------------------
    std::vector<TQuellon*> BusyViewers;  // borrowed: the viewers belong to their frames
    bool BrowserBusy = false;
    bool ViewersBusy = false;
    TStringList Visited;  // newest first
    std::string LinkURL, LinkTarget;
    TGetBitmapEvent OnBitmapRequest;
    std::string ServerRoot;
    TStringList PageHistory, PageTitles;

  protected:
    // The viewers of the current page, for the setters.
    template <typename F>
    void ForEachViewer(F f) {
        const int count = GetViewerCount();
        for (int i = 0; i < count; ++i)
            if (TQuellon* v = GetViewers(i)) f(v);
    }

    bool viewImages_ = true;
    int imageCacheCount_ = 5;
    bool noSelect_ = false;
    double printMarginLeft_ = 2.0, printMarginRight_ = 2.0, printMarginTop_ = 2.0,
           printMarginBottom_ = 2.0;
    TColor defBackground_ = clBtnFace;
    std::string defFontName_ = "Times New Roman";
    std::string defPreFontName_ = "Courier New";
    int defFontSize_ = 12;
    TColor defFontColor_ = clBtnText;
    TColor defHotSpotColor_ = 0xFF0000;
    TColor defVisitedLinkColor_ = 0x800080;
    TColor defOverLinkColor_ = 0xFF0000;
    int visitedMaxCount_ = 50;
    int historyMaxCount_ = 0;
    TCursor viewerCursor_ = 2;
    int charSet_ = 1;

    TScriptEvent onScript_;
    TImageClickEvent onImageClick_;
    TImageOverEvent onImageOver_;
    TObjectClickEvent onObjectClick_;
    TRightClickEvent onRightClick_;
    TMouseEvent onMouseDouble_;
    TPagePrinted onPrintHeader_, onPrintFooter_;
    TMetaType onMeta_;
    TPanelCreateEvent onPanelCreate_;
    TPanelDestroyEvent onPanelDestroy_;
};
