#pragma once

// What the device context's state, text and figures share in drawing: the
// colour a DC really puts down, rectangles put in order, and a box of pixels.

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "platform/graphics/qt_bridge_p.h"

namespace gdi_detail {

// The colour a DC really puts down: a 1-bit surface knows only black and white.
inline QColor DrawColor(const TDeviceContext& dc, TColor color) {
    QColor c = QColor(ResolveColor(dc, color));
    if (dc.depth == 1) return c.red() + c.green() + c.blue() >= 3 * 128 ? Qt::white : Qt::black;
    return c;
}

inline TRect Normalized(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {left, top, right, bottom};
}

// The pixels [left, right) x [top, bottom) in one colour.
inline void FillBox(QPainter* p, int left, int top, int right, int bottom, const QColor& color) {
    if (right > left && bottom > top)
        p->fillRect(QRect(left, top, right - left, bottom - top), color);
}

}  // namespace gdi_detail
