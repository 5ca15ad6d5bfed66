// Drawing straight into the image behind a window's painter. Qt's raster
// engine blends a glyph one pixel at a time; blending four at a time with the
// same arithmetic gives the same pixels in a fraction of the time, which on a
// short page is most of what painting it costs.
#include <QPaintEngine>
#include <QTransform>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/qt_bridge_p.h"

namespace {

bool Is32BitOpaqueFormat(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

#if defined(__SSE2__)
// x * a / 255 per channel of four pixels, rounded as Qt rounds it: the
// channels are spread to 16 bits, multiplied, and divided by 255 as
// (t + t / 256 + 128) / 256.
inline __m128i ByteMul(__m128i pixels, __m128i alpha) {
    const __m128i mask = _mm_set1_epi32(0x00FF00FF);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i ag = _mm_srli_epi16(pixels, 8);
    __m128i rb = _mm_and_si128(pixels, mask);
    ag = _mm_mullo_epi16(ag, alpha);
    rb = _mm_mullo_epi16(rb, alpha);
    rb = _mm_add_epi16(rb, _mm_srli_epi16(rb, 8));
    rb = _mm_add_epi16(rb, half);
    ag = _mm_add_epi16(ag, _mm_srli_epi16(ag, 8));
    ag = _mm_add_epi16(ag, half);
    rb = _mm_srli_epi16(rb, 8);
    ag = _mm_andnot_si128(mask, ag);
    return _mm_or_si128(ag, rb);
}
#endif

inline uint32_t ByteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xFF00FFu) * a;
    t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    t &= 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = x + ((x >> 8) & 0xFF00FFu) + 0x800080u;
    x &= 0xFF00FF00u;
    return x | t;
}

inline uint32_t BlendPixel(uint32_t dst, uint32_t c, uint32_t colour) {
    return ByteMul(colour, c) + ByteMul(dst, 255 - c);
}

#if defined(__SSE2__)
// Four pixels at dst blended by the four coverages in four.
inline void BlendFour(uint32_t* dst, uint32_t four, __m128i source) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // (c0, c0, c1, c1, c2, c2, c3, c3) in 16-bit lanes.
    __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    c = _mm_unpacklo_epi16(c, c);
    const __m128i s = ByteMul(source, c);
    __m128i* at = reinterpret_cast<__m128i*>(dst);
    const __m128i d = ByteMul(_mm_loadu_si128(at), _mm_sub_epi16(full, c));
    _mm_storeu_si128(at, _mm_add_epi32(s, d));
}
#endif

// One row: dst = colour * c + dst * (255 - c), c the coverage of each pixel,
// where the glyph's pixels over the background back are known (tinted): a pixel that is still the
// background takes its tinted value, which is what blending it gives; any other is blended.
inline void TintRow(uint32_t* dst, const uint8_t* coverage, const uint32_t* tinted, int n,
                    uint32_t colour, uint32_t back) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i source = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i background = _mm_set1_epi32(static_cast<int>(back));
    for (; i + 4 <= n; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, background)) == 0xFFFF) {
            _mm_storeu_si128(at, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tinted + i)));
            continue;
        }
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        if (four != 0) BlendFour(dst + i, four, source);
    }
#endif
    for (; i < n; ++i) {
        if (dst[i] == back)
            dst[i] = tinted[i];
        else if (const uint32_t c = coverage[i]; c != 0)
            dst[i] = BlendPixel(dst[i], c, colour);
    }
}

// A whole map laid at line (its top-left pixel), rows of stride pixels, a
// multiple of four, height rows one bytesPerLine apart: as TintRow does it
// for each row.
struct GlyphRows {
    uchar* line;
    qsizetype bytesPerLine;
    const uint8_t* coverage;
    const uint32_t* tinted;
    int stride;
    int height;
    uint32_t colour;
    uint32_t back;
};

