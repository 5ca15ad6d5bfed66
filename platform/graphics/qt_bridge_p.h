#pragma once

// The Qt side of the graphics layer, shared by its .cpp files (and by later
// parts of the layer: windows, printers, images). Never included above platform/.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <QVarLengthArray>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/region.h"

// Bytes of the charset's code page as a QString (ASCII without a detour).
QString ToQString(const char* text, int count, int charset);
// A colour as drawn: system colours resolved, the high byte (palette-relative
// flag) dropped.
QColor ToQColor(TColor color);

struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A resolved font with its metrics and what was measured in it so far.
struct TFontFace {
    LOGFONT description;
    QFont font;         // for colour surfaces
    QFont aliasedFont;  // without anti-aliasing, for 1-bit surfaces
    std::unique_ptr<QFontMetrics> metrics;
    std::unique_ptr<QFontMetricsF> metricsF;  // the font's own lines: underline, strike-out
    TEXTMETRIC tm;
    std::string family;  // the family actually used

    // Width of count bytes: with kerning off, a text's advance is the sum of
    // its characters' (every code page is one byte, one character), so the
    // advance of each byte is measured once, when first met. A control
    // character has no advance of its own; texts with one are measured whole.
    int Width(const char* text, int count);
    // How many of count bytes fit in maxWidth: the largest n whose Width of
    // the first n is at most maxWidth, that width in fitWidth. The bytes are
    // summed in one pass that stops at the first byte not fitting, so a line
    // taken from a long text costs the line's bytes.
    int Fit(const char* text, int count, int maxWidth, int& fitWidth);
    // The glyph of a byte in the face's own font, 0 where the font has none
    // (another family would stand in, which only Qt's own layout finds).
    uint32_t Glyph(unsigned char byte);
    // The font the glyphs index, for drawing without a text layout.
    const QRawFont& RawFont();

    // How much of each pixel a byte's glyph covers, as Qt's rasterizer
    // draws it in this face: a map of width x height values 0..255 whose
    // top-left pixel lies at (left, top) from the pen's point on the
    // baseline, stored in rows of stride values (a multiple of four, the
    // values past width 0). Empty for a glyph without ink. Each row's ink
    // lies from first up to end: the rest of the row is never touched.
    struct RowInk {
        uint16_t first = 0;
        uint16_t end = 0;
    };
    struct Coverage {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int stride = 0;
        std::vector<uint8_t> alpha;
        std::vector<RowInk> rows;
        // The map blended once over one background colour in one text
        // colour: where the glyph is laid over that background, as text
        // mostly is, its pixels are copied instead of blended again. Two,
        // for a text colour and a link colour on one page.
        struct Tint {
            uint32_t colour = 0;
            uint32_t back = 0;
            std::vector<uint32_t> pixels;
        };
        mutable std::array<Tint, 2> tints;
        mutable uint8_t nextTint = 0;
    };
    // The coverage of the byte's glyph (Glyph(byte) must not be 0).
    const Coverage& CoverageOf(unsigned char byte);

    // Where the underline and the strike-out lie from the baseline (down
    // positive) and how thick they are, asked of the font once.
    struct TextLines {
        bool known = false;
        qreal width = 0;
        qreal underline = 0;
        qreal strikeOut = 0;
    };
    TextLines lines;

  private:
    // No advance measured yet; a control byte keeps it, having none.
    static constexpr int Unmeasured = std::numeric_limits<int>::min();
    static constexpr std::array<int, 256> NoAdvances() {
        std::array<int, 256> a{};
        for (int& v : a) v = Unmeasured;
        return a;
    }
    int Advance(unsigned char byte) {
        const int a = advances_[byte];
        return a != Unmeasured ? a : Measure(byte);
    }
    int Measure(unsigned char byte);
    int WholeWidth(const char* text, int count);
    // Fit where the widths are not plain sums of non-negative advances.
    int FitByWidths(const char* text, int count, int maxWidth, int& fitWidth);

    std::array<int, 256> advances_ = NoAdvances();
    std::array<uint32_t, 256> glyphs_{};
    std::array<bool, 256> glyphKnown_{};
    bool rawMade_ = false;
    QRawFont raw_;
    std::array<std::unique_ptr<Coverage>, 256> coverage_;
    std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>> wholeWidths_;
};

// The face for a description, shared through the process-wide cache.
std::shared_ptr<TFontFace> FaceFor(const LOGFONT& description);

class TMetafileRecording;

// What owns the surface of a DC that is neither the screen nor a bitmap (a
// print job's device); freed with the DC.
class TDeviceOwner {
  public:
    virtual ~TDeviceOwner() = default;
};

// A device context. It draws onto a QImage (own painter, begun on the first
// drawing and ended before the image is read or replaced) or through a
// painter that its owner keeps active; a DC with neither only measures.
class TDeviceContext {
  public:
    TDeviceContext();
    ~TDeviceContext();

