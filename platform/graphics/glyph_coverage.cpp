// The coverage of a face's glyphs, taken from Qt's own rasterizer once per
// glyph: the glyph is drawn white on black, and the red channel of what
// Qt drew is how much of each pixel it covers. Blending a colour by that
// coverage gives what Qt would have drawn, pixel for pixel.
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/graphics/qt_bridge_p.h"

const TFontFace::Coverage& TFontFace::CoverageOf(unsigned char byte) {
    std::unique_ptr<Coverage>& slot = coverage_[byte];
    if (slot) return *slot;
    slot = std::make_unique<Coverage>();
    Coverage& c = *slot;
    const uint32_t glyph = Glyph(byte);
    if (glyph == 0) return c;
    // Room for whatever a glyph reaches beyond its cell and advance
    // (italic overhangs, accents above the ascent).
    const int pad = std::max(8, tm.tmHeight);
    const int w = std::max(1, Width(reinterpret_cast<const char*>(&byte), 1)) + 2 * pad;
    const int h = tm.tmHeight + 2 * pad;
    const int originX = pad;
    const int originY = pad + tm.tmAscent;
    QImage scratch(w, h, QImage::Format_RGB32);
    scratch.fill(0xFF000000u);
    {
        QPainter painter(&scratch);
        painter.setPen(QColor(255, 255, 255));
        const quint32 index = glyph;
        const QPointF at(0, 0);
        QGlyphRun run;
        run.setRawFont(RawFont());
        run.setRawData(&index, &at, 1);
        painter.drawGlyphRun(QPointF(originX, originY), run);
    }
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qRed(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return c;
    c.left = left - originX;
    c.top = top - originY;
    c.width = right - left + 1;
    c.height = bottom - top + 1;
    // Rows a multiple of four wide, so that blending goes four pixels at a
    // time to the end of a row's ink.
    c.stride = (c.width + 3) & ~3;
    c.alpha.assign(static_cast<size_t>(c.stride) * static_cast<size_t>(c.height), 0);
    c.rows.resize(static_cast<size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(top + y)) + left;
        uint8_t* a = c.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(c.stride);
        int first = c.width, end = 0;
        for (int x = 0; x < c.width; ++x) {
            a[x] = static_cast<uint8_t>(qRed(row[x]));
            if (a[x] != 0) {
                first = std::min(first, x);
                end = x + 1;
            }
        }
        if (end == 0) first = 0;
        c.rows[static_cast<size_t>(y)] =
            TFontFace::RowInk{static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
    }
    return c;
}
