#include "platform/graphics/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"

namespace {

int BitsOf(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
            return 15;
        case pf16bit:
            return 16;
        case pf24bit:
            return 24;
        case pf32bit:
            return 32;
        default:
            return 0;
    }
}

TPixelFormat FormatOf(int bits) {
    switch (bits) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 15:
            return pf15bit;
        case 16:
            return pf16bit;
        case 24:
            return pf24bit;
        case 32:
            return pf32bit;
        default:
            return pfDevice;
    }
}

bool IsBlackAndWhite(const std::vector<QRgb>& table) {
    return table.size() == 2 && (table[0] & 0xFFFFFF) == 0 && (table[1] & 0xFFFFFF) == 0xFFFFFF;
}

std::unique_ptr<TPaletteHandle> PaletteOfTable(const std::vector<QRgb>& table) {
    std::vector<PALETTEENTRY> entries;
    entries.reserve(table.size());
    for (QRgb c : table)
        entries.push_back({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                           static_cast<uint8_t>(qBlue(c)), 0});
    return std::make_unique<TPaletteHandle>(std::move(entries));
}

uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Files larger than this are not pictures we would show.
constexpr int64_t MaxBmpFileBytes = int64_t(1) << 30;

}  // namespace

TBitmap::TBitmap() : depth_(ScreenColorDepth()), dc_(new TDeviceContext) {
    dc_->isMemory = true;
    dc_->baseDepth = depth_;
    dc_->depth = depth_;
    handle_ = new TBitmapHandle(0, 0, depth_);
    dc_->Attach(handle_);
}

TBitmap::TBitmap(int width, int height) : TBitmap() {
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    canvas_.reset();
    delete dc_;
    delete handle_;
}

void TBitmap::Attach(HBITMAP handle) {
    handle_ = handle;
    dc_->Attach(handle);
    width_ = handle->width;
    height_ = handle->height;
    if (canvas_) canvas_->SetHandle(dc_);
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_) return;
    if (!BitmapSizeAllowed(width, height)) throw EOutOfMemory("Bitmap too large");
    dc_->EndPainting();
    handle_->Resize(width, height);
    width_ = handle_->width;
    height_ = handle_->height;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(dc_);
    return *canvas_;
}

TColor TBitmap::Pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    QRgb rgb = handle_->Read().pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    QRgb c = ResolveColor(*dc_, color);
    if (dc_->depth == 1)
        c = qRed(c) + qGreen(c) + qBlue(c) >= 3 * 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    handle_->Write().setPixel(x, y, c);
}

void TBitmap::SetDeviceDepth(int bits) {
    depth_ = bits;
    dc_->EndPainting();  // text anti-aliasing follows the depth
    dc_->baseDepth = bits;
    dc_->depth = bits;
}

HBITMAP TBitmap::Handle() {
    return handle_;
}

void TBitmap::SetHandle(HBITMAP handle) {
    if (handle == handle_) return;
    HBITMAP old = handle_;
    if (handle == nullptr) handle = new TBitmapHandle(0, 0, depth_);
    Attach(handle);
    delete old;
    pixelFormat_ = handle->rowBits != 0     ? FormatOf(handle->rowBits)
                   : handle->bitsPixel == 1 ? pf1bit
                                            : pfDevice;
    ApplyColorTable();
}

HBITMAP TBitmap::ReleaseHandle() {
    HBITMAP handle = handle_;
    dc_->EndPainting();
    Attach(new TBitmapHandle(0, 0, depth_));
    pixelFormat_ = pfDevice;
    return handle;
}

void TBitmap::SetPalette(HPALETTE palette) {
    if (palette == palette_.get()) return;
    palette_ = CopyPalette(palette);
    ApplyColorTable();
}

void TBitmap::SetPalette(std::unique_ptr<TPaletteHandle> palette) {
    if (palette.get() == palette_.get()) {
        (void)palette.release();  // already ours
        return;
    }
    palette_ = std::move(palette);
    ApplyColorTable();
}

