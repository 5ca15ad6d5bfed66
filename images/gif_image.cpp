#include "images/gif_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "images/display_setup.h"
#include "images/dither.h"
#include "images/image_cache.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/timer.h"

namespace {

// A bitmap without area is returned unpainted, so callers may pass the sizes of an empty screen.
std::unique_ptr<TBitmap> FilledBitmap(int width, int height, uint32_t rop) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    if (width > 0 && height > 0) PatBlt(bitmap->DC(), 0, 0, width, height, rop);
    return bitmap;
}

// Null in gives null out, so a frame without a mask or saved area yields a clone without one too.
std::unique_ptr<TBitmap> CopyOf(TBitmap* source) {
    if (!source) return nullptr;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*source);
    return copy;
}

// A device bitmap from rows of 8-bit indices (top-down, Width bytes each)
// under a colour table of 256 entries.
std::unique_ptr<TBitmap> BitmapFromIndices(const uint8_t* indices, int width, int height,
                                           const RGBQUAD (&table)[256]) {
    // A frame without pixels ends here as an empty TBitmap, before the index rows are touched; the
    // parser's vector is empty then.
    auto bitmap = std::make_unique<TBitmap>();
    if (width <= 0 || height <= 0) return bitmap;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 256;
    const int64_t rowBytes = DibRowBytes(width, 8);
    info.bmiHeader.biSizeImage = static_cast<uint32_t>(rowBytes * height);
    // table is a reference to an array, so sizeof covers all 256 entries (1024 bytes), not a
    // pointer.
    std::memcpy(info.bmiColors, table, sizeof table);
    // DIB rows are padded to four bytes.
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    // Source rows are packed and target rows padded, hence the row-wise copy. At width 5 a DIB row
    // takes 8 bytes: row 2 is read from offset 10 and written at offset 16, and the 3 spare bytes
    // stay 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes),
                    indices + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width));
    HDC screen = GetDC(nullptr);
    HBITMAP handle =
        CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, rows.data(), &info, DIB_RGB_COLORS);
    // Released before the handle is tested, so the throw below does not leak the screen DC.
    ReleaseDC(nullptr, screen);
    if (!handle) throw EOutOfMemory("Cannot make the GIF frame bitmap");
    bitmap->SetHandle(handle);
    return bitmap;
}

// RGBQUAD stores blue first, the reverse of the file's red, green, blue order.
RGBQUAD Quad(const TGIFColor& c) {
    return RGBQUAD{c.Blue, c.Green, c.Red, 0};
}

// The frame's pixels to its bitmap: with a display palette (and no
// dithering) each colour is mapped to its nearest palette entry, as the
// palette screen would show it; else the frame's own colours. Entries past
// the colours the frame may use are black, and so is the transparent index.
std::unique_ptr<TBitmap> MakeFrameBitmap(TGIFFrameData& data, const TGIFColorTable& colors,
                                         bool keepColors) {
    // Starting from zeros makes entries at and past the used count black without further work.
    RGBQUAD table[256] = {};
    const int used = std::clamp(data.UsedColors, 0, 256);
    HPALETTE palette = DisplayPalette();
    // keepColors is the frame's Dither flag. Mapping to the palette here would leave the ditherer
    // no colour error to spread, so a dithered frame keeps its own colours until then.
    if (palette && !keepColors) {
        // The colour of each index after the screen's palette mapping.
        std::vector<PALETTEENTRY> entries(256);
        unsigned count = GetPaletteEntries(palette, 0, 256, entries.data());
        for (int i = 0; i < used; ++i) {
            unsigned nearest = GetNearestPaletteIndex(
                palette, RGB(colors[i].Red, colors[i].Green, colors[i].Blue));
            // GetNearestPaletteIndex reports failure as CLR_INVALID, which is far above count, so
            // the entry stays black instead of reading past entries.
            if (nearest < count)
                table[i] = RGBQUAD{entries[nearest].peBlue, entries[nearest].peGreen,
                                   entries[nearest].peRed, 0};
        }
    } else {
        for (int i = 0; i < used; ++i) table[i] = Quad(colors[static_cast<size_t>(i)]);
    }
    // Must follow the table fill, which gives this index its real colour. Black is what the XOR in
    // ComposeFrame needs to leave the pixels below unchanged. Another index with the same colour
    // stays opaque, since the index decides and not the colour.
    if (data.Transparent) table[data.TransparentIndex] = RGBQUAD{};
    return BitmapFromIndices(data.Indices.data(), data.Width, data.Height, table);
}

