#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/frame_tree.h"
#include "frames/frame_viewer_base.h"
#include "platform/runtime/set.h"

// The host's answer to a document request: the stream stays the host's.
using TGetPostRequestEvent = std::function<void(
    TObject* sender, bool isGet, const std::string& url, const std::string& query, bool reload,
    std::string& newURL, ThtmlFileType& docType, TMemoryStream*& stream)>;

enum ptOptionEnum {
    ptMetaRefresh,
    ptNoBorder,
    ptOverLinksActive,
    ptNoLinkUnderline,
    ptPrintTableBackground
};
using TPellatineOptions = TSet<ptOptionEnum>;

// The frame browser: shows one page at a time as a tree of framesets and
// frames. It fetches nothing itself: every document, of the page and of each
// frame, comes from the host through OnGetPostRequest.
class TCorvessa : public TptBase {
  public:
    explicit TCorvessa(TComponent* owner);
    ~TCorvessa() override;

    // The host's entry point; ignored while the browser or a viewer is busy.
    void LoadURL(const std::string& url);
    // Loads a page. Started from inside another load (a handler that pumps
    // messages, a refresh), it is queued and runs once that load is over.
    void LoadURLInternal(const std::string& url, const std::string& query, bool isGet, bool reload);
    // Every frame of the current page requests its document again and
    // returns to its reading position.
    void Reload();

    // The frameset reader's callbacks; frameSet is always a TcvSubFrameSet.
    TObject* InsertFrame(TObject* frameSet, const TAttributeList& attributes,
                         const std::string& fileName) override;
    TObject* OpenSubFrameSet(TObject* frameSet) override;
    void ApplyFrameSetAttributes(TObject* frameSet, const TAttributeList& attributes) override;
    void CloseFrameSet(TObject* frameSet) override;

    int GetViewerCount() override;
    TQuellon* GetViewers(int index) override;
    TQuellon* GetActiveViewer() override;
    void ClearHistory() override;

    const std::string& GetTitle() const { return CurrentSet->PageTitle; }
    const std::string& GetCurrentFile() const { return CurrentSet->PageURL; }
    bool FwdButtonEnabled() { return GetFwdButtonEnabled(); }
    bool BackButtonEnabled() { return GetBackButtonEnabled(); }
    bool GetFwdButtonEnabled();
    bool GetBackButtonEnabled();

    TPellatineOptions ptOptions() const { return ptOptions_; }
    void SetptOptions(TPellatineOptions value);
    const TGetImageEvent& OnImageRequest() const { return onImageRequest_; }
    void SetOnImageRequest(TGetImageEvent handler);
    TGetPostRequestEvent OnGetPostRequest;
    TNotifyEvent OnViewerClear;

    void Repaint() override;

    // ---- Links and forms of the viewers -------------------------------------------------
    // Every viewer's OnHotSpotClick: the click is resolved against the frame
    // of the viewer that reports it and loaded where its target says. Handled
    // comes back True unless the host took the click itself.
    void HotSpotClick(TObject* sender, const std::string& src, bool& handled);
    // Every viewer's OnHotSpotCovered: handed to the host unresolved.
    void HotSpotCovered(TObject* sender, const std::string& src);
    // Every viewer's OnFormSubmit: the fields become a URL-encoded query,
    // sent by GET or POST to the form's target.
    void FormSubmit(TObject* sender, const std::string& action, const std::string& target,
                    const std::string& encType, const std::string& method,
                    std::unique_ptr<TStringList> results);
    // The target of viewer's link: the link's TARGET, else its document's
    // BASE TARGET, else that of the set holding its frame.
    std::string GetEffectiveTarget(TQuellon* viewer);
    // The base URL of the frame that holds viewer; empty when there is none.
    std::string GetViewerBase(TQuellon* viewer);