HPALETTE TBitmap::ReleasePalette() {
    return palette_.release();
}

void TBitmap::ApplyColorTable() {
    if (!palette_ || handle_->rowBits == 0 || handle_->rowBits > 8) return;
    dc_->EndPainting();
    handle_->SetColorTable(ColorTableOf(palette_.get(), handle_->rowBits));
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pixelFormat_ || format == pfCustom) return;
    dc_->EndPainting();
    int bits = BitsOf(format);
    std::vector<QRgb> table;
    if (bits != 0 && bits <= 8) table = ColorTableOf(palette_.get(), bits);
    // A bitmap of one bit is monochrome unless its palette has other colours.
    handle_->bitsPixel = bits == 1 && IsBlackAndWhite(table) ? 1 : (depth_ == 1 ? 24 : depth_);
    if (format == pfDevice && pixelFormat_ == pf1bit && handle_->rowBits == 0)
        handle_->bitsPixel = depth_;
    handle_->SetRowFormat(bits, table);
    dc_->baseDepth = depth_ == 1 ? 24 : depth_;
    dc_->depth = handle_->bitsPixel == 1 ? 1 : dc_->baseDepth;
    pixelFormat_ = format;
}

bool TBitmap::Monochrome() const {
    return handle_->bitsPixel == 1;
}

void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    dc_->EndPainting();
    if (value) {
        QImage& image = handle_->Write();
        handle_->SetRowFormat(0, {});
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        handle_->bitsPixel = 1;
        dc_->depth = 1;
        pixelFormat_ = pf1bit;
    } else {
        handle_->SetRowFormat(0, {});
        handle_->bitsPixel = depth_ == 1 ? 24 : depth_;
        dc_->depth = handle_->bitsPixel;
        pixelFormat_ = pfDevice;
    }
}

TBitmapHandleType TBitmap::HandleType() const {
    return handle_->rowBits != 0 ? bmDIB : bmDDB;
}

void TBitmap::SetHandleType(TBitmapHandleType type) {
    if (type == HandleType()) return;
    dc_->EndPainting();
    if (type == bmDIB) {
        if (Monochrome())
            handle_->SetRowFormat(1, DefaultColorTable(1));
        else
            handle_->SetRowFormat(24, {});
        pixelFormat_ = FormatOf(handle_->rowBits);
    } else {
        handle_->SetRowFormat(0, {});
        pixelFormat_ = Monochrome() ? pf1bit : pfDevice;
    }
}

void* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
    if (handle_->rowBits == 0) SetHandleType(bmDIB);
    dc_->EndPainting();
    return handle_->Row(y);
}

int64_t TBitmap::ScanLineBytes() const {
    int bits = handle_->rowBits != 0 ? handle_->rowBits : 24;
    return DibRowBytes(width_, bits == 15 ? 16 : bits);
}

void TBitmap::Assign(TBitmap& source) {
    if (&source == this) return;
    const QImage& pixels = source.handle_->Read();
    auto* copy = new TBitmapHandle(0, 0, source.handle_->bitsPixel);
    copy->image = pixels.copy();
    copy->width = source.handle_->width;
    copy->height = source.handle_->height;
    copy->rowBits = source.handle_->rowBits;
    copy->rowBytes = source.handle_->rowBytes;
    copy->colorTable = source.handle_->colorTable;
    copy->rows = source.handle_->rows;
    copy->rowsValid = source.handle_->rowsValid;
    HBITMAP old = handle_;
    Attach(copy);
    delete old;
    depth_ = source.depth_;
    dc_->baseDepth = source.dc_->baseDepth;
    dc_->depth = copy->bitsPixel == 1 ? 1 : dc_->baseDepth;
    pixelFormat_ = source.pixelFormat_;
    palette_ = CopyPalette(source.palette_.get());
}