// Index 1 becomes white (transparent) and 0 black (opaque). Call it for transparent frames only:
// the parser leaves Mask empty for the others, and width x height bytes are read from it.
std::unique_ptr<TBitmap> MakeMaskBitmap(const TGIFFrameData& data) {
    RGBQUAD table[256] = {};
    table[1] = RGBQUAD{255, 255, 255, 0};
    return BitmapFromIndices(data.Mask.data(), data.Width, data.Height, table);
}

}  // namespace

// ---- TFrame -------------------------------------------------------------------

TFrame::TFrame(TGIFImage* owner) : Owner(owner), ImageBitmap(std::make_unique<TBitmap>()) {}

TFrame::~TFrame() = default;

// The reference points into this frame or its owner and lives no longer than they do. Without a
// local table a clone reads its new owner's global table, which that owner must therefore hold.
const TGIFColorTable& TFrame::ColorTable() const {
    return localTable_ ? *localTable_ : Owner->GlobalColorTable;
}

// Makes a deep copy bound to the given owner. Owner is a plain pointer, so the new owner has to
// outlive the frame.
std::unique_ptr<TFrame> TFrame::CreateClone(TGIFImage* owner) const {
    auto copy = std::make_unique<TFrame>(owner);
    copy->Left = Left;
    copy->Top = Top;
    copy->Width = Width;
    copy->Height = Height;
    copy->ColorBits = ColorBits;
    copy->Delay = Delay;
    copy->Disposal = Disposal;
    copy->HasLocalTable = HasLocalTable;
    copy->Interlaced = Interlaced;
    copy->Transparent = Transparent;
    copy->TransparentIndex = TransparentIndex;
    copy->TransparentColor = TransparentColor;
    copy->Comment = Comment;
    copy->Dither = Dither;
    // The copy's table is its own or its own owner's: a source freed before
    // its clones leaves nothing behind that they read.
    if (localTable_) copy->localTable_ = std::make_unique<TGIFColorTable>(*localTable_);
    copy->ImageBitmap = CopyOf(ImageBitmap.get());
    // ComposeFrame and GetComposedBitmap use ImageBitmap without a null check, so an empty bitmap
    // stands in for a missing one.
    if (!copy->ImageBitmap) copy->ImageBitmap = std::make_unique<TBitmap>();
    copy->MaskBitmap = CopyOf(MaskBitmap.get());
    copy->SavedImage = CopyOf(SavedImage.get());
    copy->SavedMask = CopyOf(SavedMask.get());
    return copy;
}

// ---- TGIFImage: loading ---------------------------------------------------------

TGIFImage::TGIFImage() = default;

// Frees the frames last to first while the rest of the image still exists. The decrement inside
// the condition suits the unsigned index: three frames give 2, 1, 0, and none ends the loop at
// once.
TGIFImage::~TGIFImage() {
    for (size_t i = frames_.size(); i-- > 0;) frames_[i].reset();
}

// Frame numbers count from 1, so Frames(3) is frames_[2]. Numbers outside the range give nullptr,
// which callers also use to detect an image without frames.
TFrame* TGIFImage::Frames(int n) const {
    if (n < 1 || n > static_cast<int>(frames_.size())) return nullptr;
    return frames_[static_cast<size_t>(n - 1)].get();
}

// Back to the state before a load, but the bytes in GIFData are rewound and not dropped: ReadGIF
// calls this after they have been read in and parses them next.
void TGIFImage::ClearFrames() {
    Empty = true;
    while (!frames_.empty()) frames_.pop_back();
    GIFData.SetPosition(0);
    FrameCount = 0;
    CurrentFrame = 1;
    LoopCount = 1;
    CurrentLoop = 1;
    FirstTick = true;
    ColorBits = 0;
    HasTransparency = false;
}

// The getters below hand out raw pointers to these bitmaps, so pointers obtained earlier are dead
// after this call.
void TGIFImage::FreeKeptBitmaps() {
    composed_.reset();
    firstFrameBitmap_.reset();
    firstFrameMask_.reset();
}

void TGIFImage::Clear() {
    ClearFrames();
    FreeKeptBitmaps();
    buffer_.reset();
    mask_.reset();
    image_.reset();
}

