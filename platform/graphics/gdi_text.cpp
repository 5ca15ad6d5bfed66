#include <QGlyphRun>
#include <algorithm>
#include <vector>

#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_p.h"
#include "platform/graphics/qt_bridge_p.h"

using namespace gdi_detail;

// Text: extents, metrics and output, with underline and strike-out.

namespace {

const std::shared_ptr<TFontFace>& FaceOf(HDC dc) {
    if (!dc->face) SelectObject(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return dc->face;
}

}  // namespace

// ---- Text -------------------------------------------------------------------

bool GetTextExtentPoint32(HDC dc, const char* text, int count, TSize& size) {
    if (dc == nullptr || count < 0) return false;
    TFontFace& face = *FaceOf(dc);
    size.cx = face.Width(text, count);
    size.cy = face.tm.tmHeight;
    return true;
}

bool GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int& fit,
                          TSize& size) {
    if (dc == nullptr || count < 0) return false;
    TFontFace& face = *FaceOf(dc);
    fit = face.Fit(text, count, maxExtent, size.cx);
    size.cy = face.tm.tmHeight;
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
    if (dc == nullptr) return false;
    metrics = FaceOf(dc)->tm;
    return true;
}

std::string GetTextFace(HDC dc) {
    return dc == nullptr ? std::string() : FaceOf(dc)->family;
}

