#pragma once

#include <string>
#include <vector>

#include "engine/parse/attributes.h"
#include "frames/frame_dimensions.h"
#include "platform/runtime/list.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/timer.h"
#include "viewer/quellon.h"

class TCorvessa;
class TcvFrameSet;
class TcvSubFrameSet;

// The panels a page of the frame browser is made of: frames (one viewer, or
// one nested frameset) and framesets (children along rows or columns). Every
// panel belongs to its page set, the root of the tree.

// Splits a URL at its first "#": Dest keeps the "#" (at most 255 characters).
void SplitDest(const std::string& url, std::string& base, std::string& dest);

class TcvFrameBase : public TCustomPanel {
  public:
    TcvFrameBase(TComponent* owner, TCorvessa* browser);

    // Adds every frame of this subtree to the page set's PageFrames.
    virtual void RebuildFrameList() = 0;
    virtual void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                 int y) = 0;
    virtual void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) = 0;
    virtual void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                               int y) = 0;
    // Whether a NORESIZE frame lies here, and whether it touches the first or
    // the last edge.
    virtual bool IsNoResize(bool& firstEdge, bool& lastEdge) = 0;
    // The first load of the subtree's documents.
    virtual void LoadContent() = 0;
    // After UnloadContent; position -1: each viewer returns to its saved position.
    virtual void ReloadContent(int position) = 0;
    // Empties the viewers, keeping what ReloadContent needs.
    virtual void UnloadContent() = 0;
    virtual void ComputeSizes(int x, int y, int width, int height) = 0;
    // The page set no longer lists this subtree (it is about to go): every
    // link to it from the page's lists is dropped.
    virtual void DetachFromPage() = 0;

    TCorvessa* Browser;              // borrowed: the browser outlives every page
    TcvFrameSet* PageSet = nullptr;  // borrowed
    std::string BaseURL;
    bool IsUnloaded = false;
    int DocCharset = 1;
    TcvSubFrameSet* ParentSet = nullptr;  // borrowed; frames only

  protected:
    void InstallBorderHandlers();
    // The bevel, and the background only where no child lies: a page's
    // panels are covered by their viewers, and filling them first would only
    // be painted over.
    void Paint() override;
};

// Whether a visible child of control covers its whole client area.
bool ChildCoversClient(TWinControl& control);

class TcvFrame : public TcvFrameBase {
  public:
    // owner is both the component owner and the set that holds the frame.
    TcvFrame(TcvSubFrameSet* owner, const TAttributeList* attributes, TcvFrameSet* pageSet);
    ~TcvFrame() override;

    // Loads a URL into this frame (link clicks, form submissions, history).
    // Refused while the browser is inside another load: the frame or its
    // viewer may still be on the call stack.
    void LoadURL(const std::string& url, const std::string& dest, const std::string& query,
                 bool addToHistory, bool isGet, bool force);
    // The viewer's OnExpandName: an image name as a full URL.
    void ExpandName(TObject* sender, const std::string& src, std::string& result);

    void RebuildFrameList() override;
    void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                         int y) override;
    void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
    void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                       int y) override;
    bool IsNoResize(bool& firstEdge, bool& lastEdge) override;
    void LoadContent() override;
    void ReloadContent(int position) override;
    void UnloadContent() override;
    void ComputeSizes(int x, int y, int width, int height) override;
    void DetachFromPage() override;
    void Repaint() override;

    // A frame history entry's reading position and its place in the order
    // in which the entries of all frames were made.
    class PositionObj : public TObject {
      public:
        int ReadingPos = 0;
        int SeqNo = 0;
    };
    // The frame's own history: one URL per entry, newest first.
    void InitHistory(const std::string& url, int position);
    void AddHistory(const std::string& url, int newPosition, int oldPosition);
    // Shows entry index of the frame's history.
    void SetHistoryIndex(int index);
    void RestorePosition(int position);
    PositionObj* EntryPosition(int index) const {
        return static_cast<PositionObj*>(FramePositions.Items(index));
    }
    TcvSubFrameSet* EntrySet(int index) const {
        return static_cast<TcvSubFrameSet*>(FrameHistory.Objects(index));
    }
    // Deletes entry index (its kept set stays: the caller decides).
    void DeleteHistoryEntry(int index);
    // Empties the history; the sets only it kept are freed.
    void ClearFrameHistory();

    // The viewer's OnMetaRefresh, and the tick of the timer it starts.
    void MetaRefreshEvent(TObject* sender, int delay, const std::string& url);
    void RefreshTimerTimer(TObject* sender);
    void StopMetaTimer();

    bool HideScrollBars = false;
    int MarginY = 5;
    int MarginX = 10;
    TStringList FrameHistory;  // objects: the kept nested set of an entry, borrowed
    TFreeList FramePositions;  // owned PositionObj records, parallel to FrameHistory
    int FrameHistoryIndex = 0;
    std::string PendingRefreshURL;
    TTimer* MetaTimer = nullptr;        // owned as a component, made on first use
    TQuellon* ContentViewer = nullptr;  // owned by the frame
    int SavedPosition = 0;
    TcvSubFrameSet* NestedSet = nullptr;  // owned by the frame
    std::string SourceURL;
    std::string Anchor;
    TMemoryStream* DocStream = nullptr;  // borrowed: the host's
    ThtmlFileType DocKind = HTMLtype;
    std::string NameAttr;
    bool HasName = false;
    bool FixedSize = false;

  private:
    void CreateViewer();
    // A frame that loads nothing: an empty panel whose mouse goes to the browser.
    void StayEmpty();
    // Whether url is the document of a frame or page this frame lies inside.
    bool IsAncestorDocument(const std::string& url) const;
    void LoadErrorDocument(bool cut);
    void MakeNestedSet();
    void ParseIntoNestedSet();
    // Frees the viewer now, leaving the page's lists and the busy list first.
    void DropViewer(TQuellon* viewer);
    void RequestDocument(bool isGet, const std::string& url, const std::string& query, bool reload,
                         std::string* newURL);
    void SetOuterBevel();
};

