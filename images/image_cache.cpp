#include "images/image_cache.h"

#include "platform/graphics/bitmap.h"

TBitmapItem::TBitmapItem(std::unique_ptr<TObject> imageObject, std::unique_ptr<TBitmap> maskBitmap,
                         TTransparency transparency)
    : Transparency(transparency), image_(std::move(imageObject)), mask_(std::move(maskBitmap)) {}

TBitmapItem::~TBitmapItem() = default;

void TBitmapItem::SetMaskBitmap(std::unique_ptr<TBitmap> mask) {
    mask_ = std::move(mask);
}

TStringBitmapList::TStringBitmapList() {
    list_.SetSorted(true);
    list_.SetDuplicates(dupIgnore);
}

TStringBitmapList::~TStringBitmapList() {
    Clear();
}

TBitmapItem* TStringBitmapList::Items(int index) const {
    if (index < 0 || index >= list_.Count()) return nullptr;
    return static_cast<TBitmapItem*>(list_.Objects(index));
}

// Returns the new index with the adder already counted as a user, or -1 with the item left in the
// caller's hands.
int TStringBitmapList::AddObject(const std::string& name, std::unique_ptr<TBitmapItem>& item) {
    if (!item) return -1;
    int index;
    if (list_.Find(name, index)) return -1;  // the caller keeps its item
    // The pointer is released after the list has taken it, so an exception while inserting leaves
    // the caller's item owned.
    index = list_.AddObject(name, item.get());
    TBitmapItem* added = item.release();
    ++added->UseCount;
    return index;
}

void TStringBitmapList::IncUsage(const std::string& name) {
    int index;
    if (list_.Find(name, index)) ++Items(index)->UseCount;
}

void TStringBitmapList::DecUsage(const std::string& name) {
    int index;
    if (!list_.Find(name, index)) return;
    TBitmapItem* item = Items(index);
    // A holder releasing more often than it acquired must not make the entry
    // look free to a later holder's release.
    if (item->UseCount > 0) --item->UseCount;
}

TObject* TStringBitmapList::GetImage(int index) {
    TBitmapItem* item = Items(index);
    if (!item) return nullptr;
    item->Age = 0;
    ++item->UseCount;
    return item->ImageObject();
}

std::shared_ptr<TObject> TStringBitmapList::GetImageRef(int index) {
    TBitmapItem* item = Items(index);
    if (!item) return nullptr;
    // Called for its effect on age and use count: the holder still owes a DecUsage, whatever the
    // lifetime of the reference.
    GetImage(index);
    return item->ImageRef();
}

void TStringBitmapList::DeleteEntry(int index) {
    // Fetched before the list entry goes, as the index then names the next entry.
    TBitmapItem* item = Items(index);
    list_.Delete(index);
    delete item;
}

// Every purge walks from the last entry to the first, so a deletion never
// skips the entry behind it.
void TStringBitmapList::SetCacheLimit(int32_t limit) {
    for (int i = list_.Count() - 1; i >= 0; --i) {
        TBitmapItem* item = Items(i);
        if (item->Age > limit && item->UseCount <= 0) DeleteEntry(i);
    }
    CacheLimit = limit;
}

void TStringBitmapList::AgeAndPurge() {
    for (int i = list_.Count() - 1; i >= 0; --i) {
        TBitmapItem* item = Items(i);
        ++item->Age;
        // With a limit of 2, an unused entry last fetched at age 0 survives two passes and goes on
        // the third, when 3 > 2. One in use keeps ageing and can go on the first pass after its
        // release.
        if (item->Age > CacheLimit && item->UseCount <= 0) DeleteEntry(i);
    }
}

void TStringBitmapList::PurgeUnused() {
    for (int i = list_.Count() - 1; i >= 0; --i)
        if (Items(i)->UseCount <= 0) DeleteEntry(i);
}

// Deletes items whatever their use count, so plain pointers from GetImage must not be used
// afterwards.
void TStringBitmapList::Clear() {
    for (int i = list_.Count() - 1; i >= 0; --i) delete Items(i);
    list_.Clear();
}

namespace {
std::unique_ptr<TStringBitmapList>& CacheInstance() {
    static std::unique_ptr<TStringBitmapList> cache;
    return cache;
}
}  // namespace

TStringBitmapList& ImageCache() {
    auto& cache = CacheInstance();
    if (!cache) cache = std::make_unique<TStringBitmapList>();
    return *cache;
}

// References from ImageCache dangle after this; the next call there starts an empty cache.
void FreeImageCache() {
    CacheInstance().reset();
}