    // The surface.
    QImage* image = nullptr;
    QPainter* external = nullptr;
    int width = 0;
    int height = 0;
    int depth = 24;
    int technology = DT_RASDISPLAY;
    bool isScreen = false;

    // The GDI state.
    HFONT font = nullptr;
    std::shared_ptr<TFontFace> face;
    // The selected pen and brush, with their values copied: a tool's handle
    // may be freed while still selected, and the DC must not read it then.
    HPEN pen = nullptr;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    TColor penColor = clBlack;
    HBRUSH brush = nullptr;
    int brushStyle = BS_SOLID;
    TColor brushColor = clWhite;
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    int bkMode = OPAQUE;
    unsigned textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    TPoint position;
    bool hasClip = false;
    TRegion clip;

    // Bitmaps and palettes: the bitmap whose pixels image points to (a
    // memory DC's selection, or a TBitmap's own), the depth the DC was made
    // for, the selected palette (nullptr: the stock one) and what realizing
    // recorded.
    TBitmapHandle* bitmap = nullptr;
    bool isMemory = false;
    int baseDepth = 24;
    HPALETTE palette = nullptr;
    bool paletteBackground = false;
    HPALETTE realizedPalette = nullptr;
    int realizeCount = 0;
    int stretchMode = BLACKONWHITE;

    // Mapping from logical units to the DC's device pixels (SetMapMode and
    // the window and viewport origins and extents).
    int mapMode = MM_TEXT;
    TPoint windowOrg;
    TPoint viewportOrg;
    TSize windowExt{1, 1};
    TSize viewportExt{1, 1};
    // Where the DC's device pixels lie on the painter's surface: identity,
    // except while a metafile plays onto the DC under the DC's own mapping.
    QTransform base;
    // The logical-to-device mapping alone.
    QTransform Mapping() const;
    bool Mapped() const { return mapMode != MM_TEXT || !base.isIdentity(); }

    // A printer's (or a page recording's) resolution and sheet, for
    // GetDeviceCaps; width and height are the printable area.
    int logPixelsX = 96;
    int logPixelsY = 96;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    // Set on a DC that records its drawing calls into a metafile page.
    TMetafileRecording* recording = nullptr;
    std::unique_ptr<TDeviceOwner> device;

    // Points the DC at a bitmap (or at none): image, size and depth follow it.
    void Attach(TBitmapHandle* handle);

    // The painter to draw with, clip applied; nullptr when there is no surface.
    QPainter* Painter();
    // Ends the own painter, so the image may be read, copied or replaced.
    void EndPainting();
    // The painter's clip must be set again (the clip changed, or a call narrowed it).
    void InvalidateClip() { clipApplied_ = false; }
    // Surface bounds, intersected with the clip region.
    bool Visible(int x, int y) const;

  private:
    std::unique_ptr<QPainter> own_;
    bool clipApplied_ = false;
    // The painter's own transform before the mapping was first put on it.
    bool transformTouched_ = false;
    QTransform original_;
};

// Records a picture of width x height made for a bitmap or a blit (see LargestBitmapMade).
void NoteBitmapMade(int64_t width, int64_t height);

// ---- Page recordings ------------------------------------------------------------

// The state of a recording DC that one drawing call depends on.
struct TRecordedState {
    std::shared_ptr<TFontFace> face;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    TColor penColor = clBlack;
    int brushStyle = BS_SOLID;
    TColor brushColor = clWhite;
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    int bkMode = OPAQUE;
    unsigned textAlign = 0;
    TPoint position;
    bool hasClip = false;
    std::vector<TRect> clip;
    int mapMode = MM_TEXT;
    TPoint windowOrg, viewportOrg;
    TSize windowExt{1, 1}, viewportExt{1, 1};
    int stretchMode = BLACKONWHITE;
};

// The drawing calls of one page, each with the state it ran in; played
// onto any DC by calling the same layer functions there.
class TMetafileRecording {
  public:
    struct Call {
        TRecordedState state;
        std::function<void(HDC target)> replay;
    };
    std::vector<Call> calls;
};

// On a recording DC: keeps the call and answers true (the caller returns).
bool RecordCall(TDeviceContext& dc, std::function<void(HDC target)> replay);

// The Qt side of a bitmap handle: 32-bit pixels, and for device-independent
// bitmaps rows in their format besides. Whichever was written last is the
// truth: rows written through ScanLine reach the pixels before the next
// drawing or reading; drawing makes the rows stale until they are asked for.
class TBitmapHandle : public TGdiObject {
  public:
    TBitmapHandle(int width, int height, int bitsPixel);
    ~TBitmapHandle() override;

    int width = 0;
    int height = 0;
    int bitsPixel = 24;  // 1: monochrome
    QImage image;        // Format_RGB32, null when empty