class TcvSubFrameSet : public TcvFrameBase {
  public:
    TcvSubFrameSet(TComponent* owner, TcvFrameSet* pageSet, TCorvessa* browser);
    ~TcvSubFrameSet() override;

    void SetAttributes(const TAttributeList& attributes);
    // The META handler of the frameset document read into this set.
    void HandleMeta(TObject* sender, const std::string& httpEq, const std::string& name,
                    const std::string& content);
    TMetaType MetaHandler();
    // Starts the set's one-shot refresh from its META values.
    void StartRefreshTimer();
    // The tick of the set's refresh timer.
    virtual void RefreshTimer(TObject* sender);
    void StopMetaTimer();
    TcvFrame* AddFrame(const TAttributeList* attributes, const std::string& fileName);
    virtual void ClearFrames();
    virtual void FinishFrameSet();
    void PlaceChildren();
    void RegisterFrameNames();
    void UnregisterFrameNames();
    // A nested set put away into its frame's history leaves the page's
    // viewer list and name index (its own nested sets too), and joins them
    // again when it is shown.
    void LeavePageLists();
    void JoinPageLists();

    void RebuildFrameList() override;
    void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                         int y) override;
    void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
    void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                       int y) override;
    bool IsNoResize(bool& firstEdge, bool& lastEdge) override;
    void LoadContent() override;
    void ReloadContent(int position) override;
    void UnloadContent() override;
    void ComputeSizes(int x, int y, int width, int height) override;
    void DetachFromPage() override;

    // A child set made by the frameset reader joins the set's children.
    void AdoptChild(TcvFrameBase* child);

    std::string DocBase;
    std::string DocBaseTarget;
    int BevelInset = 0;
    int BorderSize = 0;
    int MetaRefreshDelay = 0;
    std::string MetaRefreshURL;
    std::string PendingRefreshURL;
    TTimer* MetaTimer = nullptr;  // owned as a component, made on first use
    TRect DragBar{};              // in the set's client coordinates
    bool SplitRows = false;
    // Owned: freed by ClearFrames and with the set. Children past the
    // twentieth are kept (the reader fills them) but stay hidden and unloaded.
    std::vector<TcvFrameBase*> Children;
    int SizeSpecs[MaxFrameSpecs + 1] = {};     // 1-based
    int NominalSizes[MaxFrameSpecs + 1] = {};  // 1-based
    int LinePos[MaxFrameSpecs + 1] = {};       // LinePos[k]: where child k ends
    bool LineFixed[MaxFrameSpecs + 1] = {};
    int SpecCount = 0;
    int NominalTotal = 0;
    int DragLine = 0;

  protected:
    friend class TcvFrameSet;
    bool NearOuterEdge(int x, int y) const;
    void TrackDrag(TObject* sender, int x, int y);
    // The bar at the tracked position, confined to the band between the
    // dragged line's neighbours.
    void GetDragBar(TRect& rect);
    void ShowDragBar();
    void HideDragBar();
    int ClampToDragBand(int pos) const;
    // The children that take part in the layout (at most MaxFrameSpecs).
    int LaidOutCount() const;
    void FreeChildren();

    int trackedPos_ = 0;              // along the split, in inset coordinates
    TPanel* dragBarPanel_ = nullptr;  // owned: the bar drawn inside the set
};

class TcvFrameSet : public TcvSubFrameSet {
  public:
    explicit TcvFrameSet(TCorvessa* browser);
    ~TcvFrameSet() override;

    void LoadFromStream(TMemoryStream* stream, ThtmlFileType kind, const std::string& url,
                        const std::string& dest);
    // The only viewer of a one-viewer page, else the one focused last.
    TQuellon* GetActiveViewer();
    void ViewerEnter(TObject* sender);
    void FrameSetResize();

    void RebuildFrameList() override;
    void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
    void ClearFrames() override;
    void FinishFrameSet() override;
    void Repaint() override;
    void RefreshTimer(TObject* sender) override;
    // Every frame of the page loses the entries newer than its current one;
    // the nested sets only those kept are freed.
    void DropNewerHistory();

    std::string PageTitle;
    std::string PageURL;
    TStringList FrameNameIndex;          // objects: borrowed TcvFrame
    std::vector<TQuellon*> PageViewers;  // borrowed: the frames own them
    std::vector<TcvFrame*> PageFrames;   // borrowed
    TcvSubFrameSet* DraggingSet = nullptr;
    int LastInnerWidth = 0;
    int LastInnerHeight = 0;
    int LoadDepth = 0;
    // Frames made by the load under way; frames made past MaxFramesPerLoad
    // stay empty, so a page that nests itself under ever new names cannot
    // grow without end.
    int FramesMade = 0;
    static constexpr int MaxFramesPerLoad = 256;
    TQuellon* FocusedViewer = nullptr;

  protected:
    void Resize() override;
};
