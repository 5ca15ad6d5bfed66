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
    c.alpha.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(top + y)) + left;
        for (int x = 0; x < c.width; ++x)
            c.alpha[static_cast<size_t>(y * c.width + x)] = static_cast<uint8_t>(qRed(row[x]));
    }
    return c;
}