    // ---- History ----------------------------------------------------------------------
    // Back undoes the latest frame navigation of the page, else steps the top
    // history; Forward redoes the earliest undone one.
    void GoBack();
    void GoFwd();
    // Shows top history entry index; nothing while busy.
    void SetHistoryIndex(int index);
    // Visited URLs, newest first, at most VisitedMaxCount.
    void AddVisited(const std::string& url);
    // The top history's records of page changes.
    void PushHistoryNewDocument(TcvFrameSet* oldSet, int position);
    void PushHistorySameDocument(int position);
    void PushHistoryChangedPage(const std::string& oldSource, const std::string& oldTitle,
                                int oldPosition);
    // Frees set unless a top history entry or the page shown still keeps it.
    void FreeUnusedFrameSet(TcvFrameSet* set);
    // Marks the links of the page's viewers whose URLs were visited.
    void CheckVisitedLinks();

    // ---- Loads that must wait ------------------------------------------------------------
    // A frame load asked for where loading at once could pull away what is
    // on the call stack (a timer tick, a load running): it runs once the
    // browser's messages are handled and no load runs.
    void QueueFrameLoad(TcvFrame* frame, const std::string& url, const std::string& dest,
                        const std::string& query, bool addToHistory, bool isGet, bool force);
    // A page load asked for from a timer tick: always queued, never run inside
    // the tick.
    void QueuePageLoad(const std::string& url, const std::string& query, bool isGet, bool reload);
    // A frame that goes takes its queued loads with it.
    void ForgetFrame(TcvFrame* frame);
    // Raises OnViewerClear for viewer, once per viewer and page change.
    void NotifyViewerClear(TQuellon* viewer);

    // True while a page or frame load runs somewhere on the call stack.
    bool InLoad() const { return loadNesting_ > 0; }
    // Frees component once no load is running: until then it is only hidden
    // and taken out of the control tree, since it may be on the call stack.
    void DisposeLater(TComponent* component);

    // A viewer of a page that went, emptied, for the next frame that needs
    // one (made anew when there is none); owner becomes its owner.
    TQuellon* TakeSpareViewer(TComponent* owner);

    // Marks a load on the call stack for as long as it lives.
    class LoadScope {
      public:
        explicit LoadScope(TCorvessa* browser);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

      private:
        TCorvessa* browser_;
    };

    // Marks the browser busy, and says so, for as long as it lives.
    class BusyScope {
      public:
        explicit BusyScope(TCorvessa* browser);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        TCorvessa* browser_;
    };

    TcvFrameSet* CurrentSet = nullptr;  // owned as a component
    std::vector<int> PagePositions;     // parallel to PageHistory
    int PageHistoryIndex = 0;

    // Counted for tests: loads that arrived during another and were queued.
    int QueuedLoads = 0;

  protected:
    void WndProc(TMessage& message) override;
    void PaintWindow(HDC dc) override;

  private:
    struct PendingLoad {
        TcvFrame* frame = nullptr;  // borrowed; null: a page load
        std::string url, dest, query;
        bool isGet = true, reload = false;
        bool addToHistory = true, force = false;
    };
    void PostPendingLoads();
    void PushCurrentPage();
    // The top history entry index, removed from the three lists.
    TcvFrameSet* RemoveHistoryEntry(int index);
    void RaiseHistoryChange();
    void RunPageLoad(const std::string& url, const std::string& query, bool isGet, bool reload);
    void SetPageBevel(TcvFrameSet* set, bool noBorder);
    void FreeDisposed();
    // Keeps the idle viewers of a tree that goes, up to a few.
    void HarvestViewers(TcvFrameBase* tree);
    void RaiseProcessing(bool on);

    TPellatineOptions ptOptions_;
    TGetImageEvent onImageRequest_;
    int loadNesting_ = 0;
    std::vector<TComponent*> disposed_;    // owned: waiting for the loads to end
    std::vector<TQuellon*> spareViewers_;  // owned: emptied, without parent
    std::vector<PendingLoad> pendingLoads_;
    bool loadPosted_ = false;
    // The viewers told of their clearing during the page change that runs.
    std::vector<TQuellon*> clearedViewers_;
    bool pageChanging_ = false;
};

// The URL a GET form result is known by: url with the query appended.
std::string WithQuery(const std::string& url, const std::string& query, bool isGet);

// Whether two URLs name the same document: scheme and host compare ignoring
// case, the path (case-sensitive on this system) and the query exactly.
bool SameDocumentURL(const std::string& a, const std::string& b);
