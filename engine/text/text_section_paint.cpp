// Painting of a laid-out text block: line by line and piece by piece with the
// font of each run, the selection inverted, list markers before the first
// line, script offsets, the print colours and the end of a printed page on a
// whole line.

#include <algorithm>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/support/drawing_functions.h"
#include "engine/support/pixel_limits.h"
#include "engine/text/text_section.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/controls.h"

using namespace TextCodes;

namespace {

constexpr int NoSelectionEnd = 32000;
// Printed text in a colour this light would hardly show on paper.
constexpr TColor PrintGrey = 0x02A0A0A0;

const char* const RomanLower[20] = {"i",    "ii",  "iii",  "iv",    "v",   "vi",   "vii",
                                    "viii", "ix",  "x",    "xi",    "xii", "xiii", "xiv",
                                    "xv",   "xvi", "xvii", "xviii", "xix", "xx"};

// Both red and green at 224 or more: yellow, white and the pale tints.
bool IsLightForPrint(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return (GetRValue(rgb) & 0xE0) == 0xE0 && (GetGValue(rgb) & 0xE0) == 0xE0;
}

// The backgrounds bullets are filled on: button face, white, silver, or the
// window colour while that is white.
bool TakesFilledBullets(TColor background) {
    if (background == clBtnFace) return true;
    const TColor rgb = background & 0xFFFFFF;
    if (rgb == 0xFFFFFF || rgb == 0xC0C0C0) return true;
    return background == clWindow && (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) == 0xFFFFFF;
}

// A control at (x, y) of the paint panel that meets the panel: one wholly
// beside it would not show, and is not made or placed for it. Without a
// panel every control counts as shown.
bool MeetsPaintPanel(const TSectionList& document, int x, int y, int width, int height) {
    const TWinControl* panel = document.PaintPanel;
    if (!panel) return true;
    return x + width > 0 && x < panel->Width() && y + height > 0 && y < panel->Height();
}

}  // namespace

std::string ListMarkerText(char numType, int number) {
    // Numbers below 1 have no letter or numeral: they are drawn as numbers.
    if (number >= 1) {
        switch (numType) {
            case 'A':
                return std::string(1, static_cast<char>('A' + std::min(number - 1, 25)));
            case 'a':
                return std::string(1, static_cast<char>('a' + std::min(number - 1, 25)));
            case 'I':
                return UpperCase(RomanLower[std::min(number, 20) - 1]);
            case 'i':
                return RomanLower[std::min(number, 20) - 1];
            default:
                break;
        }
    }
    return IntToStr(number).substr(0, 7);
}

// What one Draw carries from line to line.
struct TSection::PaintPass {
    TCanvas* canvas;
    HDC dc;
    const TRect& clipRect;
    IndentManager& indents;
    const TSectionList& document;
    // The cell's left edge on the canvas.
    int x;
    // Document Y, moving down the lines.
    int y;
    // The selection relative to the block.
    int sb;
    int se;
    bool dummyCaret;
};

int TSection::Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) {
    // An empty block, or one outside the clip, paints nothing.
    const int result = y + SectionHeight;
    TSectionList* document = Owner;
    if (Length() == 0 || !document) return result;
    const int yOffset = document->YOffset;
    if (y + DrawHeight - yOffset < clipRect.Top || y - yOffset >= clipRect.Bottom) return result;
    // The DC's state is handed back as found, for the blocks after this one.
    HDC dc = canvas->Handle();
    const unsigned align = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    const int bkMode = GetBkMode(dc);
    const TColor textColor = GetTextColor(dc);
    const TColor bkColor = GetBkColor(dc);
    HFONT font = SelectObject(dc, FirstFont()->Handle());
    // A control printed as a picture sets the canvas's own font, which frees
    // the handle found here when it was that font's: then the canvas's font
    // as it is at the end goes back in.
    const bool canvasFont = font != nullptr && font == canvas->Font().Handle();
    PaintPass pass{canvas,
                   dc,
                   clipRect,
                   indents,
                   *document,
                   x,
                   y,
                   document->SelBegin - FirstCursor,
                   document->SelEnd - FirstCursor,
                   document->ShowDummyCaret};
    // On screen every line paints; in print only the lines of this page.
    if (!document->Printing) {
        for (int i = 0; i < Lines.Count(); ++i) DrawLine(pass, i);
    } else {
        const int pageHeight = clipRect.Bottom - clipRect.Top;
        for (int i = 0; i < Lines.Count(); ++i) {
            const LineRec& line = *Line(i);
            const int extent = line.LineImgHt;
            if (pass.y + extent > document->PageBottom) {
                // The line starts the next page, unless no page would hold it.
                if (extent < pageHeight) {
                    document->PageBottom = std::min(document->PageBottom, pass.y);
                    break;
                }
                DrawLine(pass, i);
            } else if (pass.y + extent > clipRect.Top + yOffset) {
                // A line inside the page.
                DrawLine(pass, i);
            } else {
                // Above the page.
                pass.y += line.SpaceBefore + line.LineHt + line.SpaceAfter;
            }
        }
    }
    if (font) SelectObject(dc, canvasFont ? canvas->Font().Handle() : font);
    SetBkColor(dc, bkColor);
    SetTextColor(dc, textColor);
    SetBkMode(dc, bkMode);
    SetTextAlign(dc, align);
    return result;
}

