// The document's images by name: the image cache first, then the host
// (bitmap event, image event with images that come later), then the file;
// late images served to every waiter; the background image.

#include <algorithm>

#include "engine/document/section_list.h"
#include "engine/objects/image_obj.h"
#include "engine/parse/string_utils.h"
#include "images/display_setup.h"
#include "images/gif_image.h"
#include "images/image_kind.h"
#include "images/image_loading.h"
#include "platform/runtime/sysutils.h"

namespace {

// A GIF of one frame is kept as a plain bitmap (with the frame's mask when it
// is transparent); an animated one stays a GIF.
std::unique_ptr<TObject> FromGIF(std::unique_ptr<TGIFImage> gif, bool nonAnimated,
                                 TTransparency& transparency, std::unique_ptr<TBitmap>& mask) {
    if (!nonAnimated) return gif;
    TFrame* first = gif->Frames(1);
    if (!first || !first->ImageBitmap) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*first->ImageBitmap);
    if (gif->HasTransparency && first->MaskBitmap) {
        mask = std::make_unique<TBitmap>();
        mask->Assign(*first->MaskBitmap);
        transparency = trColor;
    } else if (transparency == trCornerPixel) {
        mask = MakeMaskFromColor(*bitmap, false, 0);
    }
    return bitmap;
}

std::unique_ptr<TObject> DecodeStream(TMemoryStream& stream, TTransparency& transparency,
                                      std::unique_ptr<TBitmap>& mask) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.Memory());
    const TImageKind kind = GetImageKind(bytes, static_cast<size_t>(stream.Size()));
    if (kind == ikGif || kind == ikGif89a) {
        bool nonAnimated = true;
        if (auto gif = LoadGIFFromStream(nonAnimated, stream))
            if (auto image = FromGIF(std::move(gif), nonAnimated, transparency, mask)) return image;
    }
    stream.SetPosition(0);
    return LoadImageWithMaskFromStream(&stream, transparency, mask);
}

std::unique_ptr<TObject> DecodeFile(const std::string& fileName, TTransparency& transparency,
                                    std::unique_ptr<TBitmap>& mask) {
    // The loaders find a picture named in another letter case themselves.
    const std::string& name = fileName;
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot, 10);
    if (CompareText(extension, ".gif") == 0) {
        bool nonAnimated = true;
        if (auto gif = LoadGIFFromFile(name, nonAnimated))
            if (auto image = FromGIF(std::move(gif), nonAnimated, transparency, mask)) return image;
    }
    return LoadImageWithMaskFromFile(name, transparency, mask);
}

// Caches a new image under fetched.Key; the caller's use is counted when the
// cache takes it. The caller takes shares of the entry's picture and mask
// first: a picture the cache refuses then lives on in those shares alone and
// is freed once, with the last of them.
void CacheNewImage(FetchedImage& fetched, std::unique_ptr<TObject> image,
                   std::unique_ptr<TBitmap> mask, TTransparency transparency) {
    try {
        const TTransparency kind = mask ? transparency : trNone;
        auto item = std::make_unique<TBitmapItem>(std::move(image), std::move(mask), kind);
        fetched.Image = item->ImageRef();
        fetched.Mask = item->MaskRef();
        if (ImageCache().AddObject(fetched.Key, item) >= 0) fetched.Counted = true;
    } catch (...) {
    }
}

}  // namespace

std::string ImageCacheKey(const std::string& name) {
    return TrimBlanks(UpperCase(name));
}

FetchedImage TSectionList::FetchImage(const std::string& name, TTransparency& transparency) {
    // No name, no image.
    FetchedImage fetched;
    if (name.empty()) return fetched;
    // A cached picture is shared; a bitmap gets the mask asked for, made once.
    fetched.Key = ImageCacheKey(name);
    TStringBitmapList& cache = ImageCache();
    int index;
    if (cache.Find(fetched.Key, index)) {
        TBitmapItem* item = cache.Items(index);
        fetched.Image = cache.GetImageRef(index);
        fetched.FromCache = true;
        fetched.Counted = true;
        if (auto* bitmap = dynamic_cast<TBitmap*>(fetched.Image.get())) {
            if (item->Transparency == trColor || item->Transparency == trPngColor) {
                transparency = item->Transparency;
            } else if (transparency == trCornerPixel) {
                if (!item->MaskBitmap()) item->SetMaskBitmap(MakeMaskFromColor(*bitmap, false, 0));
                if (item->MaskBitmap()) item->Transparency = trCornerPixel;
            }
            fetched.Mask = item->MaskRef();
        }
        return fetched;
    }
    std::unique_ptr<TBitmap> mask;
    std::unique_ptr<TObject> image;
    if (OnBitmapRequest) {
        // The host's bitmap passes to the document.
        TBitmap* answer = nullptr;
        TColor color = -1;
        OnBitmapRequest(TheOwner, name, answer, color);
        if (!answer) return fetched;
        std::unique_ptr<TBitmap> bitmap(answer);
        if (color != -1) {
            mask = MakeMaskFromColor(*bitmap, true, color);
            transparency = trColor;
        } else if (transparency == trCornerPixel) {
            mask = MakeMaskFromColor(*bitmap, false, 0);
        }
        image = std::move(bitmap);
    } else if (OnImageRequest) {
        // A stream from the host, or the word that the picture comes later.
        TMemoryStream* stream = nullptr;
        OnImageRequest(TheOwner, name, stream);
        if (stream && stream == DisplayGlobals().DelayedImageStream.get()) {
            fetched.Pending = true;
            return fetched;
        }
        if (!stream || !stream->Memory() || stream->Size() <= 0) return fetched;
        image = DecodeStream(*stream, transparency, mask);
    } else {
        // Without a host handler the name is a file.
        image = DecodeFile(name, transparency, mask);
    }
    if (!image) return fetched;
    // A new picture joins the cache.
    CacheNewImage(fetched, std::move(image), std::move(mask), transparency);
    return fetched;
}