// Data that is not a GIF gives false, while corrupt data leaves by exception and is caught in
// LoadFromStream. Parsing goes into a local, so members are filled only after the whole file has
// been walked.
bool TGIFImage::ReadGIF() {
    ClearFrames();
    ParsedGIF data;
    const bool isGif = ParseGIF(reinterpret_cast<const uint8_t*>(GIFData.Memory()),
                                static_cast<size_t>(GIFData.Size()), ScanOnly, data);
    if (!isGif) return false;

    ColorBits = data.ColorBits;
    GlobalColorTable = data.GlobalColorTable;
    LoopCount = data.LoopCount;
    HasTransparency = data.HasTransparency;
    Width = data.Width;
    Height = data.Height;
    for (TGIFFrameData& d : data.Frames) {
        auto frame = std::make_unique<TFrame>(this);
        frame->Left = d.Left;
        frame->Top = d.Top;
        frame->Width = d.Width;
        frame->Height = d.Height;
        frame->ColorBits = d.ColorBits;
        frame->Delay = d.Delay;
        frame->Disposal = d.Disposal;
        frame->HasLocalTable = d.HasLocalTable;
        frame->Interlaced = d.Interlaced;
        frame->Transparent = d.Transparent;
        frame->TransparentIndex = d.TransparentIndex;
        frame->Comment = std::move(d.Comment);
        frame->Dither = Dither;
        frame->localTable_ = std::move(d.LocalTable);
        // The local table has to be moved in first, because ColorTable() falls back to the global
        // one without it. The real colour is kept here since MakeFrameBitmap blackens it in the
        // bitmap; GetComposedBitmap paints with it.
        frame->TransparentColor = frame->ColorTable()[d.TransparentIndex];
        if (!ScanOnly) {
            // Disposal 3 restores what lay under the frame. ComposeFrame fills these two bitmaps
            // before painting and DisposeFrame copies them back.
            if (frame->Disposal == 3) {
                frame->SavedImage = std::make_unique<TBitmap>(d.Width, d.Height);
                frame->SavedMask = std::make_unique<TBitmap>(d.Width, d.Height);
            }
            frame->ImageBitmap = MakeFrameBitmap(d, frame->ColorTable(), frame->Dither);
            if (d.Transparent) frame->MaskBitmap = MakeMaskBitmap(d);
            // The mask is made beforehand because the dithering needs it to blacken transparent
            // pixels again. The switch to 24 bits comes first too, as a device-dependent bitmap
            // would merely be copied.
            if (frame->Dither && !frame->ImageBitmap->Empty()) {
                frame->ImageBitmap->SetPixelFormat(pf24bit);
                auto dithered =
                    DitherMaskedForDisplay(frame->ImageBitmap.get(), frame->MaskBitmap.get());
                if (dithered) frame->ImageBitmap = std::move(dithered);
            }
            // The rows are no longer needed once the bitmaps hold them.
            std::vector<uint8_t>().swap(d.Indices);
            std::vector<uint8_t>().swap(d.Mask);
        }
        frames_.push_back(std::move(frame));
    }
    FrameCount = static_cast<int>(frames_.size());

    // Must come before ComposeFrame, which does nothing while image_ is missing. ClearFrames has
    // set CurrentFrame to 1, so frame 1 is the one composed.
    if (!ScanOnly) MakeComposition();
    Animated = FrameCount > 1;
    Empty = false;
    ComposeFrame();
    GIFData.Clear();
    return true;
}

// Black picture and white mask mean that nothing has been painted: XOR with black and AND with
// white both leave the page as it is. The mask exists as soon as one frame of the file is
// transparent.
void TGIFImage::MakeComposition() {
    image_ = FilledBitmap(Width, Height, BLACKNESS);
    mask_.reset();
    buffer_.reset();
    if (HasTransparency) {
        mask_ = FilledBitmap(Width, Height, WHITENESS);
        buffer_ = std::make_unique<TBitmap>(Width, Height);
    }
}

// A scan reads the blocks and sizes only; a decode makes the frames too. A
// failure of either leaves the image empty.
bool TGIFImage::LoadFromStream(TStream& stream, bool scanOnly) {
    // Set ahead of ReadGIF, which passes it to the parser and skips making bitmaps by it.
    ScanOnly = scanOnly;
    bool ok = false;
    try {
        GIFData.LoadFromStream(stream);
        ok = ReadGIF();
    } catch (const std::exception&) {
        ok = false;
    }
    GIFData.Clear();
    // ReadGIF may have thrown with some frames already made, so everything is dropped and not just
    // the flag set.
    if (!ok) Clear();
    return ok;
}