// ---- BMP files --------------------------------------------------------------------

void TBitmap::LoadFromStream(TStream& stream) {
    auto invalid = [] { throw EInvalidGraphic("Bitmap image is not valid"); };
    int64_t available = stream.Size() - stream.Position();
    if (available < 26 || available > MaxBmpFileBytes) invalid();
    QByteArray data(static_cast<qsizetype>(available), Qt::Uninitialized);
    if (stream.Read(data.data(), available) != available) invalid();
    const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
    if (b[0] != 'B' || b[1] != 'M') invalid();

    // The header tells the depth the file keeps; Qt's reader decodes the pixels.
    uint32_t headerSize = U32(b + 14);
    int64_t width = 0, height = 0;
    int planes = 1, bitCount = 0;
    uint32_t compression = BI_RGB;
    if (headerSize == 12) {
        width = U16(b + 18);
        height = U16(b + 20);
        planes = U16(b + 22);
        bitCount = U16(b + 24);
    } else if (headerSize >= 16 && headerSize <= 124) {
        if (available < 14 + 16) invalid();
        width = static_cast<int32_t>(U32(b + 18));
        height = static_cast<int32_t>(U32(b + 22));
        planes = U16(b + 26);
        bitCount = U16(b + 28);
        if (headerSize >= 20 && available >= 34) compression = U32(b + 30);
    } else {
        invalid();
    }
    if (height < 0) height = -height;
    if (planes != 1 || width <= 0 || height <= 0 || !BitmapSizeAllowed(width, height)) invalid();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        invalid();
    int rowBits = bitCount;
    if (bitCount == 16) {
        // 5-6-5 only when the masks say so; plain 16-bit files are 5-5-5.
        uint32_t greenMask = 0;
        if (compression == BI_BITFIELDS && available >= 62) greenMask = U32(b + 14 + 40 + 4);
        rowBits = greenMask == 0x7E0 ? 16 : 15;
    }

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage decoded = reader.read();
    if (decoded.isNull() || decoded.width() != width || decoded.height() != height) invalid();

    auto* handle = new TBitmapHandle(0, 0, depth_ == 1 ? 24 : depth_);
    std::unique_ptr<TBitmapHandle> guard(handle);
    handle->width = static_cast<int>(width);
    handle->height = static_cast<int>(height);
    std::unique_ptr<TPaletteHandle> palette;
    if (rowBits <= 8) {
        if (decoded.format() == QImage::Format_Mono || decoded.format() == QImage::Format_MonoLSB)
            decoded = decoded.convertToFormat(QImage::Format_Indexed8);
        if (decoded.format() != QImage::Format_Indexed8) invalid();
        const QList<QRgb> qtTable = decoded.colorTable();
        std::vector<QRgb> fileTable(qtTable.begin(), qtTable.end());
        if (fileTable.empty()) invalid();
        if (fileTable.size() > (size_t(1) << rowBits)) fileTable.resize(size_t(1) << rowBits);
        // A one-bit file of white and black is a monochrome picture with its
        // indices the other way round.
        bool invert =
            rowBits == 1 && fileTable.size() == 2 && IsBlackAndWhite({fileTable[1], fileTable[0]});
        if (invert) std::swap(fileTable[0], fileTable[1]);
        palette = PaletteOfTable(fileTable);
        std::vector<QRgb> table = fileTable;
        table.resize(size_t(1) << rowBits, qRgb(0, 0, 0));
        handle->rowBits = rowBits;
        handle->rowBytes = DibRowBytes(width, rowBits);
        handle->colorTable = table;
        handle->rows.assign(static_cast<size_t>(handle->rowBytes * height), 0);
        int limit = 1 << rowBits;
        for (int y = 0; y < height; ++y) {
            const uchar* in = decoded.constScanLine(y);
            uint8_t* out = handle->rows.data() + handle->rowBytes * y;
            for (int x = 0; x < width; ++x) {
                // An index beyond the file's table reads as black (entry 0 of none).
                int i = in[x] < limit ? in[x] : 0;
                if (invert) i ^= 1;
                if (rowBits == 8)
                    out[x] = static_cast<uint8_t>(i);
                else if (rowBits == 4)
                    out[x >> 1] |= static_cast<uint8_t>(i << ((x & 1) ? 0 : 4));
                else
                    out[x >> 3] |= static_cast<uint8_t>(i << (7 - (x & 7)));
            }
        }
        NoteBitmapMade(width, height);
        handle->image =
            QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        if (handle->image.isNull()) throw EOutOfMemory();
        handle->rowsValid = true;
        handle->FlushRows();
        if (rowBits == 1 && IsBlackAndWhite(fileTable)) handle->bitsPixel = 1;
    } else {
        QImage pixels = decoded.convertToFormat(QImage::Format_ARGB32);
        if (pixels.isNull()) throw EOutOfMemory();
        NoteBitmapMade(width, height);
        handle->image =
            QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        if (handle->image.isNull()) throw EOutOfMemory();
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(handle->image.scanLine(y));
            for (int x = 0; x < width; ++x) out[x] = in[x] | 0xFF000000u;
        }
        handle->rowBits = rowBits;
    }

    // Only now, with the whole picture read, does the bitmap change.
    dc_->EndPainting();
    HBITMAP old = handle_;
    Attach(guard.release());
    delete old;
    palette_ = std::move(palette);
    pixelFormat_ = FormatOf(rowBits);
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void TBitmap::SaveToStream(TStream& stream) {
    int bits = handle_->rowBits != 0 ? handle_->rowBits : (Monochrome() ? 1 : 24);
    int fileBits = bits == 15 ? 16 : bits;
    int64_t rowBytes = DibRowBytes(width_, fileBits);
    uint32_t colors = fileBits <= 8 ? (1u << fileBits) : 0;
    // 5-6-5 rows say so by their masks.
    bool masks = bits == 16;
    uint32_t offset = 14 + 40 + 4 * colors + (masks ? 12 : 0);
    int64_t imageBytes = rowBytes * height_;
    std::vector<uint8_t> out(static_cast<size_t>(offset + imageBytes), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width_));
    put32(22, static_cast<uint32_t>(height_));
    put16(26, 1);
    put16(28, static_cast<uint16_t>(fileBits));
    put32(34, static_cast<uint32_t>(imageBytes));
    if (masks) {
        put32(30, BI_BITFIELDS);
        put32(54, 0xF800);
        put32(58, 0x07E0);
        put32(62, 0x001F);
    }
    std::vector<QRgb> table = handle_->colorTable;
    if (fileBits <= 8 && table.empty()) table = DefaultColorTable(fileBits);
    for (uint32_t i = 0; i < colors && i < table.size(); ++i) {
        out[54 + 4 * i] = static_cast<uint8_t>(qBlue(table[i]));
        out[55 + 4 * i] = static_cast<uint8_t>(qGreen(table[i]));
        out[56 + 4 * i] = static_cast<uint8_t>(qRed(table[i]));
    }
    dc_->EndPainting();
    const QImage& pixels = handle_->Read();
    TNearestColor nearest(table);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = out.data() + offset + rowBytes * (height_ - 1 - y);
        if (handle_->rowBits != 0 && handle_->rowsValid)
            std::memcpy(row, handle_->rows.data() + handle_->rowBytes * y,
                        static_cast<size_t>(rowBytes));
        else
            EncodeDibRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), width_, bits,
                         &nearest, row);
    }
    stream.Write(out.data(), static_cast<int64_t>(out.size()));
}

QImage& TBitmapAccess::Image(TBitmap& bitmap) {
    bitmap.dc_->EndPainting();
    return bitmap.handle_->Write();
}
