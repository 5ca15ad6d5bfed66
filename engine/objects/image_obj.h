#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/objects/animated_image.h"
#include "engine/objects/floating_obj.h"

class TAttributeList;
class TBitmap;
class TCanvas;
class TCell;
class TFontObj;
class TGIFImage;
class TImageFormControlObj;
class TMapItem;

// The document's animation list holds GIFs through this: it steps the GIF
// that the image object shows.
class TGIFAnimation : public TAnimatedImage {
  public:
    TGIFImage* Gif = nullptr;
    void RestartAnimation(bool animate) override;
    void StepAnimation(const std::function<void(const TRect&)>& invalidate) override;
};

// An IMG in running text: it fetches its picture through the document,
// works out its display size, paints it (stretched, masked, on the display
// palette, GIFs animated), shows a placeholder box with the ALT text while
// the picture is missing or switched off, and takes a picture that arrives
// after the layout.
class TImageObj : public TFloatingObj {
  public:
    TImageObj(int pos, const TAttributeList* attributes);
    ~TImageObj() override;

    // The copy for printing and preview: painted only, never hovered or hit.
    std::unique_ptr<TFloatingObj> CreateClone(TSectionList* document) const override;

    // Fetches the picture when needed and computes the display size; run is
    // the font run covering the image, availWidth 0 while the block computes
    // its width range.
    void FetchAndSize(TSectionList* document, TCanvas& canvas, const TFontObj* run, int availWidth);
    // x is a canvas X; topY (the line's top, or a float's) and baselineY are
    // document Ys.
    void Draw(TCanvas& canvas, int x, int topY, int baselineY, const TFontObj* run);
    // Only the picture, at canvas coordinates.
    void DrawImage(TCanvas& canvas, int x, int y);
    // The picture as a bitmap for use outside the document (saving it); nil
    // for the error picture. Not the caller's.
    TBitmap* GetBitmap();
    // The mouse came over the image or left it: hover-animated GIFs.
    void SetHover(bool hover);
    // A pending picture has arrived under name (the cache key); reformat
    // tells that the size came from the placeholder and a layout is due.
    bool InsertImage(const std::string& name, bool& reformat);

    // The picture in use: a TBitmap, a TGIFImage, or one of the placeholders.
    TObject* Image() const { return image_; }
    TBitmap* Mask() const { return mask_; }
    TGIFImage* Gif() const;
    // Showing DefImageBitmap or ErrorImageBitmap.
    bool IsPlaceholder() const;
    // This object holds a use of its cache entry (which it releases once).
    bool HoldsCacheUse() const { return holdsUse_; }
    // The document's animation list refers to this.
    TGIFAnimation* Animation() { return &animation_; }

    bool Hover = false;
    // ACTIVE: a GIF animates only while the mouse is over it.
    bool HoverOnly = false;
    // HEIGHT, at least 1 when given; 0 when not given.
    int HeightAttr = 0;
    // WIDTH in pixels or, with WidthIsPercent, percent; 0 when not given.
    int WidthAttr = 0;
    bool WidthIsPercent = false;
    // The display size of the picture, frame not included.
    int ImageHeight = 0;
    int ImageWidth = 0;
    // The display size is final; later layouts keep it.
    bool SizeFixed = false;
    // SRC, replaced by its expanded form at the first fetch.
    std::string Source;
    std::string Alt;
    // BORDER=0.
    bool NoBorder = false;
    // The document root, set at each fetch.
    TSectionList* Document = nullptr;
    // 0 opaque; otherwise drawn through the mask (TRANSP 1, a mask colour 2
    // or 3 from the fetch, 2 for a printed GIF frame with a mask).
    uint8_t Transparent = 0;
    bool IsMap = false;
    bool UseMap = false;
    // A one-pixel frame in the link colour around the picture.
    bool BorderShown = false;
    // Where the picture itself was last painted: window X, document Y.
    int DrawX = 0;
    int DrawY = 0;
    // USEMAP upper-cased, trimmed, without a leading "#".
    std::string MapName;
    // The image input control this image shows, or nil (owned by its form).
    TImageFormControlObj* FormControl = nullptr;
    // The cell holding the image's block (borrowed): the GIF painter takes
    // its background colour.
    TCell* Cell = nullptr;

  private:
    struct CloneTag {};
    TImageObj(CloneTag, TSectionList* document, const TImageObj& source);
    // Takes a fetched picture: a GIF from the cache gets its own copy so that
    // every object animates on its own.
    void TakePicture(std::shared_ptr<TObject> picture, std::shared_ptr<TBitmap> mask,
                     bool fromCache, bool counted, const std::string& key);
    void JoinAnimation();
    void LeaveAnimation();
    void ReleasePicture();
    void DrawPrinted(TCanvas& canvas, TObject* picture, TBitmap* mask, int x, int y);

    TObject* image_ = nullptr;
    TBitmap* mask_ = nullptr;
    // The shares that keep a fetched picture and mask alive while this
    // object draws them, whether the cache still lists them or not.
    std::shared_ptr<TObject> imageRef_;
    std::shared_ptr<TBitmap> maskRef_;
    // This object's own copy of a GIF.
    std::unique_ptr<TGIFImage> gifCopy_;
    // The cache key whose use this object holds.
    std::string cacheKey_;
    bool holdsUse_ = false;
    std::unique_ptr<TBitmap> bitmapCopy_;
    TGIFAnimation animation_;
};

// Hit tests shared by the list: the image under (x window, y document).
bool ImageHit(const TImageObj& image, int x, int y, int& ix, int& iy);