void LayRows(const GlyphRows& g) {
    uchar* line = g.line;
    const uint8_t* coverage = g.coverage;
    const uint32_t* tinted = g.tinted;
    for (int row = 0; row < g.height; ++row) {
        TintRow(reinterpret_cast<uint32_t*>(line), coverage, tinted, g.stride, g.colour, g.back);
        line += g.bytesPerLine;
        coverage += g.stride;
        tinted += g.stride;
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The same eight pixels at a time, where the processor has them: most
// glyphs of a page's text are eight pixels wide or less, one step a row.
[[gnu::target("avx2")]] void LayRowsEight(const GlyphRows& g) {
    const __m128i source = _mm_set1_epi32(static_cast<int>(g.colour));
    const __m256i background = _mm256_set1_epi32(static_cast<int>(g.back));
    const __m128i background4 = _mm_set1_epi32(static_cast<int>(g.back));
    uchar* line = g.line;
    const uint8_t* coverage = g.coverage;
    const uint32_t* tinted = g.tinted;
    for (int row = 0; row < g.height; ++row) {
        auto* dst = reinterpret_cast<uint32_t*>(line);
        int i = 0;
        for (; i + 8 <= g.stride; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(dst + i);
            const __m256i d = _mm256_loadu_si256(at);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(d, background)) == -1) {
                _mm256_storeu_si256(
                    at, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tinted + i)));
                continue;
            }
            uint32_t four[2];
            std::memcpy(four, coverage + i, 8);
            if (four[0] != 0) BlendFour(dst + i, four[0], source);
            if (four[1] != 0) BlendFour(dst + i + 4, four[1], source);
        }
        if (i < g.stride) {
            __m128i* at = reinterpret_cast<__m128i*>(dst + i);
            const __m128i d = _mm_loadu_si128(at);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, background4)) == 0xFFFF) {
                _mm_storeu_si128(at, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tinted + i)));
            } else {
                uint32_t four;
                std::memcpy(&four, coverage + i, 4);
                if (four != 0) BlendFour(dst + i, four, source);
            }
        }
        line += g.bytesPerLine;
        coverage += g.stride;
        tinted += g.stride;
    }
}

const auto layRows = __builtin_cpu_supports("avx2") ? LayRowsEight : LayRows;
#else
const auto layRows = LayRows;
#endif

// The coverage's pixels blended over back in colour, made the first time a
// glyph is laid in that colour over that background (of the two last ones).
const std::vector<uint32_t>& TintOf(const TFontFace::Coverage& coverage, uint32_t colour,
                                    uint32_t back) {
    for (const TFontFace::Coverage::Tint& t : coverage.tints)
        if (!t.pixels.empty() && t.colour == colour && t.back == back) return t.pixels;
    TFontFace::Coverage::Tint& t = coverage.tints[coverage.nextTint];
    coverage.nextTint = static_cast<uint8_t>((coverage.nextTint + 1) % coverage.tints.size());
    t.colour = colour;
    t.back = back;
    t.pixels.resize(coverage.alpha.size());
    for (size_t i = 0; i < coverage.alpha.size(); ++i)
        t.pixels[i] = BlendPixel(back, coverage.alpha[i], colour);
    return t.pixels;
}

}  // namespace

