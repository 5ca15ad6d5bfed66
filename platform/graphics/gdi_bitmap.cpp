#include "platform/graphics/gdi_bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"

// ---- Colour tables ------------------------------------------------------------

namespace {

QRgb FromEntry(const PALETTEENTRY& e) {
    return qRgb(e.peRed, e.peGreen, e.peBlue);
}

constexpr QRgb ColorBits = 0x00FFFFFF;

}  // namespace

std::vector<QRgb> DefaultColorTable(int bits) {
    if (bits == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bits == 4) {
        return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    }
    std::vector<QRgb> table(256, qRgb(0, 0, 0));
    PALETTEENTRY entries[256];
    unsigned n = GetSystemPaletteEntries(nullptr, 0, 256, entries);
    for (unsigned i = 0; i < n; ++i) table[i] = FromEntry(entries[i]);
    return table;
}

std::vector<QRgb> ColorTableOf(HPALETTE palette, int bits) {
    if (palette == nullptr || palette->Entries.empty()) return DefaultColorTable(bits);
    size_t size = size_t(1) << bits;
    std::vector<QRgb> table(size, qRgb(0, 0, 0));
    for (size_t i = 0; i < size && i < palette->Entries.size(); ++i)
        table[i] = FromEntry(palette->Entries[i]);
    return table;
}

int TNearestColor::Index(QRgb color) {
    color |= 0xFF000000u;
    auto found = cache_.find(color);
    if (found != cache_.end()) return found->second;
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < table_.size(); ++i) {
        int dr = qRed(color) - qRed(table_[i]);
        int dg = qGreen(color) - qGreen(table_[i]);
        int db = qBlue(color) - qBlue(table_[i]);
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) break;
        }
    }
    if (cache_.size() < 65536) cache_.emplace(color, best);
    return best;
}

QRgb ResolveColor(const TDeviceContext& dc, TColor color) {
    TColor rgb = ColorToRGB(color);
    QRgb c = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    bool paletteRelative = (color & SystemColorBase) == 0 && (color & PaletteRelativeFlag) != 0;
    if (paletteRelative && dc.depth == 8 && dc.palette != nullptr && !dc.palette->Entries.empty()) {
        unsigned i = GetNearestPaletteIndex(dc.palette, rgb);
        c = FromEntry(dc.palette->Entries[i]);
    }
    return c;
}

// ---- Rows -------------------------------------------------------------------------

namespace {

// 5 and 6 bits widened to 8 by scaling to the full range, rounded; the
// top bits of the result are the narrow value again.
inline int Widen5(int v) {
    return (v * 255 + 15) / 31;
}
inline int Widen6(int v) {
    return (v * 255 + 31) / 63;
}

inline QRgb TableColor(const std::vector<QRgb>& table, unsigned index) {
    return index < table.size() ? (table[index] | 0xFF000000u) : qRgb(0, 0, 0);
}

}  // namespace

int64_t DibRowBytes(int64_t width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    return ((width * bitCount + 31) / 32) * 4;
}

int64_t DibImageBytes(const BITMAPINFOHEADER& header) {
    int64_t height = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    if (!BitmapSizeAllowed(header.biWidth, height)) return 0;
    return DibRowBytes(header.biWidth, header.biBitCount) * height;
}