// This catch serves a file that cannot be opened; failures while reading are already turned into
// false by LoadFromStream.
bool TGIFImage::LoadFromFile(const std::string& fileName, bool scanOnly) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        return LoadFromStream(file, scanOnly);
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool TGIFImage::LoadFromStreamScan(TStream& stream) {
    return LoadFromStream(stream, true);
}
bool TGIFImage::LoadFromStreamDecode(TStream& stream) {
    return LoadFromStream(stream, false);
}
bool TGIFImage::LoadFromFileScan(const std::string& fileName) {
    return LoadFromFile(fileName, true);
}
bool TGIFImage::LoadFromFileDecode(const std::string& fileName) {
    return LoadFromFile(fileName, false);
}

namespace {

// Loads twice: the scan counts the frames, and that count decides Dither, which ReadGIF copies
// into the frames and so must be known before the decode. nonAnimated is true after a failed scan,
// but after a failed decode it keeps the scan's answer although nullptr is returned.
std::unique_ptr<TGIFImage> LoadGIF(bool& nonAnimated, bool fromFile,
                                   const std::function<bool(TGIFImage&, bool)>& load) {
    nonAnimated = true;
    auto gif = std::make_unique<TGIFImage>();
    if (fromFile) {
        gif->SetAnimate(false);
        gif->SetVisible(false);
    }
    if (!load(*gif, true)) return nullptr;
    // The image is handed over stopped and hidden. The caller has to switch Visible on, or Draw
    // returns without painting.
    gif->SetAnimate(false);
    gif->SetVisible(false);
    nonAnimated = !gif->Animated;
    // On an 8-bit display a file with one frame is dithered, while one with 12 frames has its
    // colours mapped to the nearest palette entries.
    if (DisplayColorBits() == 8) gif->Dither = nonAnimated;
    if (!load(*gif, false)) {
        gif.reset();
        ImageCache().PurgeUnused();
        return nullptr;
    }
    return gif;
}

}  // namespace

std::unique_ptr<TGIFImage> LoadGIFFromStream(bool& nonAnimated, TStream& stream) {
    return LoadGIF(nonAnimated, false, [&](TGIFImage& gif, bool scan) {
        // Both passes read the same stream, so each begins at position 0; the position the caller
        // had is lost.
        stream.SetPosition(0);
        return scan ? gif.LoadFromStreamScan(stream) : gif.LoadFromStreamDecode(stream);
    });
}

std::unique_ptr<TGIFImage> LoadGIFFromFile(const std::string& fileName, bool& nonAnimated) {
    return LoadGIF(nonAnimated, true, [&](TGIFImage& gif, bool scan) {
        return scan ? gif.LoadFromFileScan(fileName) : gif.LoadFromFileDecode(fileName);
    });
}

// ---- Composition ------------------------------------------------------------------

void TGIFImage::ComposeFrame() {
    // Paints the current frame on top of what image_ and mask_ hold, so the previous frame must
    // have been disposed. Composing a disposal 3 frame twice in a row would save its own pixels as
    // the area to restore.
    TFrame* f = Frames(CurrentFrame);
    TFrame* first = Frames(1);
    if (ScanOnly || !f || !image_) return;
    // Frame 1 begins a new round, so Draw must repaint the page in buffer_, or the round would
    // pile up on the last frame of the one before. first needs no check: f exists, so there is a
    // frame 1.
    BackgroundPending = first->Disposal <= 1 && CurrentFrame == 1;
    HDC imageDC = image_->DC();
    HDC maskDC = mask_ ? mask_->DC() : nullptr;
    const int w = f->ImageBitmap->Width(), h = f->ImageBitmap->Height();
    // The save has to precede the painting below, and it takes picture and mask together so that
    // both return to the same state.
    if (f->Disposal == 3 && f->SavedImage) {
        if (HasTransparency && maskDC && f->SavedMask)
            BitBlt(f->SavedMask->DC(), 0, 0, f->Width, f->Height, maskDC, f->Left, f->Top, SRCCOPY);
        BitBlt(f->SavedImage->DC(), 0, 0, f->Width, f->Height, imageDC, f->Left, f->Top, SRCCOPY);
    }
    // The frame's mask is white where transparent. AND cuts a black hole for opaque pixels, then
    // XOR fills it: with 0x40 below and 0x90 in the frame, (0x40 AND 0) XOR 0x90 = 0x90. A
    // transparent pixel gives (0x40 AND 0xFF) XOR 0 = 0x40. The same AND turns mask_ black
    // wherever the frame is opaque.
    if (f->Transparent && f->MaskBitmap) {
        HDC frameMask = f->MaskBitmap->DC();
        if (maskDC) BitBlt(maskDC, f->Left, f->Top, w, h, frameMask, 0, 0, SRCAND);
        BitBlt(imageDC, f->Left, f->Top, w, h, frameMask, 0, 0, SRCAND);
        BitBlt(imageDC, f->Left, f->Top, w, h, f->ImageBitmap->DC(), 0, 0, SRCINVERT);
    } else {
        // An opaque frame covers its whole rectangle, so no page shows through there any more.
        if (HasTransparency && maskDC) PatBlt(maskDC, f->Left, f->Top, w, h, BLACKNESS);
        BitBlt(imageDC, f->Left, f->Top, w, h, f->ImageBitmap->DC(), 0, 0, SRCCOPY);
    }
}

