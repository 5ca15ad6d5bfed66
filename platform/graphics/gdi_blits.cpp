#include <algorithm>
#include <cstring>

#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/qt_bridge_p.h"

// The blits: raster operations of a pattern, a source and a destination over
// the parts of a DC its clip leaves drawable, stretched or not.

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

// A device-independent bitmap drawn through the same blit as a DC's pixels.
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
