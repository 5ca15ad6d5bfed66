#include "images/image_loading.h"

#include <algorithm>
#include <filesystem>

#include "images/dib_conversion.h"
#include "images/display_setup.h"
#include "images/gif_image.h"
#include "images/image_kind.h"
#include "images/jpeg_image.h"
#include "images/png_sniff.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"

namespace {

// The output the screen asks for: 24 bits above 8-bit screens; else 8 bits on
// a copy of the display palette (a greyscale file keeps its grey one).
std::unique_ptr<TBitmap> DecodeJpegForScreen(const std::function<bool(TJpegMod&)>& load) {
    // The output format and palette go in before load runs, because the decode it starts already
    // depends on them.
    TJpegMod jpeg;
    if (DisplayColorBits() > 8) {
        jpeg.PixelFormat = pf24bit;
    } else {
        jpeg.PixelFormat = pf8bit;
        jpeg.SetPalette(DisplayPalette());
    }
    if (!load(jpeg)) return nullptr;
    return jpeg.TakeBitmap();
}

std::string Extension(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    return LowerCase(ext.substr(0, 10));
}

}  // namespace

std::unique_ptr<TBitmap> LoadImageFromFile(const std::string& fileName, bool forDisplay) {
    try {
        std::unique_ptr<TBitmap> result;
        switch (GetFileImageKind(fileName)) {
            case ikBmp:
                result = std::make_unique<TBitmap>();
                result->LoadFromFile(fileName);
                break;
            case ikGif:
            case ikGif89a: {
                bool nonAnimated = true;
                auto gif = LoadGIFFromFile(fileName, nonAnimated);
                if (!gif) return nullptr;
                // A single picture was prepared for the screen by the GIF loader.
                if (nonAnimated) forDisplay = false;
                TBitmap* composed = gif->GetComposedBitmap();
                if (!composed) return nullptr;
                // composed comes from gif, which is destroyed at the end of this case, so the
                // picture is copied into a bitmap of its own.
                result = std::make_unique<TBitmap>();
                result->Assign(*composed);
                break;
            }
            case ikJpeg:
                result = DecodeJpegForScreen(
                    [&](TJpegMod& jpeg) { return jpeg.LoadFromFile(fileName); });
                if (!result) return nullptr;
                break;
            default:
                return nullptr;
        }
        if (forDisplay) result = ConvertForDisplay(std::move(result));
        return result;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TBitmap> LoadDisplayImageFromFile(const std::string& fileName) {
    return LoadImageFromFile(fileName, true);
}

std::unique_ptr<TBitmap> LoadImageWithMaskFromFile(const std::string& name,
                                                   TTransparency& transparent,
                                                   std::unique_ptr<TBitmap>& mask) {
    try {
        // Lexicons written on Windows name their pictures in any letter case.
        const std::string fileName = ResolveFileName(name);
        if (!FileExists(fileName)) return nullptr;
        const std::string ext = Extension(fileName);
        TColor color = 0;
        // A colour found in the file overrides a trCornerPixel request; without one the caller's
        // value stands. transparent changes before decoding, so a PNG with a transparent colour
        // leaves trPngColor although the result is nullptr.
        if (ext == ".gif" && GIFTransparentColorOfFile(fileName, color))
            transparent = trColor;
        else if (ext == ".png" && PNGTransparentColorOfFile(fileName, color))
            transparent = trPngColor;
        mask.reset();
        if (transparent == trNone) return LoadDisplayImageFromFile(fileName);
        // The colour has to be compared before ConvertForDisplay can alter the pixels, hence this
        // first read without it and a second read for the returned picture.
        auto picture = LoadImageFromFile(fileName, false);
        if (!picture) return nullptr;
        mask = transparent == trCornerPixel ? MakeMaskFromColor(*picture, false, 0)
                                            : MakeMaskFromColor(*picture, true, color);
        if (!mask) return nullptr;
        return LoadDisplayImageFromFile(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TBitmap> LoadImageWithMaskFromStream(TMemoryStream* stream,
                                                     TTransparency& transparent,
                                                     std::unique_ptr<TBitmap>& mask) {
    mask.reset();
    if (!stream || stream->Size() < 20) return nullptr;
    try {
        stream->SetPosition(0);
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream->Memory());
        const size_t size = static_cast<size_t>(stream->Size());
        std::unique_ptr<TBitmap> bitmap;
        switch (GetImageKind(bytes, size)) {
            case ikJpeg:
                transparent = trNone;  // JPEG data from a stream never gets a mask
                bitmap = DecodeJpegForScreen(
                    [&](TJpegMod& jpeg) { return jpeg.LoadFromBytes(bytes, size); });
                if (!bitmap) return nullptr;
                break;
            case ikBmp:
                bitmap = std::make_unique<TBitmap>();
                bitmap->LoadFromStream(*stream);
                break;
            default:
                return nullptr;
        }
        // This must come before the next line, which converts the picture and moves it away.
        if (transparent == trCornerPixel) mask = MakeMaskFromColor(*bitmap, false, 0);
        return ConvertForDisplay(std::move(bitmap));
    } catch (const std::exception&) {
        // The mask may exist already when ConvertForDisplay raises; a failed load must not hand it
        // out.
        mask.reset();
        return nullptr;
    }
}

std::unique_ptr<TBitmap> MakeMaskFromColor(TBitmap& bitmap, bool useColor, TColor color) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0) return nullptr;
    if (!useColor) color = bitmap.Pixel(0, h - 1);
    // Our surfaces keep every pixel's exact colour, so the plain colour
    // matches; the palette-relative form would snap it to a palette entry
    // that the picture's own pixels need not equal.
    HBITMAP monochrome = CreateBitmap(w, h, 1, 1, nullptr);
    if (!monochrome) return nullptr;
    auto mask = std::make_unique<TBitmap>();
    mask->SetHandle(monochrome);
    HDC source = bitmap.DC();
    // A colour to monochrome BitBlt sets a bit where the source pixel equals the source DC's
    // background colour and clears it elsewhere, so the background colour does the comparing. The
    // old one goes back because the DC belongs to the caller's bitmap.
    const TColor oldBk = SetBkColor(source, ColorToRGB(color));
    BitBlt(mask->DC(), 0, 0, w, h, source, 0, 0, SRCCOPY);
    SetBkColor(source, oldBk);
    return mask;
}

// Two raster steps keep the page where mask bits are set: there it is ANDed with white and ORed
// with black, and stays as it was. Elsewhere AND with black gives 0 and OR brings in the picture,
// so a page pixel 0x123456 under a picture pixel 0xC08040 ends as 0xC08040.
void StretchDrawMasked(HDC dc, TBitmap& bitmap, TBitmap& mask, int x, int y, int w, int h) {
    TBitmap probe;
    probe.SetHandle(CreateCompatibleBitmap(dc, 1, 1));
    BITMAP info{};
    GetObject(probe.Handle(), sizeof info, &info);
    if (info.bmBitsPixel <= 1 && info.bmPlanes <= 1) return;  // a monochrome device

    TBitmap copy;
    // The transparent pixels are blacked out below, so this works on a copy and leaves the
    // caller's bitmap alone.
    copy.Assign(bitmap);
    const int bw = copy.Width(), bh = copy.Height();
    const int mw = mask.Width(), mh = mask.Height();
    // The inverted mask: opaque pixels set.
    HBITMAP invertedHandle = CreateBitmap(mw, mh, 1, 1, nullptr);
    if (!invertedHandle) return;
    TBitmap inverted;
    inverted.SetHandle(invertedHandle);
    BitBlt(inverted.DC(), 0, 0, mw, mh, mask.DC(), 0, 0, NOTSRCCOPY);

    // Blitting a monochrome bitmap to a colour DC paints set bits in the background colour and
    // clear bits in the text colour; white and black make the mask usable for AND.
    const TColor oldBk = SetBkColor(dc, clWhite);
    const TColor oldText = SetTextColor(dc, clBlack);
    // When shrinking, this mode ORs the dropped mask rows and columns into those kept, so thin
    // transparent parts survive.
    const int oldMode = SetStretchBltMode(dc, WHITEONBLACK);
    StretchBlt(dc, x, y, w, h, mask.DC(), 0, 0, mw, mh, SRCAND);  // the opaque area turns black
    BitBlt(copy.DC(), 0, 0, bw, bh, inverted.DC(), 0, 0,
           SRCAND);  // the copy's transparent pixels black
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, w, h, copy.DC(), 0, 0, bw, bh, SRCPAINT);
    SetStretchBltMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}