// Undoes the frame according to its Disposal. It must run while the frame's pixels are the last
// ones composed, before CurrentFrame moves.
void TGIFImage::DisposeFrame(int n) {
    TFrame* f = Frames(n);
    if (ScanOnly || !f || !image_) return;
    HDC maskDC = mask_ ? mask_->DC() : nullptr;
    switch (f->Disposal) {
        // Clears the rectangle to the unpainted state, not to a background colour from the file.
        // Both bitmaps change together, which keeps the picture black under a white mask. Without
        // a mask the area shows as black.
        case 2:
            if (HasTransparency && maskDC)
                PatBlt(maskDC, f->Left, f->Top, f->Width, f->Height, WHITENESS);
            PatBlt(image_->DC(), f->Left, f->Top, f->Width, f->Height, BLACKNESS);
            break;
        // Brings back the area ComposeFrame saved just before it painted this frame.
        case 3:
            if (HasTransparency && maskDC && f->SavedMask)
                BitBlt(maskDC, f->Left, f->Top, f->Width, f->Height, f->SavedMask->DC(), 0, 0,
                       SRCCOPY);
            if (f->SavedImage)
                BitBlt(image_->DC(), f->Left, f->Top, f->Width, f->Height, f->SavedImage->DC(), 0,
                       0, SRCCOPY);
            break;
        // Methods 0 and 1 leave the frame in place for the next one to paint over.
        default:
            break;
    }
}

// ---- Drawing --------------------------------------------------------------------

void TGIFImage::PaintBackground(const TGIFPageBackground& background, int x, int y, int w, int h) {
    // The buffer follows the drawn size, so a larger draw never shows what
    // lies outside an older, smaller buffer.
    if (!buffer_ || buffer_->Width() != w || buffer_->Height() != h)
        buffer_ = std::make_unique<TBitmap>(w, h);
    HDC dc = buffer_->DC();
    HPALETTE old = nullptr;
    if (HPALETTE palette = DisplayPalette()) {
        old = SelectPalette(dc, palette, true);
        RealizePalette(dc);
    }
    TBitmap* tile = background.Image;
    // A cell's own colour hides the page image. An empty tile also counts as solid, as its zero
    // size would be a divisor below and a loop step that never ends.
    const bool solid = background.CellHasColor || !tile || tile->Empty();
    const TColor color = background.CellHasColor ? background.CellColor : background.Color;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color) | PaletteRelativeFlag);
    FillRect(dc, Rect(0, 0, w, h), brush);
    DeleteObject(brush);
    if (!solid) {
        const int bw = tile->Width(), bh = tile->Height();
        TBitmap* tileMask =
            background.Mask && !background.Mask->Empty() ? background.Mask : nullptr;
        // The first tile starts at or left of (above) the buffer's origin:
        // floor division keeps the pattern whole also for negative positions.
        auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        // Adding the scroll offset ties the pattern to the page and not to the window. The sum is
        // taken in 64 bits so that it cannot overflow.
        const int64_t sy = int64_t(y) + background.ScrollY;
        // With tiles 32 wide, x = 70 gives 2 * 32 - 70 = -6, and x = -10 gives -1 * 32 + 10 = -22.
        // Division rounding towards zero would start the second case at 10 and leave a gap at the
        // left edge.
        const int x0 = static_cast<int>(floorDiv(x, bw) * bw - x);
        const int y0 = static_cast<int>(floorDiv(sy, bh) * bh - sy);
        for (int ty = y0; ty <= h; ty += bh) {
            for (int tx = x0; tx <= w; tx += bw) {
                if (tileMask) {
                    // Inverting twice leaves the page where the mask is set and
                    // the picture elsewhere, whatever colour the picture keeps
                    // under its mask: a picture made transparent by its corner
                    // colour, or shared from the cache with opaque uses, keeps
                    // that colour there, which OR would mix into the page.
                    BitBlt(dc, tx, ty, bw, bh, tile->DC(), 0, 0, SRCINVERT);
                    BitBlt(dc, tx, ty, bw, bh, tileMask->DC(), 0, 0, SRCAND);
                    BitBlt(dc, tx, ty, bw, bh, tile->DC(), 0, 0, SRCINVERT);
                } else {
                    BitBlt(dc, tx, ty, bw, bh, tile->DC(), 0, 0, SRCCOPY);
                }
            }
        }
    }
    if (old) SelectPalette(dc, old, true);
}