void TSection::DrawLine(PaintPass& pass, int index) {
    LineRec& line = *Line(index);
    // The bottom of the line's text.
    pass.y += line.SpaceBefore + line.LineHt;
    // A numbered or bulleted item's marker goes with its first line.
    if (index == 0 && (ListType == 1 || ListType == 2)) DrawListMarker(pass, line);
    // The line's text and objects.
    DrawTextRuns(pass, line);
    // Down to the next line's top.
    pass.y += line.SpaceAfter;
}

void TSection::DrawListMarker(PaintPass& pass, const LineRec& line) {
    const TSectionList& document = pass.document;
    const int yOffset = document.YOffset;
    // The left text edge of the item.
    const int mx = LeftEdgeAtTop + pass.x;
    if (ListType == 1) {
        // The number right-aligned 5 pixels before the text.
        const std::string text = ListMarkerText(ListNumType(), ListNumber()) + ".";
        SelectObject(pass.dc, FirstFont()->Handle());
        SetTextColor(pass.dc, FirstFont()->Color());
        SetBkMode(pass.dc, TRANSPARENT);
        const int n = static_cast<int>(text.size());
        const int w = TextExtentWidth(pass.dc, text.data(), n);
        ExtTextOut(pass.dc, mx - w - 5, pass.y - line.Descent - yOffset, 0, nullptr, text.data(), n,
                   nullptr);
        return;
    }
    // A plain item has no bullet; on a white, silver or button-face page the bullet is
    // filled in the level's colour, elsewhere it is a ring in the text colour.
    if (IsPlainItem()) return;
    TCanvas& canvas = *pass.canvas;
    if (TakesFilledBullets(document.Background)) {
        static const TColor levelColors[6] = {clRed, clNavy, clMaroon, clRed, clNavy, clMaroon};
        canvas.Brush().SetStyle(bsSolid);
        if (ListLevel >= 0 && ListLevel < 6) {
            const TColor c = levelColors[ListLevel] | PaletteRelativeFlag;
            canvas.Brush().SetColor(c);
            canvas.Pen().SetColor(c);
        }
    } else {
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetColor(document.FontColor);
    }
    const int bx = mx - 8;
    const int by = pass.y - line.LineHt / 2 - yOffset;
    canvas.Ellipse(bx - 2, by - 2, bx + 3, by + 3);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(document.Background);
    canvas.Pen().SetColor(document.FontColor);
}

bool TSection::SelectionRun(const PaintPass& pass, int pos, int& count) const {
    const int sb = pass.sb;
    const int se = pass.se;
    if (pass.document.Printing || se < sb) {
        count = NoSelectionEnd;
        return false;
    }
    if (sb <= pos && pos < se) {
        count = std::min(se - pos, NoSelectionEnd);
        return true;
    }
    if (pos < sb) {
        count = std::min(sb - pos, NoSelectionEnd);
        return false;
    }
    // An empty selection at pos shows the dummy caret: one character apart.
    count = pos == sb && pass.dummyCaret ? 1 : NoSelectionEnd;
    return false;
}