void DecodeDibRow(const uint8_t* in, int width, int bits, const std::vector<QRgb>& table,
                  QRgb* out) {
    switch (bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = TableColor(table, (in[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = TableColor(table, (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
            break;
        case 8:
            for (int x = 0; x < width; ++x) out[x] = TableColor(table, in[x]);
            break;
        case 15:
        case 16:
            for (int x = 0; x < width; ++x) {
                int v = in[2 * x] | (in[2 * x + 1] << 8);
                if (bits == 15)
                    out[x] = qRgb(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
                else
                    out[x] = qRgb(Widen5((v >> 11) & 31), Widen6((v >> 5) & 63), Widen5(v & 31));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        case 32:
            for (int x = 0; x < width; ++x) out[x] = qRgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
            break;
        default:
            std::fill_n(out, width, qRgb(0, 0, 0));
            break;
    }
}

void EncodeDibRow(const QRgb* in, int width, int bits, TNearestColor* nearest, uint8_t* out) {
    switch (bits) {
        case 1:
        case 4:
            std::memset(out, 0, static_cast<size_t>(DibRowBytes(width, bits)));
            for (int x = 0; x < width; ++x) {
                int i = nearest != nullptr ? nearest->Index(in[x]) : 0;
                if (bits == 1)
                    out[x >> 3] |= static_cast<uint8_t>((i & 1) << (7 - (x & 7)));
                else
                    out[x >> 1] |= static_cast<uint8_t>((i & 15) << ((x & 1) ? 0 : 4));
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(nearest != nullptr ? nearest->Index(in[x]) : 0);
            break;
        case 15:
        case 16:
            for (int x = 0; x < width; ++x) {
                int r = qRed(in[x]) >> 3, b = qBlue(in[x]) >> 3;
                int v = bits == 15 ? (r << 10) | ((qGreen(in[x]) >> 3) << 5) | b
                                   : (r << 11) | ((qGreen(in[x]) >> 2) << 5) | b;
                out[2 * x] = static_cast<uint8_t>(v);
                out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                out[3 * x] = static_cast<uint8_t>(qBlue(in[x]));
                out[3 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
                out[3 * x + 2] = static_cast<uint8_t>(qRed(in[x]));
            }
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                out[4 * x] = static_cast<uint8_t>(qBlue(in[x]));
                out[4 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
                out[4 * x + 2] = static_cast<uint8_t>(qRed(in[x]));
                out[4 * x + 3] = 0;
            }
            break;
        default:
            break;
    }
}

// ---- Bitmap handles -----------------------------------------------------------------

namespace {
std::atomic<int64_t> largestBitmapMade{0};
}  // namespace

void NoteBitmapMade(int64_t width, int64_t height) {
    const int64_t pixels = width * height;
    int64_t seen = largestBitmapMade.load();
    while (pixels > seen && !largestBitmapMade.compare_exchange_weak(seen, pixels)) {
    }
}

int64_t LargestBitmapMade() {
    return largestBitmapMade.load();
}

void ResetLargestBitmapMade() {
    largestBitmapMade = 0;
}

bool BitmapSizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= MaxBitmapSide && height <= MaxBitmapSide &&
           width * height <= MaxBitmapPixels;
}

TBitmapHandle::TBitmapHandle(int w, int h, int bits) : bitsPixel(bits) {
    if (!BitmapSizeAllowed(w, h)) w = h = 0;
    width = w;
    height = h;
    if (w > 0 && h > 0) {
        NoteBitmapMade(w, h);
        image = QImage(w, h, QImage::Format_RGB32);
        if (image.isNull())
            width = height = 0;  // Qt could not have the memory
        else
            image.fill(Qt::black);
    }
}

TBitmapHandle::~TBitmapHandle() {
    for (TDeviceContext* dc : std::vector<TDeviceContext*>(selectedIn)) {
        dc->EndPainting();
        dc->bitmap = nullptr;
        dc->image = nullptr;
        dc->width = dc->height = 0;
    }
}

void TBitmapHandle::BeginPainting(TDeviceContext* dc) {
    if (painting != nullptr && painting != dc) painting->EndPainting();
    if (RowsDirty()) {
        if (painting != nullptr) painting->EndPainting();
        FlushDirtyRows();
    }
    painting = dc;
    rowsValid = false;
}

const QImage& TBitmapHandle::Read() {
    if (painting != nullptr) painting->EndPainting();
    if (RowsDirty()) FlushDirtyRows();
    // Drawing on a bitmap of 8 bits or fewer (or 15/16) lands on its colours.
    if (rowBits != 0 && rowBits != 24 && rowBits != 32 && !rowsValid) {
        DeriveRows();
        FlushRows();
    }
    return image;
}

QImage& TBitmapHandle::Write() {
    Read();
    rowsValid = false;
    return image;
}

void TBitmapHandle::DeriveRows() {
    if (rowBits == 0 || image.isNull()) return;
    rowBytes = DibRowBytes(width, rowBits == 15 ? 16 : rowBits);
    rows.assign(static_cast<size_t>(rowBytes * height), 0);
    TNearestColor nearest(colorTable);
    for (int y = 0; y < height; ++y)
        EncodeDibRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, rowBits,
                     &nearest, rows.data() + rowBytes * y);
    rowsValid = true;
    dirtyFrom = dirtyTo = 0;
}

void TBitmapHandle::FlushRows() {
    dirtyFrom = 0;
    dirtyTo = height;
    FlushDirtyRows();
}

void TBitmapHandle::FlushDirtyRows() {
    const int from = std::max(dirtyFrom, 0), to = std::min(dirtyTo, height);
    dirtyFrom = dirtyTo = 0;
    if (rowBits == 0 || image.isNull() || !rowsValid) return;
    for (int y = from; y < to; ++y)
        DecodeDibRow(rows.data() + rowBytes * y, width, rowBits, colorTable,
                     reinterpret_cast<QRgb*>(image.scanLine(y)));
}

uint8_t* TBitmapHandle::Row(int y) {
    if (y < 0 || y >= height || rowBits == 0) return nullptr;
    if (painting != nullptr) painting->EndPainting();
    if (!rowsValid) DeriveRows();
    if (!RowsDirty()) {
        dirtyFrom = y;
        dirtyTo = y + 1;
    } else {
        dirtyFrom = std::min(dirtyFrom, y);
        dirtyTo = std::max(dirtyTo, y + 1);
    }
    return rows.data() + rowBytes * y;
}

void TBitmapHandle::SetRowFormat(int bits, const std::vector<QRgb>& table) {
    Read();
    rowBits = bits;
    colorTable = bits != 0 && bits <= 8 ? table : std::vector<QRgb>();
    rows.clear();
    rowsValid = false;
    dirtyFrom = dirtyTo = 0;
    if (bits != 0) {
        DeriveRows();
        FlushRows();  // the pixels now show what the rows can hold
    }
}

void TBitmapHandle::SetColorTable(const std::vector<QRgb>& table) {
    if (rowBits == 0 || rowBits > 8) return;
    Read();
    if (!rowsValid) DeriveRows();
    colorTable = table;
    colorTable.resize(size_t(1) << rowBits, qRgb(0, 0, 0));
    FlushRows();
}

void TBitmapHandle::Resize(int newWidth, int newHeight) {
    if (!BitmapSizeAllowed(newWidth, newHeight)) return;
    const QImage& old = Read();
    QImage resized;
    if (newWidth > 0 && newHeight > 0) {
        NoteBitmapMade(newWidth, newHeight);
        resized = QImage(newWidth, newHeight, QImage::Format_RGB32);
        if (resized.isNull()) return;
        resized.fill(Qt::white);
        int w = std::min(width, newWidth), h = std::min(height, newHeight);
        for (int y = 0; y < h; ++y)
            std::memcpy(resized.scanLine(y), old.constScanLine(y), static_cast<size_t>(w) * 4);
    }
    image = std::move(resized);
    width = image.isNull() ? 0 : newWidth;
    height = image.isNull() ? 0 : newHeight;
    rowsValid = false;
    rows.clear();
    for (TDeviceContext* dc : selectedIn) {
        dc->width = width;
        dc->height = height;
        dc->InvalidateClip();
    }
}

void TDeviceContext::Attach(TBitmapHandle* handle) {
    if (bitmap == handle) return;
    EndPainting();
    if (bitmap != nullptr) {
        auto& list = bitmap->selectedIn;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    bitmap = handle;
    image = handle != nullptr ? &handle->image : nullptr;
    width = handle != nullptr ? handle->width : 0;
    height = handle != nullptr ? handle->height : 0;
    if (handle != nullptr) handle->selectedIn.push_back(this);
    depth = handle != nullptr && handle->bitsPixel == 1 ? 1 : baseDepth;
    InvalidateClip();
}

namespace {

TBitmapHandle& StockBitmap() {
    // The 1 x 1 monochrome bitmap of every new memory DC; it belongs to the system.
    static TBitmapHandle* stock = [] {
        auto* b = new TBitmapHandle(1, 1, 1);
        return b;
    }();
    return *stock;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, int /*planes*/, int bitsPixel, const void* bits) {
    if (!BitmapSizeAllowed(width, height)) return nullptr;
    auto* bitmap = new TBitmapHandle(width, height, bitsPixel == 1 ? 1 : std::max(4, bitsPixel));
    if (bits != nullptr && bitsPixel == 1 && !bitmap->image.isNull()) {
        // Rows of whole 16-bit words, most significant bit first.
        const auto* in = static_cast<const uint8_t*>(bits);
        int64_t stride = ((int64_t(width) + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = (in[stride * y + x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255)
                                                                     : qRgb(0, 0, 0);
        }
    }
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!BitmapSizeAllowed(width, height)) return nullptr;
    int depth = dc == nullptr ? ScreenColorDepth() : dc->isScreen ? ScreenColorDepth() : dc->depth;
    if (dc != nullptr && dc->isMemory && dc->bitmap != nullptr && dc->bitmap->bitsPixel == 1)
        depth = 1;
    if (dc != nullptr && dc->isMemory && dc->bitmap == nullptr) depth = 1;
    return new TBitmapHandle(width, height, depth == 1 ? 1 : depth);
}

bool DeleteObject(HBITMAP bitmap) {
    return DeleteObject(static_cast<HGDIOBJ>(bitmap));
}

int GetObject(HBITMAP bitmap, int size, BITMAP* description) {
    if (bitmap == nullptr || description == nullptr || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP b;
    b.bmWidth = bitmap->width;
    b.bmHeight = bitmap->height;
    b.bmPlanes = 1;
    b.bmBitsPixel =
        bitmap->rowBits != 0 ? (bitmap->rowBits == 15 ? 16 : bitmap->rowBits) : bitmap->bitsPixel;
    b.bmWidthBytes = static_cast<int>(((int64_t(bitmap->width) * b.bmBitsPixel + 15) / 16) * 2);
    *description = b;
    return static_cast<int>(sizeof(BITMAP));
}

HDC CreateCompatibleDC(HDC dc) {
    auto* memory = new TDeviceContext;
    memory->isMemory = true;
    memory->baseDepth = dc == nullptr || dc->isScreen ? ScreenColorDepth()
                                                      : (dc->isMemory ? dc->baseDepth : dc->depth);
    memory->technology = dc != nullptr ? dc->technology : DT_RASDISPLAY;
    memory->Attach(&StockBitmap());
    return memory;
}

bool DeleteDC(HDC dc) {
    if (dc == nullptr || !dc->isMemory) return false;
    delete dc;
    return true;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (dc == nullptr || bitmap == nullptr || !dc->isMemory) return nullptr;
    HBITMAP previous = dc->bitmap != nullptr ? dc->bitmap : &StockBitmap();
    dc->Attach(bitmap);
    return previous;
}

HBITMAP GetCurrentBitmap(HDC dc) {
    return dc != nullptr && dc->isMemory ? dc->bitmap : nullptr;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc) {
    return dc != nullptr ? dc->stretchMode : 0;
}

// ---- Raster operations ------------------------------------------------------------

uint32_t ApplyRop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) {
        case SRCCOPY:
            return s & ColorBits;
        case SRCPAINT:
            return (s | d) & ColorBits;
        case SRCAND:
            return s & d & ColorBits;
        case SRCINVERT:
            return (s ^ d) & ColorBits;
        case NOTSRCCOPY:
            return ~s & ColorBits;
        case ROP_DSna:
            return d & ~s & ColorBits;
        case BLACKNESS:
            return 0;
        case WHITENESS:
            return ColorBits;
        case PATCOPY:
            return p & ColorBits;
        default:
            break;
    }
    // Any other code by its truth table: bit (P S D) of the table byte.
    unsigned table = (rop >> 16) & 0xFF;
    uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (((table >> i) & 1) == 0) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & ColorBits;
}

namespace {

bool UsesSource(uint32_t rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// The rectangles of dc that may be drawn, within box.
std::vector<TRect> DrawableParts(const TDeviceContext& dc, const TRect& box) {
    std::vector<TRect> parts;
    TRect surface{0, 0, dc.width, dc.height};
    auto clipTo = [](TRect a, const TRect& b) {
        return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                     std::min(a.Bottom, b.Bottom)};
    };
    TRect within = clipTo(box, surface);
    if (within.IsEmpty()) return parts;
    if (!dc.hasClip) {
        parts.push_back(within);
        return parts;
    }
    for (const TRect& r : dc.clip.Rects) {
        TRect part = clipTo(within, r);
        if (!part.IsEmpty()) parts.push_back(part);
    }
    return parts;
}

// Source pixels as the destination takes them (colour <-> monochrome).
struct SourceConversion {
    bool toMono = false;
    bool toColor = false;
    QRgb sourceBack = 0;
    QRgb back = 0;
    QRgb text = 0;

    uint32_t operator()(uint32_t s) const {
        s &= ColorBits;
        if (toMono) return s == (sourceBack & ColorBits) ? ColorBits : 0;
        if (toColor) return s != 0 ? (back & ColorBits) : (text & ColorBits);
        return s;
    }
};

SourceConversion ConversionFor(const TDeviceContext& dst, const TDeviceContext* src) {
    SourceConversion c;
    if (src == nullptr) return c;
    bool srcMono = src->depth == 1, dstMono = dst.depth == 1;
    if (!srcMono && dstMono) {
        c.toMono = true;
        c.sourceBack = ResolveColor(*src, src->bkColor);
    } else if (srcMono && !dstMono) {
        c.toColor = true;
        c.back = ResolveColor(dst, dst.bkColor);
        c.text = ResolveColor(dst, dst.textColor);
    }
    return c;
}

uint32_t PatternOf(const TDeviceContext& dc) {
    if (dc.brushStyle == BS_NULL) return 0;
    uint32_t p = ResolveColor(dc, dc.brushColor) & ColorBits;
    if (dc.depth == 1) {
        int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
        p = sum >= 3 * 128 ? ColorBits : 0;
    }
    return p;
}

// For destination positions of a row or column of n, the first source
// position and how many source positions fall onto each (at least one). Only
// the positions a blit draws are worked out, however large the destination.
struct Span {
    int first;
    int count;
};

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

class SpanTable {
  public:
    // Positions [lo, hi) of n, counted from the destination's start.
    SpanTable(int64_t lo, int64_t hi, int64_t n, int64_t from, int64_t sourceCount, bool mirror)
        : lo_(lo) {
        spans_.reserve(static_cast<size_t>(std::max<int64_t>(0, hi - lo)));
        for (int64_t i = lo; i < hi; ++i) {
            const int64_t k = mirror ? n - 1 - i : i;
            const int64_t a = k * sourceCount / n;
            int64_t b = (k + 1) * sourceCount / n;
            if (b <= a) b = a + 1;
            spans_.push_back({ClampToInt(from + a), ClampToInt(b - a)});
        }
    }
    const Span& operator[](int64_t i) const { return spans_[static_cast<size_t>(i - lo_)]; }

  private:
    int64_t lo_;
    std::vector<Span> spans_;
};

// The smallest rectangle holding all parts.
TRect BoundsOf(const std::vector<TRect>& parts) {
    TRect bounds = parts.front();
    for (const TRect& r : parts) {
        bounds.Left = std::min(bounds.Left, r.Left);
        bounds.Top = std::min(bounds.Top, r.Top);
        bounds.Right = std::max(bounds.Right, r.Right);
        bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
    }
    return bounds;
}

// The destination box of a blit, held to the range of coordinates.
TRect BoxOf(int64_t x, int64_t y, int64_t w, int64_t h) {
    return TRect{ClampToInt(x), ClampToInt(y), ClampToInt(x + w), ClampToInt(y + h)};
}

// A window DC or printer: no pixels of ours to combine with, so the raster
// operations Qt's painter knows are used and others fall back to a copy.
bool BlitThroughPainter(TDeviceContext& dc, int x, int y, int w, int h, const QImage& source,
                        uint32_t rop) {
    QPainter* p = dc.Painter();
    if (p == nullptr) return false;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
        case SRCAND:
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case SRCPAINT:
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case SRCINVERT:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        case NOTSRCCOPY:
            mode = QPainter::RasterOp_NotSource;
            break;
        case ROP_DSna:
            mode = QPainter::RasterOp_NotSourceAndDestination;
            break;
        default:
            break;
    }
    p->save();
    p->setCompositionMode(mode);
    p->drawImage(QRect(x, y, w, h), source);
    p->restore();
    return true;
}

// The heart of BitBlt, StretchBlt and StretchDIBits: source pixels come from
// sample(sx, sy) (false when outside the source). Only the part of the
// destination that may be drawn is visited, so a blit costs what it shows.
template <typename Sample>
bool Blit(TDeviceContext& dc, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sw, int64_t sh,
          bool mirrorX, bool mirrorY, int64_t sx0, int64_t sy0, uint32_t rop,
          const SourceConversion& convert, Sample sample) {
    if (w <= 0 || h <= 0) return true;
    const bool throughPainter = dc.image == nullptr || dc.bitmap == nullptr;
    if (throughPainter && dc.external == nullptr) return dc.image == nullptr;
    std::vector<TRect> parts = DrawableParts(dc, BoxOf(x, y, w, h));
    if (parts.empty()) return true;
    const TRect bounds = BoundsOf(parts);
    const SpanTable cols(bounds.Left - x, bounds.Right - x, w, sx0, sw, mirrorX);
    const SpanTable rowsOf(bounds.Top - y, bounds.Bottom - y, h, sy0, sh, mirrorY);
    if (throughPainter) {
        // Gather the stretched source of the visible part and let the painter combine it.
        NoteBitmapMade(bounds.Width(), bounds.Height());
        QImage picture(bounds.Width(), bounds.Height(), QImage::Format_RGB32);
        if (picture.isNull()) return false;
        for (int j = 0; j < bounds.Height(); ++j) {
            auto* out = reinterpret_cast<QRgb*>(picture.scanLine(j));
            const Span& rs = rowsOf[int64_t{bounds.Top} + j - y];
            for (int i = 0; i < bounds.Width(); ++i) {
                uint32_t s = 0;
                sample(cols[int64_t{bounds.Left} + i - x].first, rs.first, s);
                out[i] = 0xFF000000u | convert(s);
            }
        }
        return BlitThroughPainter(dc, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
                                  picture, rop);
    }
    QImage& target = dc.bitmap->Write();
    uint32_t pattern = PatternOf(dc);
    bool needSource = UsesSource(rop);
    bool shrinkX = sw > w, shrinkY = sh > h;
    int combine = dc.stretchMode;
    for (const TRect& part : parts) {
        for (int ty = part.Top; ty < part.Bottom; ++ty) {
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(ty));
            const Span& rs = rowsOf[ty - y];
            for (int tx = part.Left; tx < part.Right; ++tx) {
                uint32_t s = 0;
                if (needSource) {
                    const Span& cs = cols[tx - x];
                    if ((!shrinkX && !shrinkY) || combine == COLORONCOLOR) {
                        if (!sample(cs.first, rs.first, s)) continue;
                        s = convert(s);
                    } else {
                        // Several source pixels onto one: AND, OR or average them.
                        uint32_t acc = combine == BLACKONWHITE ? ColorBits : 0;
                        int64_t r = 0, g = 0, b = 0, n = 0;
                        for (int j = 0; j < rs.count; ++j)
                            for (int i = 0; i < cs.count; ++i) {
                                uint32_t v = 0;
                                if (!sample(cs.first + i, rs.first + j, v)) continue;
                                v = convert(v);
                                if (combine == BLACKONWHITE)
                                    acc &= v;
                                else if (combine == WHITEONBLACK)
                                    acc |= v;
                                r += (v >> 16) & 0xFF;
                                g += (v >> 8) & 0xFF;
                                b += v & 0xFF;
                                ++n;
                            }
                        if (n == 0) continue;
                        if (combine == HALFTONE)
                            acc =
                                uint32_t((r / n) << 16) | uint32_t((g / n) << 8) | uint32_t(b / n);
                        s = acc;
                    }
                }
                out[tx] = 0xFF000000u | ApplyRop3(rop, pattern, s, out[tx]);
            }
        }
    }
    return true;
}

// SRCCOPY of a same-sized 32-bit source without colour conversion: what
// every double-buffered paint does, so rows are copied whole instead of pixel
// by pixel. Source pixels outside the source leave the target as it is.
bool StraightCopy(TDeviceContext& dc, int64_t x, int64_t y, int64_t w, int64_t h,
                  const QImage& source, int64_t xSrc, int64_t ySrc) {
    if (source.depth() != 32) return false;
    // The part of the source rectangle that exists, moved onto the target.
    const int64_t dx = x - xSrc, dy = y - ySrc;
    int64_t left = std::max<int64_t>(xSrc, 0), top = std::max<int64_t>(ySrc, 0);
    int64_t right = std::min<int64_t>(xSrc + w, source.width());
    int64_t bottom = std::min<int64_t>(ySrc + h, source.height());
    // Only what lands on the surface.
    left = std::max(left, -dx);
    top = std::max(top, -dy);
    right = std::min<int64_t>(right, dc.width - dx);
    bottom = std::min<int64_t>(bottom, dc.height - dy);
    if (right <= left || bottom <= top) return true;
    const TRect box{static_cast<int>(left + dx), static_cast<int>(top + dy),
                    static_cast<int>(right + dx), static_cast<int>(bottom + dy)};
    if (dc.image == nullptr || dc.bitmap == nullptr) {
        QPainter* p = dc.external != nullptr ? dc.Painter() : nullptr;
        if (p == nullptr) return false;
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QPoint(box.Left, box.Top), source,
                     QRect(static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(right - left), static_cast<int>(bottom - top)));
        p->restore();
        return true;
    }
    QImage& target = dc.bitmap->Write();
    if (target.depth() != 32) return false;
    for (const TRect& part : DrawableParts(dc, box)) {
        const size_t bytes = size_t(part.Width()) * sizeof(QRgb);
        for (int ty = part.Top; ty < part.Bottom; ++ty) {
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(ty)) + part.Left;
            const auto* in =
                reinterpret_cast<const QRgb*>(source.constScanLine(ty - dy)) + (part.Left - dx);
            std::memcpy(out, in, bytes);
            for (int i = 0; i < part.Width(); ++i) out[i] |= 0xFF000000u;
        }
    }
    return true;
}

// A blit's destination and source rectangles with positive extents; a
// negative extent on one side only mirrors.
struct Extents {
    Extents(int x0, int y0, int w0, int h0, int xSrc0, int ySrc0, int wSrc0, int hSrc0)
        : x(x0), y(y0), w(w0), h(h0), xSrc(xSrc0), ySrc(ySrc0), wSrc(wSrc0), hSrc(hSrc0) {
        mirrorX = (w < 0) != (wSrc < 0);
        mirrorY = (h < 0) != (hSrc < 0);
        Normalize(x, w);
        Normalize(y, h);
        Normalize(xSrc, wSrc);
        Normalize(ySrc, hSrc);
    }
    static void Normalize(int64_t& at, int64_t& extent) {
        if (extent >= 0) return;
        at += extent;
        extent = -extent;
    }
    int64_t x, y, w, h, xSrc, ySrc, wSrc, hSrc;
    bool mirrorX, mirrorY;
};

}  // namespace

bool StretchBlt(HDC dc, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                uint32_t rop) {
    if (dc == nullptr) return false;
    bool needSource = UsesSource(rop);
    if (needSource && (src == nullptr || src->image == nullptr)) return false;
    if (dc->recording != nullptr) {
        // The source as it is now, in a bitmap of the recording's own.
        std::shared_ptr<TBitmapHandle> copy;
        TColor srcBack = clWhite, srcText = clBlack;
        if (needSource) {
            const QImage& pixels = src->bitmap != nullptr ? src->bitmap->Read() : *src->image;
            const int bits = src->bitmap != nullptr ? src->bitmap->bitsPixel : src->depth;
            copy = std::make_shared<TBitmapHandle>(0, 0, bits);
            copy->width = pixels.width();
            copy->height = pixels.height();
            copy->image = pixels.copy();
            srcBack = src->bkColor;
            srcText = src->textColor;
        }
        return RecordCall(*dc, [=](HDC t) {
            HDC memory = nullptr;
            if (copy) {
                memory = CreateCompatibleDC(t);
                SelectObject(memory, copy.get());
                SetBkColor(memory, srcBack);
                SetTextColor(memory, srcText);
            }
            StretchBlt(t, x, y, w, h, memory, xSrc, ySrc, wSrc, hSrc, rop);
            if (memory != nullptr) DeleteDC(memory);
        });
    }
    // Negative extents mirror; the arithmetic is wide, so no extent overflows.
    const Extents e(x, y, w, h, xSrc, ySrc, wSrc, hSrc);
    if (needSource && (e.wSrc == 0 || e.hSrc == 0)) return false;
    const QImage* source = nullptr;
    if (needSource) {
        source = src->bitmap != nullptr ? &src->bitmap->Read() : src->image;
        if (src == dc && source != nullptr) {
            // Copying within one surface: read from a snapshot.
            static thread_local QImage snapshot;
            snapshot = source->copy();
            source = &snapshot;
        }
    }
    int sw = source != nullptr ? source->width() : 0, sh = source != nullptr ? source->height() : 0;
    SourceConversion convert = needSource ? ConversionFor(*dc, src) : SourceConversion{};
    if (rop == SRCCOPY && source != nullptr && !e.mirrorX && !e.mirrorY && e.wSrc == e.w &&
        e.hSrc == e.h && !convert.toMono && !convert.toColor &&
        StraightCopy(*dc, e.x, e.y, e.w, e.h, *source, e.xSrc, e.ySrc))
        return true;
    auto sample = [source, sw, sh](int sx, int sy, uint32_t& value) {
        if (source == nullptr) return true;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return false;
        value = reinterpret_cast<const QRgb*>(source->constScanLine(sy))[sx];
        return true;
    };
    return Blit(*dc, e.x, e.y, e.w, e.h, needSource ? e.wSrc : e.w, needSource ? e.hSrc : e.h,
                e.mirrorX, e.mirrorY, e.xSrc, e.ySrc, rop, convert, sample);
}

bool BitBlt(HDC dc, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, uint32_t rop) {
    if (w < 0 || h < 0) return false;
    return StretchBlt(dc, x, y, w, h, src, xSrc, ySrc, w, h, rop);
}

bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop) {
    if (UsesSource(rop)) return false;
    return StretchBlt(dc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

// ---- Device-independent bitmaps -----------------------------------------------------

namespace {

bool DibFormatSupported(const BITMAPINFOHEADER& h) {
    if (h.biCompression != BI_RGB) return false;
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

int RowBitsOf(const BITMAPINFOHEADER& h) {
    return h.biBitCount == 16 ? 15 : h.biBitCount;
}

std::vector<QRgb> TableOfInfo(const BITMAPINFO& info) {
    int bits = info.bmiHeader.biBitCount;
    if (bits > 8) return {};
    size_t size = size_t(1) << bits;
    size_t used =
        info.bmiHeader.biClrUsed == 0 ? size : std::min<size_t>(info.bmiHeader.biClrUsed, size);
    std::vector<QRgb> table(size, qRgb(0, 0, 0));
    for (size_t i = 0; i < used; ++i)
        table[i] =
            qRgb(info.bmiColors[i].rgbRed, info.bmiColors[i].rgbGreen, info.bmiColors[i].rgbBlue);
    return table;
}

}  // namespace

int GetDIBits(HDC dc, HBITMAP bitmap, unsigned start, unsigned count, void* bits, BITMAPINFO* info,
              unsigned usage) {
    if (bitmap == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Only asked for the format.
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<uint16_t>(bitmap->bitsPixel == 1 ? 1 : 24);
    }
    if (!DibFormatSupported(h) || h.biWidth != bitmap->width) return 0;
    int height = bitmap->height;
    h.biSizeImage = static_cast<uint32_t>(DibRowBytes(h.biWidth, h.biBitCount) * height);
    int bitsOut = RowBitsOf(h);
    std::vector<QRgb> table;
    if (bitsOut <= 8) {
        if (bitmap->rowBits == bitsOut && !bitmap->colorTable.empty())
            table = bitmap->colorTable;
        else if (dc != nullptr && dc->palette != nullptr)
            table = ColorTableOf(dc->palette, bitsOut);
        else
            table = DefaultColorTable(bitsOut);
        table.resize(size_t(1) << bitsOut, qRgb(0, 0, 0));
        for (size_t i = 0; i < table.size(); ++i)
            info->bmiColors[i] = {static_cast<uint8_t>(qBlue(table[i])),
                                  static_cast<uint8_t>(qGreen(table[i])),
                                  static_cast<uint8_t>(qRed(table[i])), 0};
        h.biClrUsed = 0;
    }
    if (bits == nullptr) return height > 0 ? height : 1;
    if (height == 0 || start >= static_cast<unsigned>(height)) return 0;
    unsigned n = std::min<unsigned>(count, static_cast<unsigned>(height) - start);
    int64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    bool bottomUp = h.biHeight > 0;
    auto* out = static_cast<uint8_t*>(bits);
    bool sameRows = bitmap->rowBits == bitsOut && bitmap->rowsValid;
    const QImage& pixels = bitmap->Read();
    TNearestColor nearest(table);
    for (unsigned i = 0; i < n; ++i) {
        // Row i of the output holds scan line start + i, counted from the bottom
        // of a bottom-up DIB and from the top of a top-down one.
        unsigned scan = start + i;
        int y = bottomUp ? height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        uint8_t* row = out + rowBytes * i;
        if (sameRows || (bitmap->rowBits == bitsOut && bitmap->rowsValid)) {
            std::memcpy(row, bitmap->rows.data() + bitmap->rowBytes * y,
                        static_cast<size_t>(rowBytes));
        } else {
            std::memset(row, 0, static_cast<size_t>(rowBytes));
            EncodeDibRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), h.biWidth, bitsOut,
                         &nearest, row);
        }
    }
    return static_cast<int>(n);
}

int SetDIBits(HDC /*dc*/, HBITMAP bitmap, unsigned start, unsigned count, const void* bits,
              const BITMAPINFO* info, unsigned usage) {
    if (bitmap == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!DibFormatSupported(h) || h.biWidth <= 0) return 0;
    int64_t dibHeight = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (!BitmapSizeAllowed(h.biWidth, dibHeight)) return 0;
    std::vector<QRgb> table = TableOfInfo(*info);
    int64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    QImage& pixels = bitmap->Write();
    if (pixels.isNull()) return 0;
    int w = std::min<int>(h.biWidth, bitmap->width);
    std::vector<QRgb> line(static_cast<size_t>(h.biWidth));
    const auto* in = static_cast<const uint8_t*>(bits);
    int written = 0;
    for (unsigned i = 0; i < count; ++i) {
        int64_t scan = int64_t(start) + i;
        if (scan >= dibHeight) break;
        int64_t y = h.biHeight > 0 ? dibHeight - 1 - scan : scan;
        if (y < 0 || y >= bitmap->height) continue;
        DecodeDibRow(in + rowBytes * i, h.biWidth, RowBitsOf(h), table, line.data());
        auto* out = reinterpret_cast<QRgb*>(pixels.scanLine(static_cast<int>(y)));
        for (int x = 0; x < w; ++x) {
            QRgb c = line[size_t(x)];
            if (bitmap->bitsPixel == 1)
                c = (c & ColorBits) == ColorBits ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            out[x] = c;
        }
        ++written;
    }
    return written;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, unsigned usage) {
    if (header == nullptr || header->biWidth < 0) return nullptr;
    int64_t height = header->biHeight < 0 ? -int64_t(header->biHeight) : int64_t(header->biHeight);
    if (!BitmapSizeAllowed(header->biWidth, height)) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, header->biWidth, static_cast<int>(height));
    if (bitmap == nullptr) return nullptr;
    if ((init & CBM_INIT) != 0 && bits != nullptr && info != nullptr)
        SetDIBits(dc, bitmap, 0, static_cast<unsigned>(height), bits, info, usage);
    return bitmap;
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, unsigned usage, uint32_t rop) {
    if (dc == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& hd = info->bmiHeader;
    if (!DibFormatSupported(hd) || hd.biWidth <= 0 || hd.biHeight == 0) return 0;
    int64_t dibHeight = hd.biHeight < 0 ? -int64_t(hd.biHeight) : int64_t(hd.biHeight);
    if (!BitmapSizeAllowed(hd.biWidth, dibHeight)) return 0;
    if (dc->recording != nullptr) {
        const int64_t size = DibImageBytes(hd);
        if (size <= 0) return 0;
        auto copy = std::make_shared<std::vector<uint8_t>>(
            static_cast<const uint8_t*>(bits), static_cast<const uint8_t*>(bits) + size);
        auto header = std::make_shared<BITMAPINFO>(*info);
        RecordCall(*dc, [=](HDC t) {
            StretchDIBits(t, x, y, w, h, xSrc, ySrc, wSrc, hSrc, copy->data(), header.get(), usage,
                          rop);
        });
        return static_cast<int>(dibHeight);
    }
    std::vector<QRgb> table = TableOfInfo(*info);
    int64_t rowBytes = DibRowBytes(hd.biWidth, hd.biBitCount);
    const auto* in = static_cast<const uint8_t*>(bits);
    int rowBits = RowBitsOf(hd);
    bool bottomUp = hd.biHeight > 0;
    int width = hd.biWidth;
    // One decoded row at a time, as the blit walks the rows in order.
    std::vector<QRgb> line(static_cast<size_t>(width));
    int64_t decoded = -1;
    auto sample = [&](int sx, int sy, uint32_t& value) {
        if (sx < 0 || sy < 0 || sx >= width || sy >= dibHeight) return false;
        if (decoded != sy) {
            int64_t stored = bottomUp ? dibHeight - 1 - sy : sy;
            DecodeDibRow(in + rowBytes * stored, width, rowBits, table, line.data());
            decoded = sy;
        }
        value = line[size_t(sx)];
        return true;
    };
    // Negative extents mirror; the arithmetic is wide, so no extent overflows.
    const Extents e(x, y, w, h, xSrc, ySrc, wSrc, hSrc);
    if (e.wSrc == 0 || e.hSrc == 0) return 0;
    // A DIB is colour: to a monochrome DC its pixels convert by the DC's own background.
    SourceConversion convert;
    if (dc->depth == 1) {
        convert.toMono = true;
        convert.sourceBack = ResolveColor(*dc, dc->bkColor);
    }
    if (!Blit(*dc, e.x, e.y, e.w, e.h, e.wSrc, e.hSrc, e.mirrorX, e.mirrorY, e.xSrc, e.ySrc, rop,
              convert, sample))
        return 0;
    return static_cast<int>(dibHeight);
}
