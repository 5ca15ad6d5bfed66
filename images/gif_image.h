#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "images/gif_decoder.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/region.h"
#include "platform/runtime/object.h"
#include "platform/runtime/streams.h"

// A decoded GIF: every image of the file as a frame with its own bitmap (and
// mask when it is transparent), and the current frame composed offscreen so
// that drawing is a few block transfers. Frames are composed and disposed as
// the animation steps; clones share nothing with their source.

class TGIFImage;

class TFrame : public TObject {
  public:
    explicit TFrame(TGIFImage* owner);
    ~TFrame() override;

    int Left = 0, Top = 0, Width = 0, Height = 0;
    int ColorBits = 0;
    int Delay = 0;  // ms
    uint8_t Disposal = 0;
    bool HasLocalTable = false;
    bool Interlaced = false;
    bool Transparent = false;
    uint8_t TransparentIndex = 0;
    TGIFColor TransparentColor;
    std::string Comment;
    bool Dither = false;
    TGIFImage* Owner;

    // The frame's own local table, else its owner's global one.
    const TGIFColorTable& ColorTable() const;

    // The decoded frame, transparent pixels black.
    std::unique_ptr<TBitmap> ImageBitmap;
    // White at transparent pixels, black elsewhere; only for transparent frames.
    std::unique_ptr<TBitmap> MaskBitmap;
    // The area under the frame saved before it is drawn (disposal 3).
    std::unique_ptr<TBitmap> SavedImage;
    std::unique_ptr<TBitmap> SavedMask;

    // A copy for another owner: its own bitmaps and local table.
    std::unique_ptr<TFrame> CreateClone(TGIFImage* owner) const;

  private:
    friend class TGIFImage;
    std::unique_ptr<TGIFColorTable> localTable_;
};

// What drawing over the page needs of the document: its background colour,
// its background image (with mask) and scroll position, and the colour of the
// table cell holding the image when the cell has one of its own.
struct TGIFPageBackground {
    TColor Color = clWhite;
    TBitmap* Image = nullptr;
    TBitmap* Mask = nullptr;
    int ScrollY = 0;
    bool CellHasColor = false;
    TColor CellColor = clWhite;
};

class TGIFImage : public TObject {
  public:
    TGIFImage();
    ~TGIFImage() override;

    bool Animated = false;
    int CurrentFrame = 1;  // 1-based
    bool Empty = true;
    int Width = 0, Height = 0;
    int FrameCount = 0;
    int LoopCount = 1;  // 0: endless
    int Speed = 100;    // percent
    bool HasTransparency = false;
    bool Visible = true;
    int ColorBits = 0;
    TGIFColorTable GlobalColorTable{};

    bool BackgroundPending = false;
    bool Animate = false;
    bool Dither = false;
    int DrawLeft = 0, DrawTop = 0, DrawWidth = 0, DrawHeight = 0;
    int CurrentLoop = 1;
    bool FirstTick = true;
    bool ScanOnly = false;
    uint32_t LastTick = 0;
    int CurrentDelay = 0;
    // Set by the image objects when they draw this GIF; cleared by the
    // document before each paint. The animation steps only drawn GIFs.
    bool Drawn = false;
    bool IsCopy = false;

    // Frame n, 1-based; nullptr outside 1..FrameCount.
    TFrame* Frames(int n) const;

    // Copy the bytes and run ReadGIF: a scan pass counts the frames, a decode
    // pass decodes them. False (after Clear) on any failure; never raises.
    bool LoadFromStreamScan(TStream& stream);
    bool LoadFromStreamDecode(TStream& stream);
    bool LoadFromFileScan(const std::string& fileName);
    bool LoadFromFileDecode(const std::string& fileName);
    bool LoadFromStream(TStream& stream, bool scanOnly);
    bool LoadFromFile(const std::string& fileName, bool scanOnly);
    // Parses GIFData: false when it does not begin with "GIF"; other failures raise.
    virtual bool ReadGIF();

    void ClearFrames();
    void Clear();

    // The composed current frame stretched onto (x, y, w, h) of canvas, over
    // the page background where the picture is transparent.
    void Draw(TCanvas& canvas, const TGIFPageBackground& background, int x, int y, int w, int h);
    // One tick of the document's animation timer; invalidate receives the
    // rectangle last drawn when the frame changes.
    void StepAnimation(const std::function<void(const TRect&)>& invalidate);
    void SetAnimate(bool value);
    void SetCurrentFrame(int n);
    void SetVisible(bool value) { Visible = value; }

    // Kept bitmaps owned by the GIF (callers must not free them); nullptr
    // while empty.
    TBitmap* GetFirstFrameBitmap();
    TBitmap* GetFirstFrameMask();
    TBitmap* GetComposedBitmap();

    void ComposeFrame();
    void DisposeFrame(int n);

    // The composed picture and transparency (white where the page shows).
    TBitmap* ImageDC() const { return image_.get(); }
    TBitmap* MaskDC() const { return mask_.get(); }

    // A drawable copy that animates on its own.
    static std::unique_ptr<TGIFImage> CreateClone(const TGIFImage& source);

    TMemoryStream GIFData;

  private:
    void MakeComposition();
    void PaintBackground(const TGIFPageBackground& background, int x, int y, int w, int h);
    void FreeKeptBitmaps();
    int FrameDelay(bool rounded) const;

    std::vector<std::unique_ptr<TFrame>> frames_;
    std::unique_ptr<TBitmap> image_;
    std::unique_ptr<TBitmap> mask_;
    std::unique_ptr<TBitmap> buffer_;
    // Where the picture last composed into buffer_ lay from the buffer's
    // corner, and the size it was drawn at.
    struct {
        int X = 0, Y = 0, Width = 0, Height = 0;
    } bufferPlace_;
    std::unique_ptr<TBitmap> composed_;
    std::unique_ptr<TBitmap> firstFrameBitmap_;
    std::unique_ptr<TBitmap> firstFrameMask_;
};

// The two load entry points: a scan pass decides whether the picture is a
// single one (dithered on 8-bit screens) or an animation (mapped onto the
// display palette), then the decode pass. nonAnimated is true on return for
// a single frame. A failed decode purges the unused images of the cache.
// The result is invisible and not animating; nullptr on failure.
std::unique_ptr<TGIFImage> LoadGIFFromStream(bool& nonAnimated, TStream& stream);
std::unique_ptr<TGIFImage> LoadGIFFromFile(const std::string& fileName, bool& nonAnimated);