void TSection::DrawTextRuns(PaintPass& pass, LineRec& line) {
    const TSectionList& document = pass.document;
    const int yOffset = document.YOffset;
    const int by = pass.y - line.Descent;
    const int topY = pass.y - line.LineHt;
    int xx = pass.x + line.LineIndent;
    // The line's place, for the hit tests.
    line.DrawX = xx;
    line.DrawY = topY;
    // The line's pieces, left to right.
    bool first = true;
    int p = line.Start;
    const int end = line.Start + line.Ln;
    while (p < end) {
        int index;
        TFontObj* run = Fonts.RunAt(p, index);
        SelectObject(pass.dc, run->TheFont->Handle());
        const int oh = run->Overhang();
        if (TFloatingObj* obj = ObjectAt(p)) {
            // A float met after the line's first content lies below the line.
            const int floatTop = first ? topY - line.SpaceBefore : pass.y;
            const int floatX = pass.indents.LeftEdge + obj->Indent;
            if (auto* image = dynamic_cast<TImageObj*>(obj)) {
                // A floating image stands at the indent, an inline one in the text.
                if (obj->IsFloat()) {
                    image->Draw(*pass.canvas, floatX, floatTop, by, run);
                } else {
                    image->Draw(*pass.canvas, xx, topY, by, run);
                    xx = AddPixels(xx, obj->ObjWidth);
                    first = false;
                }
            } else if (auto* panel = dynamic_cast<TPanelObj*>(obj)) {
                // A panel is placed like an image; printed, it draws a placeholder.
                panel->Drawn = true;
                int px, py;
                if (obj->IsFloat()) {
                    px = floatX;
                    py = floatTop - yOffset;
                } else {
                    px = xx;
                    if (obj->ObjAlign == TFloatingObj::AlignTop)
                        py = pass.y - yOffset - line.LineHt;
                    else if (obj->ObjAlign == TFloatingObj::AlignMiddle)
                        py = pass.y - yOffset - run->TextHeight() / 2 - obj->ObjHeight / 2;
                    else
                        py = pass.y - yOffset - obj->ObjHeight - line.Descent;
                    xx = AddPixels(xx, obj->ObjWidth);
                    first = false;
                }
                if (document.Printing) {
                    panel->DrawPlaceholder(*pass.canvas, px, py);
                } else if (panel->Panel) {
                    panel->Panel->SetBounds(px, py, panel->Panel->Width(), panel->Panel->Height());
                    panel->Panel->SetVisible(panel->Panel->ShowPanel);
                }
            }
            ++p;
            continue;
        }
        if (TFormControlObj* control = ControlAt(p)) {
            // On screen the control moves to its place; printed, its picture is drawn.
            if (control->HasControl) {
                int top = pass.y - control->ControlHeight - yOffset;
                if (control->OnBaseline) top -= line.Descent;
                if (document.Printing || MeetsPaintPanel(document, xx, top, control->ControlWidth,
                                                         control->ControlHeight)) {
                    control->Drawn = true;
                    control->Shown = true;
                    if (document.Printing)
                        control->Draw(*pass.canvas, xx, top);
                    else
                        control->PlaceAt(xx, top);
                }
                xx = AddPixels(xx, control->ControlWidth);
                first = false;
            }
            ++p;
            continue;
        }
        // A stretch of text up to the next run, object, selection edge or the line's end;
        // selected text shows inverted; light colours print grey unless backgrounds print.
        int selCount;
        const bool selected = SelectionRun(pass, p, selCount);
        const int c = std::min({CharsToNextBoundary(p), end - p, selCount});
        TColor color = run->TheFont->Color();
        if (selected) {
            SetBkMode(pass.dc, OPAQUE);
            SetBkColor(pass.dc, color);
            color = document.Background;
        } else {
            SetBkMode(pass.dc, TRANSPARENT);
        }
        if (document.Printing) {
            const int colors = GetDeviceCaps(pass.dc, NUMCOLORS);
            if (colors >= 0 && colors < 3) color = clBlack;
            if (!document.PrintTableBackground && IsLightForPrint(color)) color = PrintGrey;
        }
        SetTextColor(pass.dc, color);
        int s = 0;
        if (IsPreformatted()) {
            const TRect clip = Rect(pass.x, topY - line.SpaceBefore - yOffset,
                                    pass.x + pass.indents.ClipWidth, pass.y - yOffset + 1);
            ExtTextOut(pass.dc, xx - oh / 2, by - yOffset, ETO_CLIPPED, &clip, Buff + p, c,
                       nullptr);
        } else {
            if (run->SScript == 2)
                s = -(run->FontHeight() / 3);
            else if (run->SScript == 1)
                s = run->Descent() / 2 + 1;
            ExtTextOut(pass.dc, xx - oh / 2, by + s - yOffset, 0, nullptr, Buff + p, c, nullptr);
        }
        // The dummy caret stands before the empty selection.
        if (pass.dummyCaret && !selected && p == pass.sb) {
            const int b = by + run->Descent() + s - yOffset;
            HBRUSH brush = CreateSolidBrush(run->TheFont->Color());
            FillRect(pass.dc, Rect(xx - oh, b - run->FontHeight(), xx - oh + 1, b), brush);
            DeleteObject(brush);
        }
        // The next piece follows this one.
        xx = AddPixels(xx, PieceWidth(pass.dc, *run, p, c));
        p += c;
        first = false;
    }
}
