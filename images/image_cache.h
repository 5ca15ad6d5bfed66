#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/runtime/object.h"
#include "platform/runtime/string_list.h"

// How an image's transparency mask was obtained; shared by the cache entries,
// the document's image objects and the image loaders.
enum TTransparency : uint8_t {
    trNone = 0,         // opaque, no mask
    trCornerPixel = 1,  // mask from the colour of the bottom-left pixel (TRANSP)
    trColor = 2,        // mask from a given colour: a GIF's transparent index or the host's colour
    trPngColor = 3      // mask from the transparent colour of a palette PNG
};

// One cached image. The entry shares its image and mask with every holder
// that took a reference (ImageRef): dropping the entry from the cache drops
// only the cache's reference, so an image still drawn by a document outlives
// a purge that the use counts alone would have allowed.
class TBitmapItem : public TObject {
  public:
    TBitmapItem(std::unique_ptr<TObject> imageObject, std::unique_ptr<TBitmap> maskBitmap,
                TTransparency transparency);
    ~TBitmapItem() override;

    int32_t Age = 0;
    // Current holders; never below zero (a surplus release is ignored).
    int32_t UseCount = 0;
    TTransparency Transparency = trNone;

    // A TBitmap or a TGIFImage.
    TObject* ImageObject() const { return image_.get(); }
    const std::shared_ptr<TObject>& ImageRef() const { return image_; }
    TBitmap* MaskBitmap() const { return mask_.get(); }
    const std::shared_ptr<TBitmap>& MaskRef() const { return mask_; }
    // A mask made later (from the bottom-left pixel) replaces the one held.
    void SetMaskBitmap(std::unique_ptr<TBitmap> mask);

  private:
    std::shared_ptr<TObject> image_;
    std::shared_ptr<TBitmap> mask_;
};

// The process-wide image cache: names (compared ignoring case, kept sorted)
// to cached images, with use counts and ages. Every caller hands in names
// already normalized (upper case, trimmed); the cache does not normalize.
// The list owns its items; items own their share of image and mask.
class TStringBitmapList : public TObject {
  public:
    TStringBitmapList();
    ~TStringBitmapList() override;

    // The largest Age an unused entry may have and stay; 4 at creation.
    int32_t CacheLimit = 4;

    int Count() const { return list_.Count(); }
    const std::string& Strings(int index) const { return list_.Strings(index); }
    TBitmapItem* Items(int index) const;
    // Binary search ignoring case: true and index when found.
    bool Find(const std::string& name, int& index) const { return list_.Find(name, index); }
    int IndexOf(const std::string& name) const { return list_.IndexOf(name); }

    // Adds the pair in sorted order and counts one use: the new entry starts
    // with Age 0 and UseCount 1, and the list takes the item (item becomes
    // empty). A name already present is refused: the result is -1 and item
    // stays with the caller, so nothing leaks and the cached entry is kept.
    int AddObject(const std::string& name, std::unique_ptr<TBitmapItem>& item);

    void IncUsage(const std::string& name);
    void DecUsage(const std::string& name);
    // Hands out the entry at index (found through Find): Age 0, one use more.
    // An index outside the list answers nullptr and changes nothing.
    TObject* GetImage(int index);
    // As GetImage, with the shared reference a holder keeps while it draws.
    std::shared_ptr<TObject> GetImageRef(int index);

    // Drops every unused entry older than limit, then stores the limit.
    void SetCacheLimit(int32_t limit);
    // One document load: every entry ages by one; unused ones past the limit go.
    void AgeAndPurge();
    // Drops every unused entry, whatever its age.
    void PurgeUnused();
    void Clear();

  private:
    void DeleteEntry(int index);
    TStringList list_;
};

// The one cache of the program, made on first use with limit 4. FreeImageCache
// frees it with every image and mask still cached (program end, and tests that
// want a fresh one).
TStringBitmapList& ImageCache();
void FreeImageCache();