bool RasterTargetOf(TDeviceContext& dc, const TRect* clip, TRasterTarget& target) {
    if (dc.external == nullptr || dc.depth < 24 || dc.palette != nullptr || dc.Mapped())
        return false;
    QPainter* p = dc.external;
    QPaintEngine* engine = p->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    // Writing through a shared image would part it from the one the painter draws on.
    if (!Is32BitOpaqueFormat(*image) || image->devicePixelRatio() != 1.0 || !image->isDetached())
        return false;
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return false;
    if (p->opacity() != 1.0 || p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    target.image = image;
    target.bits = image->bits();
    target.bytesPerLine = image->bytesPerLine();
    target.dx = static_cast<int>(t.dx());
    target.dy = static_cast<int>(t.dy());
    target.parts.clear();
    target.backKnown = false;
    // What the DC may draw on, in its own coordinates: its clip region (or
    // all of it), narrowed by the rectangle asked for; then the part of the
    // window being painted, and the image itself.
    auto narrowed = [&](TRect r) {
        if (clip != nullptr) {
            r = TRect{std::max(r.Left, clip->Left), std::max(r.Top, clip->Top),
                      std::min(r.Right, clip->Right), std::min(r.Bottom, clip->Bottom)};
        }
        return r.Right > r.Left && r.Bottom > r.Top ? QRect(r.Left + target.dx, r.Top + target.dy,
                                                            r.Right - r.Left, r.Bottom - r.Top)
                                                    : QRect();
    };
    const QRect whole(0, 0, image->width(), image->height());
    const QRegion system = engine->systemClip();
    // A clip of one rectangle in a window painted whole, or in one
    // rectangle of it, as a page mostly is: plain rectangles, met
    // for every text drawn.
    if ((!dc.hasClip || dc.clip.Rects.size() <= 1) && system.rectCount() <= 1) {
        if (dc.hasClip && dc.clip.Rects.empty()) return true;
        QRect r = narrowed(dc.hasClip ? dc.clip.Rects.front() : TRect{0, 0, dc.width, dc.height});
        if (!system.isEmpty()) r &= system.boundingRect();
        r &= whole;
        if (!r.isEmpty()) target.parts.push_back(r);
        return true;
    }
    QRegion allowed;
    if (dc.hasClip) {
        for (const TRect& r : dc.clip.Rects)
            if (const QRect q = narrowed(r); !q.isEmpty()) allowed += q;
    } else if (const QRect q = narrowed(TRect{0, 0, dc.width, dc.height}); !q.isEmpty()) {
        allowed += q;
    }
    if (!system.isEmpty()) allowed &= system;
    allowed &= whole;
    for (const QRect& r : allowed) target.parts.push_back(r);
    return true;
}

void BlendCoverage(TRasterTarget& target, int x, int y, const TFontFace::Coverage& coverage,
                   QRgb colour) {
    if (coverage.width <= 0) return;
    const QRect box(x + coverage.left + target.dx, y + coverage.top + target.dy, coverage.width,
                    coverage.height);
    const uint32_t source = 0xFF000000u | colour;
    const size_t stride = static_cast<size_t>(coverage.stride);
    // The common case: the map, taken to its stride, lies inside one part.
    // Every row is then taken whole, four pixels at a time with no edge to
    // mind; where the map is 0 the pixel stays as it was.
    const int right = box.left() + coverage.stride;
    const int bottom = box.top() + coverage.height;
    for (const QRect& part : target.parts) {
        if (box.left() < part.left() || box.top() < part.top() || right > part.right() + 1 ||
            bottom > part.bottom() + 1)
            continue;
        uchar* line = target.bits + box.top() * target.bytesPerLine +
                      box.left() * qsizetype(sizeof(uint32_t));
        if (!target.backKnown) {
            target.back = *reinterpret_cast<const uint32_t*>(line);
            target.backKnown = true;
        }
        layRows(GlyphRows{line, target.bytesPerLine, coverage.alpha.data(),
                          TintOf(coverage, source, target.back).data(), coverage.stride,
                          coverage.height, source, target.back});
        return;
    }
    for (const QRect& part : target.parts) {
        const QRect r = part.intersected(box);
        if (r.isEmpty()) continue;
        // The part's columns, in the map's own; as far as the part allows,
        // up to the map's stride.
        const int from = r.left() - box.left();
        const int to = std::min(part.right() + 1 - box.left(), coverage.stride);
        auto lineOf = [&](int row) {
            return reinterpret_cast<uint32_t*>(target.bits + row * target.bytesPerLine) +
                   box.left();
        };
        // What lies under the glyph is taken to be the colour of the first
        // pixel: text mostly stands on a plain background. Where it does
        // not, the pixels are blended one by one.
        const uint32_t back = lineOf(r.top())[from];
        const uint32_t* tinted = TintOf(coverage, source, back).data();
        for (int row = r.top(); row <= r.bottom(); ++row) {
            const size_t y0 = static_cast<size_t>(row - box.top());
            const TFontFace::RowInk ink = coverage.rows[y0];
            const int begin = std::max<int>(ink.first, from);
            int end = std::min<int>(ink.end, to);
            if (begin >= end) continue;
            // Past the ink the map is 0, which leaves a pixel as it is: the
            // row is taken on to a whole four where the part reaches.
            end = std::min(begin + ((end - begin + 3) & ~3), to);
            const size_t offset = y0 * stride + static_cast<size_t>(begin);
            TintRow(lineOf(row) + begin, coverage.alpha.data() + offset, tinted + offset,
                    end - begin, source, back);
        }
    }
}

void FillDirect(TRasterTarget& target, const TRect& rect, QRgb colour) {
    const QRect box(rect.Left + target.dx, rect.Top + target.dy, rect.Right - rect.Left,
                    rect.Bottom - rect.Top);
    if (box.isEmpty()) return;
    const uint32_t value = 0xFF000000u | colour;
    // White, the page colour of most pages, is a plain memset.
    const bool white = value == 0xFFFFFFFFu;
    for (const QRect& part : target.parts) {
        const QRect r = part.intersected(box);
        if (r.isEmpty()) continue;
        const int w = r.width();
        const qsizetype step = target.bytesPerLine;
        uchar* line = target.bits + r.top() * step + r.left() * qsizetype(sizeof(uint32_t));
        uchar* const end = line + r.height() * step;
        // A narrow strip (a window's frame, a bevel) is a few stores a row,
        // and often the height of the window: nothing else is done per row.
        if (w <= 2) {
            for (; line != end; line += step) {
                auto* dst = reinterpret_cast<uint32_t*>(line);
                dst[0] = value;
                dst[w - 1] = value;
            }
        } else if (w <= 8) {
            for (; line != end; line += step) {
                auto* dst = reinterpret_cast<uint32_t*>(line);
                for (int i = 0; i < w; ++i) dst[i] = value;
            }
        } else if (white) {
            for (; line != end; line += step)
                std::memset(line, 0xFF, static_cast<size_t>(w) * sizeof(uint32_t));
        } else {
            for (; line != end; line += step) {
                auto* dst = reinterpret_cast<uint32_t*>(line);
                int i = 0;
#if defined(__SSE2__)
                // Four pixels a store: a cell's colour is as wide as a page.
                const __m128i four = _mm_set1_epi32(static_cast<int>(value));
                for (; i + 4 <= w; i += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), four);
#endif
                for (; i < w; ++i) dst[i] = value;
            }
        }
    }
}
