#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/cell.h"
#include "engine/builder/build_state.h"
#include "engine/document/waiting_images.h"
#include "engine/tables/table_layout_pass.h"
#include "engine/text/font_runs.h"
#include "engine/text/text_pool.h"
#include "images/image_cache.h"
#include "platform/graphics/font.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/color.h"
#include "platform/runtime/list.h"
#include "platform/runtime/string_list.h"

class SelTextCount;
class TAnimatedImage;
class TBitmap;
class TComponent;
class TFormControlObj;
class TMemoryStream;
class TPanel;
class TTimer;
class TWinControl;

// The events through which the document asks its host for images and hands
// over form submissions, scripts, panels and object clicks. Each passes the
// viewer control as Sender.
using TGetBitmapEvent =
    std::function<void(TObject* sender, const std::string& src, TBitmap*& bitmap, TColor& color)>;
using TGetImageEvent =
    std::function<void(TObject* sender, const std::string& src, TMemoryStream*& stream)>;
using TExpandNameEvent =
    std::function<void(TObject* sender, const std::string& src, std::string& result)>;
// The script's text, NUL-ended; the handler takes it over. The builder's
// declaration is the same type.
using TScriptEvent = std::function<void(TObject* sender, const std::string& language,
                                        std::unique_ptr<char[]> script)>;
// The form makes the results list (one "name=value" line per submitted
// control) for each submission and hands it over with the event; whoever
// handles the event last owns it (the frame browser frees it once it has
// built its query).
using TFormSubmitEvent = std::function<void(
    TObject* sender, const std::string& action, const std::string& target,
    const std::string& encType, const std::string& method, std::unique_ptr<TStringList> results)>;
using TObjectClickEvent =
    std::function<void(TObject* sender, TObject* obj, const std::string& onClick)>;
using TPanelCreateEvent =
    std::function<void(TObject* sender, const std::string& src, TPanel* panel)>;
using TPanelDestroyEvent = std::function<void(TObject* sender, TPanel* panel)>;

// What a fetch of an image by name delivers to its caller. The shares keep
// the picture and mask alive while the caller draws them; a picture that the
// cache would not take is held by them alone and freed with the last share.
struct FetchedImage {
    // A TBitmap or, for an animated GIF, a TGIFImage; nil when none.
    std::shared_ptr<TObject> Image;
    std::shared_ptr<TBitmap> Mask;
    bool FromCache = false;
    // The host delivers the image later (InsertImage).
    bool Pending = false;
    // A use of the cache entry Key was counted for the caller, who releases
    // it once with ImageCache().DecUsage(Key).
    bool Counted = false;
    std::string Key;
};

// The cache key of an image name: upper case, without blanks and control
// characters at either end.
std::string ImageCacheKey(const std::string& name);

// One parsed document: the outermost cell and what belongs to the document as
// a whole: default fonts and colours, background, selection, scroll offset,
// the lists of forms, controls, maps, panels, GIFs, links and missing images,
// the hover state, the host's events and the GIF animation timer.
class TSectionList : public TCell {
  public:
    // A print or preview copy. Printing is left for the caller to set, before
    // any layout.
    static std::unique_ptr<TSectionList> CreateClone(const TSectionList& source);

    // owner is the viewer control (the host of the events), paintPanel its
    // paint panel; both borrowed.
    explicit TSectionList(TComponent* owner = nullptr, TWinControl* paintPanel = nullptr);
    ~TSectionList() override;

    // Empties the document: the lists that refer into the blocks first, then
    // the blocks, then the forms.
    void Clear();

    // The viewer's default fonts and colours; every block refreshes its fonts.
    void SetFonts(const std::string& fontName, const std::string& preFontName, int size,
                  TColor color, TColor hotSpotColor, TColor visitedColor, TColor overColor,
                  TColor background, bool overLinksActive);
    void SetBackgroundColor(TColor color);
    void SetBackgroundImageName(const std::string& name);
    // Marks every control and panel undrawn, so the next Draw can tell which
    // of them scrolled out of sight.
    void SetYOffset(int y);

