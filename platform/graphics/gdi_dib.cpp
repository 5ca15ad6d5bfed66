#include <algorithm>
#include <cstring>

#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/qt_bridge_p.h"

// Device-independent bitmaps: reading a bitmap's rows out and drawing rows in.

// ---- Device-independent bitmaps -----------------------------------------------------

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