void TGIFImage::Draw(TCanvas& canvas, const TGIFPageBackground& background, int x, int y, int w,
                     int h) {
    // Recorded before the early return, so the rectangle StepAnimation invalidates follows the
    // latest request even when nothing was painted.
    DrawLeft = x;
    DrawTop = y;
    DrawWidth = w;
    DrawHeight = h;
    HDC dc = canvas.Handle();
    // The default mode combines the pixels dropped in shrinking; this one simply omits them, so
    // picture and mask lose the same rows and columns and still match.
    SetStretchBltMode(dc, COLORONCOLOR);
    TFrame* first = Frames(1);
    TFrame* current = Frames(CurrentFrame);
    if (!Visible || Empty || ScanOnly || !first || !current || !image_ || w <= 0 || h <= 0) return;
    HDC imageDC = image_->DC();
    // Frame 1 decides here, not the current frame: if it is opaque the composition is copied as a
    // plain rectangle, though later frames may be transparent.
    if (!first->Transparent || !mask_) {
        StretchBlt(dc, x, y, w, h, imageDC, 0, 0, Width, Height, SRCCOPY);
        return;
    }
    HDC maskDC = mask_->DC();
    if (current->Disposal <= 1) {
        // Frames pile up: compose over the page in the buffer, which keeps
        // the result for the frames that follow. The buffer holds only the
        // part of the picture the clip shows, however large it is drawn.
        TRect clip;
        GetClipBox(dc, clip);
        const auto within = [](int64_t v, int64_t low, int64_t high) {
            return static_cast<int>(std::clamp(v, low, high));
        };
        // Example: x = -100 and w = 300 under a clip from 0 to 200 give a part from 0 to 200, and
        // placed.X below becomes -100, so the buffer is 200 wide and the picture starts 100 to the
        // left of it.
        const TRect part{within(x, clip.Left, clip.Right), within(y, clip.Top, clip.Bottom),
                         within(int64_t{x} + w, clip.Left, clip.Right),
                         within(int64_t{y} + h, clip.Top, clip.Bottom)};
        if (part.IsEmpty()) return;
        // Where the whole picture lies, counted from the buffer's corner.
        const int low = std::numeric_limits<int>::min();
        const TPoint placed{within(int64_t{x} - part.Left, low, 0),
                            within(int64_t{y} - part.Top, low, 0)};
        // The buffer holds page and frames mixed, so it can be kept only while its size and the
        // picture's place in it are unchanged. Repainting loses no frame, because image_ holds the
        // whole composition and is laid over the page again below.
        if (BackgroundPending || !buffer_ || buffer_->Width() != part.Width() ||
            buffer_->Height() != part.Height() || placed.X != bufferPlace_.X ||
            placed.Y != bufferPlace_.Y || w != bufferPlace_.Width || h != bufferPlace_.Height) {
            PaintBackground(background, part.Left, part.Top, part.Width(), part.Height());
            bufferPlace_ = {placed.X, placed.Y, w, h};
            BackgroundPending = false;
        }
        // The same three transfers as every masked draw: XOR, AND, XOR.
        // The composition is black under its mask, so the last XOR gives
        // what an OR would, and stays right should it ever not be.
        HDC bufferDC = buffer_->DC();
        // The stretch mode belongs to a DC, so the setting made on the canvas does not reach the
        // buffer.
        SetStretchBltMode(bufferDC, COLORONCOLOR);
        StretchBlt(bufferDC, placed.X, placed.Y, w, h, imageDC, 0, 0, Width, Height, SRCINVERT);
        StretchBlt(bufferDC, placed.X, placed.Y, w, h, maskDC, 0, 0, Width, Height, SRCAND);
        StretchBlt(bufferDC, placed.X, placed.Y, w, h, imageDC, 0, 0, Width, Height, SRCINVERT);
        BitBlt(dc, part.Left, part.Top, part.Width(), part.Height(), bufferDC, 0, 0, SRCCOPY);
    } else {
        // These transfers work on the canvas itself, which must already show the page. Pixels of
        // the previous frame still there would shine through where this one is transparent.
        StretchBlt(dc, x, y, w, h, imageDC, 0, 0, Width, Height, SRCINVERT);
        StretchBlt(dc, x, y, w, h, maskDC, 0, 0, Width, Height, SRCAND);
        StretchBlt(dc, x, y, w, h, imageDC, 0, 0, Width, Height, SRCINVERT);
    }
}