namespace {

// The underline and strike-out lines of a text, placed as Qt's text layout
// places them: the underline a rounded-up offset below the baseline but
// inside the descent, the strike-out a third of the ascent above it, both as
// thick as the font's line.
const TFontFace::TextLines& LinesOf(TFontFace& face) {
    TFontFace::TextLines& lines = face.lines;
    if (!lines.known) {
        const QFontMetricsF& m = *face.metricsF;
        const qreal offset = m.underlinePos();
        lines.underline = std::ceil(offset) + 0.5;
        if (offset <= m.descent()) lines.underline = std::min(lines.underline, m.descent() - 0.5);
        lines.strikeOut = -m.ascent() / 3.0;
        lines.width = m.lineWidth();
        lines.known = true;
    }
    return lines;
}

// The lines of a text drawn at (left, baseline) by the painter.
void DrawTextLines(QPainter* p, TFontFace& face, int left, int baseline, int width) {
    const TFontFace::TextLines& lines = LinesOf(face);
    const QPen oldPen = p->pen();
    const QBrush oldBrush = p->brush();
    p->setBrush(Qt::NoBrush);
    QPen pen = oldPen;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(lines.width);
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    const qreal x1 = left;
    const qreal x2 = left + width;
    if (face.tm.tmUnderlined)
        p->drawLine(QLineF(x1, baseline + lines.underline, x2, baseline + lines.underline));
    if (face.tm.tmStruckOut)
        p->drawLine(QLineF(x1, baseline + lines.strikeOut, x2, baseline + lines.strikeOut));
    p->setPen(oldPen);
    p->setBrush(oldBrush);
}

// The row of pixels the painter's line at height y covers, where it is a
// plain row: a line no more than a pixel thick, drawn without anti-aliasing,
// lies in the row y falls in (y too near a row's edge is left to the painter).
bool LineRow(qreal y, int& row) {
    const qreal below = std::floor(y);
    const qreal fraction = y - below;
    if (fraction < 1.0 / 1024 || fraction > 1 - 1.0 / 1024) return false;
    row = static_cast<int>(below);
    return true;
}

// Where a text's lines can be put down as rows of pixels, the rows of its
// underline and strike-out (-1 where the face has none).
bool LinesAsRows(QPainter* p, TFontFace& face, int baseline, int width, int& underline,
                 int& strikeOut) {
    underline = strikeOut = -1;
    if (!face.tm.tmUnderlined && !face.tm.tmStruckOut) return true;
    const TFontFace::TextLines& lines = LinesOf(face);
    if (width <= 0 || lines.width > 1 || p->testRenderHint(QPainter::Antialiasing)) return false;
    if (face.tm.tmUnderlined && !LineRow(baseline + lines.underline, underline)) return false;
    if (face.tm.tmStruckOut && !LineRow(baseline + lines.strikeOut, strikeOut)) return false;
    return true;
}

TRect Union(const TRect& a, const TRect& b) {
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

// Straight into the image behind a window's painter, each glyph blended by
// the coverage Qt's rasterizer gave it. False, drawing nothing, where the
// painter must draw.
bool BlendGlyphs(TDeviceContext& dc, QPainter* p, const TRect* clip, TFontFace& face, int left,
                 int baseline, const char* text, int count, const int* dx) {
    thread_local std::vector<int> advances;
    advances.resize(static_cast<size_t>(count));
    int width = 0;
    for (int i = 0; i < count; ++i) {
        if (face.Glyph(static_cast<unsigned char>(text[i])) == 0) return false;
        advances[i] = dx != nullptr ? dx[i] : face.Width(text + i, 1);
        width += advances[i];
    }
    // Only the part of the clip that the glyphs' ink falls in is taken: the
    // clip of a window with many children has as many rectangles, and a
    // line of text meets few of them.
    TRect ink{0, 0, 0, 0};
    bool inked = false;
    for (int i = 0, x = left; i < count; ++i) {
        const TFontFace::Coverage& c = face.CoverageOf(static_cast<unsigned char>(text[i]));
        if (c.width > 0) {
            const TRect glyph{x + c.left, baseline + c.top, x + c.left + c.width,
                              baseline + c.top + c.height};
            ink = inked ? Union(ink, glyph) : glyph;
            inked = true;
        }
        x += advances[i];
    }
    // The lines, as rows of pixels where the painter would draw them so.
    int underline = -1, strikeOut = -1;
    const bool lineRows = LinesAsRows(p, face, baseline, width, underline, strikeOut);
    auto addRow = [&](bool drawn, int row) {
        if (!lineRows || !drawn) return;
        const TRect line{left, row, left + width, row + 1};
        ink = inked ? Union(ink, line) : line;
        inked = true;
    };
    addRow(face.tm.tmUnderlined, underline);
    addRow(face.tm.tmStruckOut, strikeOut);
    if (clip != nullptr)
        ink = TRect{std::max(ink.Left, clip->Left), std::max(ink.Top, clip->Top),
                    std::min(ink.Right, clip->Right), std::min(ink.Bottom, clip->Bottom)};
    thread_local TRasterTarget target;
    if (!RasterTargetOf(dc, &ink, target)) return false;
    const QRgb colour = DrawColor(dc, dc.textColor).rgb();
    for (int i = 0, x = left; i < count; ++i) {
        BlendCoverage(target, x, baseline, face.CoverageOf(static_cast<unsigned char>(text[i])),
                      colour);
        x += advances[i];
    }
    if (lineRows) {
        if (face.tm.tmUnderlined)
            FillDirect(target, TRect{left, underline, left + width, underline + 1}, colour);
        if (face.tm.tmStruckOut)
            FillDirect(target, TRect{left, strikeOut, left + width, strikeOut + 1}, colour);
    } else {
        if (face.tm.tmUnderlined || face.tm.tmStruckOut) {
            p->setPen(DrawColor(dc, dc.textColor));
            DrawTextLines(p, face, left, baseline, width);
        }
    }
    return true;
}

// Draws the bytes as the face's glyphs at the advances measured for them (or
// the ones given), with no text layout between: what is drawn stands exactly
// where the measuring put it. False, drawing nothing, when a byte has no glyph
// in the face's font and Qt's layout must find a stand-in family.
bool DrawGlyphs(QPainter* p, TFontFace& face, int left, int baseline, const char* text, int count,
                const int* dx) {
    const QRawFont& raw = face.RawFont();
    if (!raw.isValid()) return false;
    thread_local std::vector<quint32> glyphs;
    thread_local std::vector<QPointF> positions;
    glyphs.resize(static_cast<size_t>(count));
    positions.resize(static_cast<size_t>(count));
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const uint32_t glyph = face.Glyph(byte);
        if (glyph == 0) return false;
        glyphs[i] = glyph;
        positions[i] = QPointF(x, 0);
        x += dx != nullptr ? dx[i] : face.Width(text + i, 1);
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setRawData(glyphs.data(), positions.data(), count);
    p->drawGlyphRun(QPointF(left, baseline), run);
    // Qt's own lines of a glyph run sit a pixel off its text layout's on
    // some surfaces; these stand where a text's lines stand everywhere.
    if (face.tm.tmUnderlined || face.tm.tmStruckOut) DrawTextLines(p, face, left, baseline, x);
    return true;
}

}  // namespace

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* text,
                int count, const int* dx) {
    if (dc == nullptr || count < 0) return false;
    if (dc->recording != nullptr) {
        const bool hasRect = rect != nullptr;
        const TRect box = hasRect ? *rect : TRect{};
        std::string bytes(text, static_cast<size_t>(count));
        std::vector<int> advances;
        if (dx != nullptr) advances.assign(dx, dx + count);
        // The current position moves as on any DC.
        if ((dc->textAlign & TA_UPDATECP) != 0 && (dc->textAlign & TA_CENTER) != TA_CENTER) {
            int width = 0;
            if (dx != nullptr)
                for (int i = 0; i < count; ++i) width += dx[i];
            else
                width = FaceOf(dc)->Width(text, count);
            dc->position.X += (dc->textAlign & TA_CENTER) == TA_RIGHT ? -width : width;
        }
        return RecordCall(*dc, [x, y, options, hasRect, box, bytes, advances](HDC t) {
            ExtTextOut(t, x, y, options, hasRect ? &box : nullptr, bytes.data(),
                       static_cast<int>(bytes.size()),
                       advances.empty() ? nullptr : advances.data());
        });
    }
    TFontFace& face = *FaceOf(dc);
    const TEXTMETRIC& tm = face.tm;
    int width = 0;
    if (dx != nullptr) {
        for (int i = 0; i < count; ++i) width += dx[i];
    } else {
        width = face.Width(text, count);
    }

    // The reference point: given, or the current position.
    bool updateCP = (dc->textAlign & TA_UPDATECP) != 0;
    if (updateCP) {
        x = dc->position.X;
        y = dc->position.Y;
    }
    int left = x;
    switch (dc->textAlign & TA_CENTER) {
        case TA_RIGHT:
            left = x - width;
            break;
        case TA_CENTER:
            left = x - width / 2;
            break;
        default:
            break;
    }
    int top = y;
    switch (dc->textAlign & TA_BASELINE) {
        case TA_BASELINE:
            top = y - tm.tmAscent;
            break;
        case TA_BOTTOM:
            top = y - tm.tmHeight;
            break;
        default:
            break;
    }
    if (updateCP) {
        switch (dc->textAlign & TA_CENTER) {
            case TA_RIGHT:
                dc->position.X = x - width;
                break;
            case TA_CENTER:
                break;
            default:
                dc->position.X = x + width;
                break;
        }
    }

    QPainter* p = dc->Painter();
    if (p == nullptr) return true;
    bool clipped = rect != nullptr && (options & ETO_CLIPPED) != 0;
    QColor back = DrawColor(*dc, dc->bkColor);
    if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
        FillBox(p, rect->Left, rect->Top, rect->Right, rect->Bottom, back);
    }
    if (clipped) {
        p->setClipRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()),
                       dc->hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
        dc->InvalidateClip();
    }
    if (dc->bkMode == OPAQUE && !(rect != nullptr && (options & ETO_OPAQUE) != 0))
        FillBox(p, left, top, left + width, top + tm.tmHeight, back);
    if (count > 0) {
        int baseline = top + tm.tmAscent;
        // Blending needs no pen; the painter's ways do.
        bool drawn = dc->depth != 1 && BlendGlyphs(*dc, p, clipped ? rect : nullptr, face, left,
                                                   baseline, text, count, dx);
        if (!drawn) {
            p->setPen(DrawColor(*dc, dc->textColor));
            drawn = dc->depth != 1 && DrawGlyphs(p, face, left, baseline, text, count, dx);
        }
        if (drawn) {
            if (clipped) {
                dc->InvalidateClip();
                dc->Painter();
            }
            return true;
        }
        p->setFont(dc->depth == 1 ? face.aliasedFont : face.font);
        QString s = ToQString(text, count, face.description.lfCharSet);
        if (dx == nullptr) {
            p->drawText(QPoint(left, baseline), s);
        } else {
            // One character at a time at the advances given (single-byte code pages).
            int cx = left;
            for (int i = 0; i < count && i < s.size(); ++i) {
                p->drawText(QPoint(cx, baseline), QString(s[i]));
                cx += dx[i];
            }
        }
    }
    if (clipped) {
        dc->InvalidateClip();
        dc->Painter();
    }
    return true;
}

bool TextOut(HDC dc, int x, int y, const char* text, int count) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}
