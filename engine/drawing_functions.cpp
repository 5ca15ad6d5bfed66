#include "engine/drawing_functions.h"

#include "engine/parse/string_utils.h"
#include "engine/section_list.h"
#include "platform/canvas.h"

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
    // 1.
    const TBrushStyle brushStyle = canvas.Brush().Style();
    canvas.Brush().SetStyle(bsClear);
    const int w = right - left;
    const int h = canvas.TextHeight("A");
    const unsigned alignment = SetTextAlign(canvas.Handle(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const TRect rect = Rect(left, top, right, bottom);
    // 2.
    std::string rest = text;
    std::string line;
    int y = top;
    // 3.
    while (!rest.empty() && bottom >= y + h) {
        rest = TrimBlanks(rest);
        std::string word;
        const size_t blank = rest.find(' ');
        if (blank == std::string::npos) {
            word = rest;
            rest.clear();
        } else {
            word = rest.substr(0, blank);
            rest.erase(0, blank + 1);
        }
        if (canvas.TextWidth(line + word) > w) {
            if (!line.empty()) {
                canvas.TextRect(rect, left, y, line);
                y += h;
            }
            line = word + " ";
        } else {
            line += word + " ";
        }
    }
    // 4.
    if (!line.empty() && bottom >= y + h) canvas.TextRect(rect, left, y, line);
    // 5. The caller's alignment too: text blocks draw on the baseline.
    SetTextAlign(canvas.Handle(), alignment);
    canvas.Brush().SetStyle(brushStyle);
}

void DrawControlFrame(TCanvas& canvas, int left, int top, int right, int bottom, bool raised) {
    // 1.
    const bool mono = IsMonochrome(canvas.Handle());
    // 2.
    --right;
    --bottom;
    // 3.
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
    // 4.
    pen.SetStyle(psInsideFrame);
    pen.SetWidth(mono ? 1 : 2);
    // 5.
    pen.SetColor(mono ? clBlack : raised ? clSilver : clBtnShadow);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(left, top);
    canvas.LineTo(right, top);
    // 6.
    pen.SetColor(mono ? clBlack : raised ? clBtnShadow : clSilver);
    canvas.LineTo(right, bottom);
    canvas.LineTo(left, bottom);
    // 7.
    pen.SetStyle(penStyle);
    pen.SetWidth(penWidth);
}

void DrawBorder3D(const TSectionList& document, TCanvas& canvas, int left, int top, int right,
                  int bottom, bool raised) {
    // 1, 2.
    const bool light = HasLightBackground(document);
    const bool mono = document.Printing && IsMonochrome(canvas.Handle());
    const TColor highlight = light ? clSilver : clBtnHighlight;
    // 3.
    TPen& pen = canvas.Pen();
    pen.SetColor(mono ? clBlack : raised ? highlight : clBtnShadow);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(left, top);
    canvas.LineTo(right, top);
    // 4.
    pen.SetColor(mono ? clBlack : raised ? clBtnShadow : highlight);
    canvas.LineTo(right, bottom);
    canvas.LineTo(left, bottom);
}