void TSectionList::InsertImage(const std::string& name, TMemoryStream* stream, bool& reformat) {
    // Only a picture that someone waits for is taken.
    reformat = false;
    const std::string key = ImageCacheKey(name);
    TStringBitmapList& cache = ImageCache();
    int index;
    const bool cached = cache.Find(key, index);
    if (!MissingImages.Waits(key)) return;
    // The decoded image is cached without a holder: each waiter takes
    // its own use when it fetches it below.
    if (!cached) {
        if (!stream || !stream->Memory() || stream->Size() <= 0) return;
        TTransparency transparency = trNone;
        std::unique_ptr<TBitmap> mask;
        FetchedImage decoded;
        decoded.Key = key;
        std::unique_ptr<TObject> image = DecodeStream(*stream, transparency, mask);
        // Data that does not decode leaves the waiters waiting.
        if (!image) return;
        CacheNewImage(decoded, std::move(image), std::move(mask), transparency);
        if (decoded.Counted) cache.DecUsage(key);
        // A picture the cache refused cannot be served by name; the waiters
        // keep waiting rather than each decoding it again.
        if (!decoded.Counted) return;
    }
    // Every waiter takes the picture; the background is fetched again when next asked for.
    for (void* waiting : MissingImages.TakeWaiters(key)) {
        auto* waiter = static_cast<TObject*>(waiting);
        if (waiter == static_cast<TObject*>(this)) {
            if (!Printing) BackgroundLoaded = false;
        } else if (auto* image = dynamic_cast<TImageObj*>(waiter)) {
            bool r = false;
            image->InsertImage(key, r);
            reformat = reformat || r;
        }
    }
}

void TSectionList::ReleaseBackground() {
    if (backgroundUse_) ImageCache().DecUsage(backgroundKey_);
    backgroundUse_ = false;
    backgroundKey_.clear();
    backgroundRef_.reset();
    backgroundMaskRef_.reset();
    BackgroundBitmap = nullptr;
    BackgroundMask = nullptr;
}

TBitmap* TSectionList::GetBackgroundBitmap() {
    // Once per document, and only when images show.
    if (!ShowImages || BackgroundLoaded || BackgroundName.empty() || BackgroundBitmap)
        return BackgroundBitmap;
    // The name is expanded: by the document when it reads files itself, else by the host.
    if (!OnBitmapRequest && !OnImageRequest) {
        if (ExpandName) BackgroundName = ExpandName(BackgroundName);
    } else if (OnExpandName) {
        std::string result = BackgroundName;
        OnExpandName(TheOwner, BackgroundName, result);
        BackgroundName = result;
    }
    // An animated GIF gives no background.
    TTransparency transparency = trNone;
    FetchedImage fetched = FetchImage(BackgroundName, transparency);
    if (auto* bitmap = dynamic_cast<TBitmap*>(fetched.Image.get())) {
        backgroundRef_ = fetched.Image;
        backgroundMaskRef_ = fetched.Mask;
        backgroundUse_ = fetched.Counted;
        backgroundKey_ = fetched.Key;
        BackgroundBitmap = bitmap;
        BackgroundMask = fetched.Mask.get();
    } else {
        if (fetched.Counted) ImageCache().DecUsage(fetched.Key);
        if (fetched.Pending)
            MissingImages.AddObject(ImageCacheKey(BackgroundName), static_cast<TObject*>(this));
    }
    // Tried once, found or not.
    BackgroundLoaded = true;
    return BackgroundBitmap;
}