    // Row format: 0 none (device-dependent), else 1, 4, 8, 15, 16, 24 or 32.
    int rowBits = 0;
    int64_t rowBytes = 0;
    std::vector<uint8_t> rows;     // top-down
    std::vector<QRgb> colorTable;  // 2 ^ rowBits entries for 8 bits or fewer
    bool rowsValid = false;
    // Rows [dirtyFrom, dirtyTo) were handed out for writing since the pixels
    // last took them: only those are decoded again, so reading a pixel after
    // writing one row costs a row, not the whole picture.
    int dirtyFrom = 0;
    int dirtyTo = 0;
    bool RowsDirty() const { return dirtyTo > dirtyFrom; }

    std::vector<TDeviceContext*> selectedIn;  // DCs whose image is ours
    TDeviceContext* painting = nullptr;       // the DC with a painter on us

    // The pixels up to date (rows flushed, any painter ended; a bitmap of 8
    // bits or fewer is brought onto its colour table).
    const QImage& Read();
    // The pixels up to date for writing; the rows become stale.
    QImage& Write();
    // A DC is about to paint on us: other painters end, rows are flushed.
    void BeginPainting(TDeviceContext* dc);
    // Row y, valid; marked written.
    uint8_t* Row(int y);
    // Switches the row format (0: none), converting the pixels.
    void SetRowFormat(int bits, const std::vector<QRgb>& table);
    // Replaces the colour table of rows of 8 bits or fewer, keeping the indices.
    void SetColorTable(const std::vector<QRgb>& table);
    // Pixels of a new size, the old ones kept where they remain, new ones white.
    void Resize(int newWidth, int newHeight);

    void DeriveRows();
    void FlushRows();
    // Decodes only the rows written since the last flush.
    void FlushDirtyRows();
};

// Rows of DIB formats to and from 32-bit pixels. bits: 1, 4, 8 (indices into
// table; an index beyond it reads black), 15 (5-5-5), 16 (5-6-5), 24, 32.
void DecodeDibRow(const uint8_t* in, int width, int bits, const std::vector<QRgb>& table,
                  QRgb* out);
// The nearest entry of a table, with a cache of the colours seen.
class TNearestColor {
  public:
    explicit TNearestColor(const std::vector<QRgb>& table) : table_(table) {}
    int Index(QRgb color);

  private:
    const std::vector<QRgb>& table_;
    std::unordered_map<QRgb, int> cache_;
};
void EncodeDibRow(const QRgb* in, int width, int bits, TNearestColor* nearest, uint8_t* out);
// The DIB formats the layer reads and writes (uncompressed, 1 to 32 bits), the
// bits of a row's pixels as the row format counts them (16-bit rows are 5-5-5),
// and the colour table a DIB of 8 bits or fewer carries.
bool DibFormatSupported(const BITMAPINFOHEADER& h);
int RowBitsOf(const BITMAPINFOHEADER& h);
std::vector<QRgb> TableOfInfo(const BITMAPINFO& info);

// The colour bits of a pixel, without alpha.
constexpr QRgb ColorBits = 0x00FFFFFF;
// The standard table of a depth: black and white, the 16 VGA colours, or the
// 256 entries of the system palette.
std::vector<QRgb> DefaultColorTable(int bits);
std::vector<QRgb> ColorTableOf(HPALETTE palette, int bits);
// A colour as the DC puts it down: resolved, and a palette-relative colour on
// an 8-bit DC mapped to its palette's nearest entry.
QRgb ResolveColor(const TDeviceContext& dc, TColor color);

// The Qt side of a bitmap.
struct TBitmapAccess {
    // The image, with painting on it ended first.
    static QImage& Image(TBitmap& bitmap);
};

// The pixels behind a DC whose painter draws straight into a 32-bit image
// (a window's buffer, a bitmap a window is rendered into): the image, where
// the DC's (0, 0) lies on it, and the parts of it the DC may change now (its
// clip, and the part of the window being painted), in image coordinates.
struct TRasterTarget {
    QImage* image = nullptr;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int dx = 0;
    int dy = 0;
    // Mostly one rectangle: kept without an allocation of its own.
    QVarLengthArray<QRect, 4> parts;
    // The colour text of this target is taken to stand on, once seen: the
    // pixel under the first glyph's corner.
    bool backKnown = false;
    uint32_t back = 0;
};
// False when the DC's drawing must go through its painter (another kind of
// surface, a transformed painter, a 1-bit or palette DC); clip, when given,
// narrows the parts to that rectangle of the DC.
bool RasterTargetOf(TDeviceContext& dc, const TRect* clip, TRasterTarget& target);
// Lays colour over the target where the coverage map says, as Qt blends a
// glyph: the pen's point at (x, y) in DC coordinates.
void BlendCoverage(TRasterTarget& target, int x, int y, const TFontFace::Coverage& coverage,
                   QRgb colour);
// Fills a rectangle of the DC (in its coordinates) with an opaque colour.
void FillDirect(TRasterTarget& target, const TRect& rect, QRgb colour);
