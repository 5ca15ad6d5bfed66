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