// ---- Animation ------------------------------------------------------------------

// The current frame's delay at the animation speed, at least 1 ms. A speed of
// 0 or below would divide by zero; it runs as fast as the timer ticks.
int TGIFImage::FrameDelay(bool rounded) const {
    TFrame* f = Frames(CurrentFrame);
    const int delay = f ? f->Delay : 0;
    if (Speed <= 0) return 1;
    // At speed 150 a delay of 100 ms is 66.67 ms: MulDiv rounds it to 67, the integer division
    // cuts it to 66. A delay of 0 is raised to 1 below.
    const int value =
        rounded ? MulDiv(delay, 100, Speed) : static_cast<int>(int64_t(delay) * 100 / Speed);
    return std::max(1, value);
}

// Meant to be called repeatedly; a call advances by one frame at most, and a late call does not
// catch up, since LastTick is set to the present time.
void TGIFImage::StepAnimation(const std::function<void(const TRect&)>& invalidate) {
    if (!Animate || Empty || ScanOnly || FrameCount == 0) return;
    const uint32_t now = timeGetTime();
    // The unsigned difference survives the wrap of the millisecond counter: now = 5 and LastTick =
    // 0xFFFFFFFB give 10.
    if (static_cast<int32_t>(now - LastTick) < CurrentDelay) return;
    LastTick = now;
    // Reached when the last frame's delay is over. With LoopCount 2 the first pass raises
    // CurrentLoop to 2 and the second stops the animation with the last frame still showing; 0
    // skips the test and runs endlessly.
    if (LoopCount > 0 && CurrentFrame == FrameCount) {
        if (CurrentLoop >= LoopCount) {
            SetAnimate(false);
            return;
        }
        ++CurrentLoop;
    }
    // The first tick after a load just starts another delay, so frame 1 stays for two delays in
    // its first round.
    if (FirstTick) {
        FirstTick = false;
    } else {
        // The order matters: dispose the old frame, move the number, then compose. The delay taken
        // at the end is therefore the new frame's.
        DisposeFrame(CurrentFrame);
        ++CurrentFrame;
        if (CurrentFrame > FrameCount || CurrentFrame < 1) CurrentFrame = 1;
        ComposeFrame();
        if (invalidate)
            invalidate(Rect(DrawLeft, DrawTop, DrawLeft + DrawWidth, DrawTop + DrawHeight));
    }
    CurrentDelay = FrameDelay(true);
}

// Setting the same value again changes nothing, so a running animation keeps its timing. Switching
// on restarts the loop count but not the frame: it goes on from CurrentFrame.
void TGIFImage::SetAnimate(bool value) {
    if (value == Animate) return;
    Animate = value;
    CurrentLoop = 1;
    if (value && FrameCount > 1) {
        CurrentDelay = FrameDelay(false);
        LastTick = timeGetTime();
    }
}

// Numbers past the ends wrap: with 5 frames, 6 goes to 1 and 0 goes to 5. Frames jumped over are
// not composed, and nothing is invalidated, so repainting is up to the caller.
void TGIFImage::SetCurrentFrame(int n) {
    if (n == CurrentFrame || FrameCount == 0) return;
    DisposeFrame(CurrentFrame);
    if (n > FrameCount)
        CurrentFrame = 1;
    else if (n < 1)
        CurrentFrame = FrameCount;
    else
        CurrentFrame = n;
    ComposeFrame();
}

// ---- Kept bitmaps ---------------------------------------------------------------