    int Layout(TCanvas* canvas, int y, int width, int& maxWidth, int& cursor) override;
    int Draw(TCanvas* canvas, const TRect& clipRect, int clipWidth, int x, int y) override;
    // The cell's hit test plus the hover state of links and images.
    bool FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                    TFormControlObj*& formControl) override;
    void HideUndrawnControls();
    // The selection as text on the clipboard.
    void CopyToClipboard();
    // Document Y of the top of block index (limited to the last block).
    int SectionTop(int index) const;
    void AnimationTimerTick();

    // Images by name: the cache, else the host's bitmap event, else its image
    // event (which may promise the image for later), else the file. New
    // images are cached. transparency is in and out: in, the kind asked for
    // (trCornerPixel for TRANSP); out, the kind of the mask delivered.
    FetchedImage FetchImage(const std::string& name, TTransparency& transparency);
    // Data for name that arrived after the layout: decoded, cached and
    // served to every object waiting for it; reformat tells that a waiter's
    // size was provisional and a new layout is needed.
    void InsertImage(const std::string& name, TMemoryStream* stream, bool& reformat);
    // The background image, fetched on the first call per document.
    TBitmap* GetBackgroundBitmap();

    // A block failed in layout (EProcessError): every reference the document
    // holds into it is dropped, then the block is freed; the message is shown
    // once when the document's layout has ended.
    void DropFailedBlock(std::unique_ptr<TSectionBase> block, const std::string& message);

    // Images are fetched and shown.
    bool ShowImages = false;
    // A print or preview copy: page breaks honoured, print colours, no timer.
    bool Printing = false;
    // Document Y at the top of the window.
    int YOffset = 0;
    bool YOffsetChanged = false;
    int SelBegin = 0;
    int SelEnd = 0;
    std::string FontName;
    std::string PreFontName;
    TColor FontColor = 0;
    TColor VisitedColor = 0;
    TColor HoverColor = 0;
    TColor HotSpotColor = 0;
    int Charset = 0;
    TFontStyles LinkStyle = {fsUnderline};
    bool PrintTableBackground = false;
    // The viewer control that owns the document (borrowed).
    TComponent* TheOwner = nullptr;
    // The parent of form controls and panels, invalidated on hover changes
    // and animation steps (borrowed).
    TWinControl* PaintPanel = nullptr;
    TGetBitmapEvent OnBitmapRequest;
    TGetImageEvent OnImageRequest;
    TExpandNameEvent OnExpandName;
    // The viewer's own name expansion (relative names against the loaded
    // file), used while the host handles no image event.
    std::function<std::string(const std::string& name)> ExpandName;
    TObjectClickEvent OnObjectClick;
    TColor Background = 0;

    std::function<void(TSectionList* document)> OnBackgroundChange;
    // The fetched background and its mask (owned by the image cache).
    TBitmap* BackgroundBitmap = nullptr;
    TBitmap* BackgroundMask = nullptr;
    // The BODY BACKGROUND name; empty when none.
    std::string BackgroundName;
    bool BackgroundLoaded = false;
    // The document's forms, which own their form controls.
    TFreeList Forms;
    // The GIFs to animate (owned by their image objects).
    std::vector<TAnimatedImage*> GIFs;
    TFormSubmitEvent OnFormSubmit;
    TScriptEvent OnScript;
    TPanelCreateEvent OnPanelCreate;
    TPanelDestroyEvent OnPanelDestroy;
    // The selection sink of the copy in progress (borrowed), nil otherwise.
    SelTextCount* ClipBuffer = nullptr;
    // Where the page being printed ends; lowered by page breaks and lines.
    int PageBottom = 0;
    // The client-side image maps.
    TFreeList Maps;
    // The 50 ms GIF animation timer. The document is its only owner; it
    // exists from the first layout on screen until Clear.
    std::unique_ptr<TTimer> AnimationTimer;
    // Every form control of the document in creation order (owned by the
    // forms); a print copy has none.
    std::unique_ptr<TList> FormControls = std::make_unique<TList>();
    // The font form controls without a platform control yet are measured
    // and printed with (the one they will be made with).
    TFont FormControlFont;
    // The panels of the document (owned by their blocks).
    TList Panels;
    // Names of images not yet available, each with the object that waits for
    // it (an image object, or the document for its background).
    TWaitingImages MissingImages;
    std::function<void(TFormControlObj* control)> OnControlEnter;
    // The font runs that start a link (owned by their blocks); a print copy
    // has none.
    std::unique_ptr<TList> LinkList = std::make_unique<TList>();
    // The link run under the mouse (borrowed), or nil.
    TObject* ActiveLink = nullptr;
    TObject* ActiveImage = nullptr;
    // The display palette the document paints through on 8-bit screens
    // (borrowed; the viewer hands over the display setup's, nil otherwise).
    HPALETTE Palette = nullptr;
    // Hover colouring of links is on.
    bool OverLinksActive = false;
    // Without a selection the caret shows as a line at SelBegin.
    bool ShowDummyCaret = false;
    // The viewer's anchor names with the blocks they lead to (borrowed; the
    // parse fills it). A block that fails in layout leaves it.
    TStrings* AnchorList = nullptr;

    // The builder's state that new blocks, runs and controls take over.
    ::BuildState BuildState;
    // The metrics and measuring handles of the runs' font descriptions.
    ::RunFaces RunFaces;
    // The texts of the finished blocks; they go with the blocks.
    TTextPool TextPool;
    // The fonts the runs and blocks share.
    ::FontPool FontPool;
    // The layout pass of the outermost table being laid out.
    TableLayoutPass TablePass;

  private:
    struct CloneTag {};
    TSectionList(CloneTag, const TSectionList& source);
    void ShowLayoutErrors();
    // Lets go of the background image and its cache use.
    void ReleaseBackground();
    void UpdateTimer();

    // The message of the first block that failed during the running layout.
    std::string layoutError_;
    bool hasLayoutError_ = false;
    // The background's shares and the cache use its fetch counted.
    std::shared_ptr<TObject> backgroundRef_;
    std::shared_ptr<TBitmap> backgroundMaskRef_;
    std::string backgroundKey_;
    bool backgroundUse_ = false;
};
