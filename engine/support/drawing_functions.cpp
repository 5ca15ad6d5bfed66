#include "engine/support/drawing_functions.h"

#include "engine/document/section_list.h"
#include "engine/parse/string_utils.h"
#include "platform/graphics/canvas.h"

int TextExtentWidth(HDC dc, const char* text, int count) {
    TSize size;
    GetTextExtentPoint32(dc, text, count, size);
    return size.cx;
}

bool IsMonochrome(HDC dc) {
    return GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1;
}

bool HasLightBackground(const TSectionList& document) {
    return document.Printing || (document.Background & 0xFFFFFF) == 0xFFFFFF ||
           (document.Background == clWindow && (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) == 0xFFFFFF);
}

void WrapTextInRect(TCanvas& canvas, int left, int top, int right, int bottom,
                    const std::string& text) {
    // Transparent text from the top left; the brush and the alignment go back at the end.
    const TBrushStyle brushStyle = canvas.Brush().Style();
    canvas.Brush().SetStyle(bsClear);
    const int w = right - left;
    const int h = canvas.TextHeight("A");
    const unsigned alignment = SetTextAlign(canvas.Handle(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const TRect rect = Rect(left, top, right, bottom);
    // The words are read in place: copying what is left of a long ALT text
    // for every word would make it quadratic. A text's width is the sum of
    // its characters' widths, but for a control character, which has the
    // whole text measured; only then is the line measured again with the word.
    auto hasControl = [](const char* p, size_t n) {
        for (size_t k = 0; k < n; ++k)
            if (static_cast<unsigned char>(p[k]) < 0x20) return true;
        return false;
    };
    auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const int blankWidth = canvas.TextWidth(" ");
    size_t begin = 0;
    size_t end = text.size();
    std::string line;
    int lineWidth = 0;
    bool lineHasControl = false;
    int y = top;
    // Word by word, as many lines as fit in the rectangle.
    while (begin < end && bottom >= y + h) {
        while (end > begin && blankOrControl(text[end - 1])) --end;
        while (begin < end && blankOrControl(text[begin])) ++begin;
        const size_t blank = text.find(' ', begin);
        const size_t wordEnd = blank == std::string::npos || blank >= end ? end : blank;
        const char* word = text.data() + begin;
        const size_t wordLength = wordEnd - begin;
        begin = wordEnd < end ? wordEnd + 1 : end;
        const bool wordHasControl = hasControl(word, wordLength);
        const int wordWidth = canvas.TextWidth(std::string(word, wordLength));
        const int width = lineHasControl || wordHasControl
                              ? canvas.TextWidth(line + std::string(word, wordLength))
                              : lineWidth + wordWidth;
        if (width > w) {
            if (!line.empty()) {
                canvas.TextRect(rect, left, y, line);
                y += h;
            }
            line.assign(word, wordLength);
            line += ' ';
            lineWidth = wordWidth + blankWidth;
            lineHasControl = wordHasControl;
        } else {
            line.append(word, wordLength);
            line += ' ';
            lineWidth = width + blankWidth;
            lineHasControl = lineHasControl || wordHasControl;
        }
    }
    // The last line, when it still fits.
    if (!line.empty() && bottom >= y + h) canvas.TextRect(rect, left, y, line);
    // The caller's alignment too: text blocks draw on the baseline.
    SetTextAlign(canvas.Handle(), alignment);
    canvas.Brush().SetStyle(brushStyle);
}

void DrawControlFrame(TCanvas& canvas, int left, int top, int right, int bottom, bool raised) {
    // A monochrome device draws black lines one pixel wide.
    const bool mono = IsMonochrome(canvas.Handle());
    // The lines lie inside the rectangle.
    --right;
    --bottom;
    // A white face, with the brush as it was.
    TPen& pen = canvas.Pen();
    TBrush& brush = canvas.Brush();
    const int penWidth = pen.Width();
    const TPenStyle penStyle = pen.Style();
    const TBrushStyle brushStyle = brush.Style();
    const TColor brushColor = brush.Color();
    brush.SetStyle(bsSolid);
    brush.SetColor(clWhite);
    canvas.FillRect(Rect(left, top, right, bottom));
    brush.SetColor(brushColor);
    brush.SetStyle(brushStyle);
    pen.SetStyle(psInsideFrame);
    pen.SetWidth(mono ? 1 : 2);
    // The top and left edges: light when raised, dark when sunk.
    pen.SetColor(mono ? clBlack : raised ? clSilver : clBtnShadow);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(left, top);
    canvas.LineTo(right, top);
    // The bottom and right edges: the other way round.
    pen.SetColor(mono ? clBlack : raised ? clBtnShadow : clSilver);
    canvas.LineTo(right, bottom);
    canvas.LineTo(left, bottom);
    // The caller's pen back.
    pen.SetStyle(penStyle);
    pen.SetWidth(penWidth);
}

void DrawBorder3D(const TSectionList& document, TCanvas& canvas, int left, int top, int right,
                  int bottom, bool raised) {
    // A light page takes silver for the highlight; printing in black and white, all black.
    const bool light = HasLightBackground(document);
    const bool mono = document.Printing && IsMonochrome(canvas.Handle());
    const TColor highlight = light ? clSilver : clBtnHighlight;
    // The top and left edges: light when raised, dark when sunk.
    TPen& pen = canvas.Pen();
    pen.SetColor(mono ? clBlack : raised ? highlight : clBtnShadow);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(left, top);
    canvas.LineTo(right, top);
    // The bottom and right edges: the other way round.
    pen.SetColor(mono ? clBlack : raised ? clBtnShadow : highlight);
    canvas.LineTo(right, bottom);
    canvas.LineTo(left, bottom);
}