TBitmap* TGIFImage::GetFirstFrameBitmap() {
    // The copy is made at the first request and stays the image's property; its transparent pixels
    // are black and need GetFirstFrameMask to be told from black ones.
    if (Empty || ScanOnly || !Frames(1)) return nullptr;
    if (!firstFrameBitmap_) firstFrameBitmap_ = CopyOf(Frames(1)->ImageBitmap.get());
    return firstFrameBitmap_.get();
}

TBitmap* TGIFImage::GetFirstFrameMask() {
    if (Empty || ScanOnly || !HasTransparency || !Frames(1)) return nullptr;
    if (!firstFrameMask_) {
        firstFrameMask_ = CopyOf(Frames(1)->MaskBitmap.get());
        // Frame 1 may be opaque while a later frame is transparent. An empty bitmap then stands
        // for no mask, which PaintBackground accepts as such.
        if (!firstFrameMask_) firstFrameMask_ = std::make_unique<TBitmap>();
    }
    return firstFrameMask_.get();
}

// Sized to frame 1 and drawn at the origin, so a frame 1 placed away from the
// logical screen's corner is shown whole.
TBitmap* TGIFImage::GetComposedBitmap() {
    TFrame* first = Frames(1);
    if (Empty || ScanOnly || !first) return nullptr;
    // The bitmap object is reused but repainted at each call, so a pointer from an earlier call
    // shows the new content.
    if (!composed_) composed_ = std::make_unique<TBitmap>();
    composed_->SetPalette(ClonePalette(DisplayPalette()));
    TBitmap& image = *first->ImageBitmap;
    composed_->SetSize(image.Width(), image.Height());
    HDC dc = composed_->DC();
    const int w = image.Width(), h = image.Height();
    if (first->Transparent && first->MaskBitmap) {
        // Transparent pixels get the file's own colour for that index: the fill survives the AND
        // where the mask is white, and the XOR adds black there. Elsewhere the AND leaves black
        // and the XOR puts in the frame's colour.
        const TGIFColor c = first->TransparentColor;
        HBRUSH brush = CreateSolidBrush(RGB(c.Red, c.Green, c.Blue));
        FillRect(dc, Rect(0, 0, w, h), brush);
        DeleteObject(brush);
        BitBlt(dc, 0, 0, w, h, first->MaskBitmap->DC(), 0, 0, SRCAND);
        BitBlt(dc, 0, 0, w, h, image.DC(), 0, 0, SRCINVERT);
    } else {
        BitBlt(dc, 0, 0, w, h, image.DC(), 0, 0, SRCCOPY);
    }
    return composed_.get();
}

// ---- Clones -----------------------------------------------------------------------

std::unique_ptr<TGIFImage> TGIFImage::CreateClone(const TGIFImage& source) {
    // The clone owns copies of the frames and shares no bitmap with the source. buffer_ and the
    // kept bitmaps are left out, as they are made on demand.
    auto copy = std::make_unique<TGIFImage>();
    copy->Width = source.Width;
    copy->Height = source.Height;
    copy->Animated = source.Animated;
    copy->CurrentFrame = source.CurrentFrame;
    copy->Empty = source.Empty;
    copy->FrameCount = source.FrameCount;
    copy->LoopCount = source.LoopCount;
    copy->Speed = source.Speed;
    copy->HasTransparency = source.HasTransparency;
    copy->Visible = source.Visible;
    copy->ColorBits = source.ColorBits;
    copy->GlobalColorTable = source.GlobalColorTable;
    copy->IsCopy = true;
    copy->ScanOnly = source.ScanOnly;
    if (!source.Empty && !source.ScanOnly) {
        // The composition starts unpainted instead of being copied, because the source may stand
        // at a later frame while the clone begins at frame 1.
        copy->image_ = FilledBitmap(copy->Width, copy->Height, BLACKNESS);
        if (copy->HasTransparency) copy->mask_ = FilledBitmap(copy->Width, copy->Height, WHITENESS);
    }
    // Passing the clone as owner makes its frames read the clone's global table, so they do not
    // depend on the source's lifetime.
    for (const auto& frame : source.frames_)
        copy->frames_.push_back(frame->CreateClone(copy.get()));
    copy->FrameCount = static_cast<int>(copy->frames_.size());
    copy->CurrentFrame = 1;
    copy->CurrentLoop = 1;
    // Needs image_, the frames and CurrentFrame = 1 from above; for an empty or scanned source it
    // returns without painting.
    copy->ComposeFrame();
    copy->Animate = false;
    // Unlike a freshly loaded image, a clone moves on to frame 2 at its first due tick.
    copy->FirstTick = false;
    return copy;
}
