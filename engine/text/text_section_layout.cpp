// Line breaking and layout of a text block: the measuring of text with its
// objects, the fitting of characters to a width, the break rules, the line
// records, alignment, CLEAR, floats and the block's width range.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/support/drawing_functions.h"
#include "engine/support/pixel_limits.h"
#include "engine/text/text_section.h"
#include "platform/graphics/canvas.h"

using namespace TextCodes;

namespace {

// "None" for the distance to the next object or control.
constexpr int NoObjectDistance = 9999;
// The line width of a preformatted block: it is never broken.
constexpr int PreformattedWidth = 32000;

bool IsObjectCode(char ch) {
    return ch == ObjectChar || ch == NoBreakObjectChar;
}
bool IsControlCode(char ch) {
    return ch == FormControlChar || ch == NoBreakFormControlChar;
}
// A blank, a control or an object outside NOBR; 160 and the NOBR codes never are.
bool IsBreakOpportunity(char ch) {
    return ch == ' ' || ch == FormControlChar || ch == ObjectChar;
}

// Restores the DC's font when a measuring or painting pass ends, so the
// canvas finds the font it believes is selected.
class FontSelection {
  public:
    explicit FontSelection(HDC dc) : dc_(dc) {}
    ~FontSelection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;
    void Select(TFontObj& run) {
        HFONT h = run.MeasureHandle();
        if (h == current_) return;
        HFONT old = SelectObject(dc_, h);
        if (!previous_) previous_ = old;
        current_ = h;
    }

  private:
    HDC dc_;
    HFONT previous_ = nullptr;
    HFONT current_ = nullptr;
};

}  // namespace

// What one Layout carries from line to line.
struct TSection::LayoutPass {
    TCanvas* canvas;
    IndentManager& indents;
    int& maxWidth;
    // The next character to place and the Y of the next line's top.
    int p = 0;
    int y = 0;
    // Height of floats registered at the current line's start.
    int maxImgHt = 0;
    // Floats met inside the current line, registered below it.
    std::vector<TFloatingObj*> floats;
};

// ---- Look-ups ---------------------------------------------------------------

TFloatingObj* TSection::ObjectAt(int pos) const {
    if (pos < 0 || pos >= Length() || !IsObjectCode(Buff[pos])) return nullptr;
    return Images().ObjectAt(pos);
}

namespace {
// Index of the first control at or after text position pos: the controls are
// in ascending Pos order, as the builder adds them, and a form of thousands
// of fields is asked at every piece of text.
int FirstControlAtOrAfter(const TFormControlList& controls, int pos) {
    int lo = 0;
    int hi = controls.Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (controls.Control(mid)->Pos < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
}  // namespace

TFormControlObj* TSection::ControlAt(int pos) const {
    if (pos < 0 || pos >= Length() || !IsControlCode(Buff[pos])) return nullptr;
    const int i = FirstControlAtOrAfter(FormControls(), pos);
    if (i < FormControls().Count() && FormControls().Control(i)->Pos == pos)
        return FormControls().Control(i);
    return nullptr;
}

int TSection::CharsToNextBoundary(int pos) const {
    int n = Fonts.CharsToNextRun(pos, Length());
    const int toObject = Images().CharsToNextObject(pos);
    const int c = FirstControlAtOrAfter(FormControls(), pos);
    const int toControl =
        c < FormControls().Count() ? FormControls().Control(c)->Pos - pos : NoObjectDistance;
    n = std::min({n, toObject, toControl});
    // A boundary at pos itself is the object being looked at; text goes on.
    return std::max(1, n);
}

int TSection::PieceWidth(HDC dc, const TFontObj& run, int pos, int count) const {
    if (count <= 0) return 0;
    return TextExtentWidth(dc, Buff + pos, count) - run.Overhang();
}

int TSection::PieceFit(HDC dc, const TFontObj& run, int pos, int count, int avail,
                       int& width) const {
    width = 0;
    if (count <= 0) return 0;
    // The overhang comes off every piece's width, so it adds to the room.
    const int room = static_cast<int>(std::clamp<int64_t>(int64_t{avail} + run.Overhang(),
                                                          std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    int fit = 0;
    TSize size;
    GetTextExtentExPoint(dc, Buff + pos, count, room, fit, size);
    if (fit > 0) width = size.cx - run.Overhang();
    return fit;
}

// ---- Measuring --------------------------------------------------------------

int TSection::TextWidth(TCanvas* canvas, int start, int count, bool stripTrailing) {
    // Trailing blanks do not count when asked, but a lone blank does.
    if (stripTrailing)
        while (count > 1 && Buff[start + count - 1] == ' ') --count;
    // Text by its runs' fonts; inline objects and controls by their widths, floats not at all.
    HDC dc = canvas->Handle();
    FontSelection fonts(dc);
    int sum = 0;
    int p = start;
    const int end = start + count;
    while (p < end) {
        if (TFloatingObj* obj = ObjectAt(p)) {
            if (!obj->IsFloat()) sum = AddPixels(sum, obj->ObjWidth);
            ++p;
        } else if (TFormControlObj* control = ControlAt(p)) {
            sum = AddPixels(sum, control->ControlWidth);
            ++p;
        } else {
            int index;
            TFontObj* run = Fonts.RunAt(p, index);
            fonts.Select(*run);
            const int n = std::min(CharsToNextBoundary(p), end - p);
            sum = AddPixels(sum, PieceWidth(dc, *run, p, n));
            p += n;
        }
    }
    return sum;
}

int TSection::FitCharsToWidth(TCanvas* canvas, int width, int start, int max, int y,
                              IndentManager& indents, int& maxImgHt,
                              std::vector<TFloatingObj*>& floats) {
    maxImgHt = 0;
    int result = 0;
    int xx = 0;
    bool first = true;
    HDC dc = canvas->Handle();
    FontSelection fonts(dc);
    int p = start;
    // Piece by piece: objects, controls and stretches of text in one font.
    while (true) {
        int count;
        bool isText = false;
        bool textFitsWhole = true;
        int textWidth = 0;
        if (TFloatingObj* obj = ObjectAt(p)) {
            // A float at the line's start takes its place in the indents at once; one after the
            // line's first content waits for the line's end. An inline object takes its width.
            if (obj->IsFloat()) {
                if (first) {
                    indents.AddImageFloat(y, obj);
                    xx += obj->ObjWidth + obj->HSpace;
                    maxImgHt = std::max(maxImgHt, obj->ObjHeight);
                } else {
                    floats.push_back(obj);
                }
            } else {
                xx += obj->ObjWidth;
                first = false;
            }
            if (xx > width) return result;
            count = 1;
        } else if (TFormControlObj* control = ControlAt(p)) {
            // A control takes its width.
            xx += control->ControlWidth;
            first = false;
            if (xx > width) return result;
            count = 1;
        } else {
            // As much of the text stretch as fits in what is left.
            isText = true;
            int index;
            TFontObj* run = Fonts.RunAt(p, index);
            fonts.Select(*run);
            const int l = std::min(CharsToNextBoundary(p), max - result);
            const int avail = width - xx;
            count = PieceFit(dc, *run, p, l, avail, textWidth);
            textFitsWhole = count == l;
        }
        // Everything fits: the whole rest.
        if (result + count >= max) return max;
        // A piece that fits only in part ends the line there.
        result += count;
        if (!textFitsWhole) return result;
        if (isText) {
            xx += textWidth;
            first = false;
        }
        p += count;
    }
}

int TSection::CharIndexAtX(TCanvas* canvas, int x, int start, int max) {
    int result = 0;
    int xx = 0;
    HDC dc = canvas->Handle();
    FontSelection fonts(dc);
    int p = start;
    while (result < max) {
        if (TFloatingObj* obj = ObjectAt(p)) {
            if (!obj->IsFloat()) {
                xx += obj->ObjWidth;
                if (xx > x) return result;
            }
            ++result;
            ++p;
        } else if (TFormControlObj* control = ControlAt(p)) {
            xx += control->ControlWidth;
            if (xx > x) return result;
            ++result;
            ++p;
        } else {
            int index;
            TFontObj* run = Fonts.RunAt(p, index);
            fonts.Select(*run);
            const int l = std::min(CharsToNextBoundary(p), max - result);
            int w;
            const int c = PieceFit(dc, *run, p, l, x - xx, w);
            result += c;
            if (c < l) return result;
            xx += w;
            p += c;
        }
    }
    return max;
}

// ---- Layout -----------------------------------------------------------------

bool TSection::FirstWordFits(int p, int fit, int last) const {
    // Only a line that starts with text has a first word; floats and
    // controls at its start are placed as before.
    if (IsObjectCode(Buff[p]) || IsControlCode(Buff[p])) return true;
    if (fit <= 0) return false;
    const int t = p + fit - 1;
    if (Buff[t] == ' ' || t >= last) return true;
    if (Buff[t + 1] == FormControlChar || Buff[t + 1] == ObjectChar) return true;
    if (IsBreakOpportunity(Buff[t + 1])) return true;
    for (int b = t; b > p; --b)
        if (IsBreakOpportunity(Buff[b])) return true;
    return false;
}

int TSection::ClearSpace(const IndentManager& indents, int y) const {
    if (ClearAttr == 0) return 0;
    // FloatBottoms answers the lowest float's bottom plus one, hence the - 1.
    int bl, br;
    indents.FloatBottoms(bl, br);
    const int left = std::max(0, bl - y - 1);
    const int right = std::max(0, br - y - 1);
    switch (ClearAttr) {
        case 1:
            return left;
        case 2:
            return right;
        default:
            return std::max(left, right);
    }
}

int TSection::Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor) {
    // The block's top and first cursor index; the lines are made afresh.
    YPosition = y;
    FirstCursor = cursor;
    SectionHeight = 0;
    ClearLines();
    indents.SetListLevel(y, ListLevel);
    // An empty block is only the room a CLEAR asks for.
    if (Length() == 0) {
        const int h = ClearSpace(indents, y);
        SectionHeight = DrawHeight = h;
        maxWidth = 0;
        return h;
    }
    // The block's left edge at its top.
    LeftEdgeAtTop = indents.LeftEdgeAt(y);
    maxWidth = indents.Width;
    // Images are fetched and sized for the width at the block's top;
    // panels take their control's size.
    const int availWidth = indents.RightEdgeAt(y) - LeftEdgeAtTop;
    for (int i = 0; i < Images().Count(); ++i) {
        TFloatingObj* obj = Images().Object(i);
        if (auto* image = dynamic_cast<TImageObj*>(obj)) {
            int index;
            image->FetchAndSize(Owner, *canvas, Fonts.RunAt(obj->Pos, index), availWidth);
        } else if (auto* panel = dynamic_cast<TPanelObj*>(obj)) {
            if (panel->Panel) {
                panel->ObjWidth = panel->Panel->Width();
                panel->ObjHeight = panel->Panel->Height();
            }
        }
        maxWidth = std::max(maxWidth, obj->ObjWidth + Indent());
    }
    for (int i = 0; i < FormControls().Count(); ++i) {
        const TFormControlObj* control = FormControls().Control(i);
        if (control->HasControl) maxWidth = std::max(maxWidth, control->ControlWidth + Indent());
    }
    // The lines, one after another, until all the text is placed.
    LayoutPass pass{canvas, indents, maxWidth, 0, y, 0, {}};
    const int last = Length() - 1;
    while (true) {
        // What is left to place.
        const int n = last - pass.p + 1;
        if (n <= 0) break;
        // A pending CLEAR moves the first line below the floats.
        if (Lines.Count() == 0) {
            const int h =
                std::min(ClearSpace(indents, pass.y), std::max(0, MaxPageExtent - pass.y));
            if (h > 0) AddSpacerLine(pass, h);
        }
        // The room at this height; preformatted text never wraps.
        const int width = IsPreformatted()
                              ? PreformattedWidth
                              : indents.RightEdgeAt(pass.y) - indents.LeftEdgeAt(pass.y);
        const int fit =
            FitCharsToWidth(canvas, width, pass.p, n, pass.y, indents, pass.maxImgHt, pass.floats);
        // A first word that does not fit beside the floats would be written
        // across them: the line moves down below the float that narrows it.
        if (fit < n && !IsPreformatted() && !FirstWordFits(pass.p, fit, last)) {
            const int below = std::min(indents.NextFloatEndBelow(pass.y), MaxPageExtent);
            if (below > pass.y) {
                // The floats met on the line are met again on the next try.
                pass.floats.clear();
                AddSpacerLine(pass, below - pass.y);
                continue;
            }
        }
        // Every line holds at least one character.
        const int c = std::max(1, fit);
        // The rest fits on this line.
        if (c >= n) {
            FinishLine(pass, n);
            break;
        }
        const int p = pass.p;
        int t = p + c - 1;
        if (Buff[t] == ' ') {
            // Break after the last fitting blank, taking the following ones along.
            while (t < last && Buff[t + 1] == ' ') ++t;
            FinishLine(pass, t - p + 1);
            if (t >= last) break;
        } else if (Buff[t + 1] == FormControlChar || Buff[t + 1] == ObjectChar) {
            // The line breaks before the object.
            FinishLine(pass, c);
        } else {
            // Back to the last break opportunity.
            int b = t;
            while (b > p && !IsBreakOpportunity(Buff[b])) --b;
            if (b > p) {
                FinishLine(pass, b - p + 1);
            } else {
                // No opportunity: the word overflows, whole, with its blanks.
                while (t < last && !IsBreakOpportunity(Buff[t + 1])) ++t;
                while (t < last && Buff[t + 1] == ' ') ++t;
                maxWidth = std::max(maxWidth, TextWidth(canvas, p, t - p + 1, true));
                FinishLine(pass, t - p + 1);
                if (t >= last) break;
            }
        }
    }
    // The cursor indices the block holds.
    cursor = FirstCursor + Length();
    // A list item grows over a float inside its indent.
    if (ListLevel > 0)
        SectionHeight = std::max(SectionHeight, indents.BottomInsideLevel() - YPosition);
    // Floats may reach below the last line: painting goes as far as they do.
    DrawHeight = std::max(SectionHeight, indents.LowestFloatBottom() - YPosition);
    return SectionHeight;
}

void TSection::AddSpacerLine(LayoutPass& pass, int h) {
    // An empty line of height h: the text goes on below it.
    LineRec spacer;
    spacer.LineHt = h;
    spacer.LineImgHt = h;
    spacer.Start = pass.p;
    spacer.LineIndent = pass.indents.LeftEdgeAt(pass.y);
    AddLine(spacer);
    SectionHeight = AddPixels(SectionHeight, h);
    pass.y = AddPixels(pass.y, h);
}

void TSection::FinishLine(LayoutPass& pass, int n) {
    LineRec made;
    LineRec* line = &made;
    const int p = pass.p;
    IndentManager& indents = pass.indents;
    // The text height from the runs the line touches.
    bool onlyObjects = true;
    for (int i = p; i < p + n; ++i)
        if (!IsObjectCode(Buff[i]) && !IsControlCode(Buff[i])) {
            onlyObjects = false;
            break;
        }
    int d = 0;
    if (!onlyObjects) {
        int index;
        Fonts.RunAt(p, index);
        for (int i = index; i < Fonts.Count(); ++i) {
            const TFontObj* run = Fonts.Run(i);
            if (i > index && run->Pos >= p + n) break;
            line->LineHt = std::max(line->LineHt, run->FontHeight());
            line->Descent = std::max(line->Descent, run->Descent());
            d = run->Descent();
        }
    }
    const int t = line->LineHt;
    int before = 0;
    int after = 0;
    // Without objects and controls no code stands for one.
    const bool hasObjects = Images().Count() > 0 || FormControls().Count() > 0;
    for (int i = p; hasObjects && i < p + n; ++i) {
        // Letters are most of a line; only the codes can stand for something.
        if (!IsObjectCode(Buff[i]) && !IsControlCode(Buff[i])) continue;
        if (TFloatingObj* obj = ObjectAt(i)) {
            // Objects taller than the text make room above or below it.
            const int h = obj->ObjHeight;
            switch (obj->ObjAlign) {
                case TFloatingObj::AlignTop:
                    after = std::max(after, h - t);
                    break;
                case TFloatingObj::AlignMiddle: {
                    const int half = (h - t) / 2;
                    after = std::max(after, half);
                    before = std::max(before, h - t - half);
                    break;
                }
                case TFloatingObj::AlignBottom:
                    before = std::max(before, h - (t - d));
                    break;
                default:
                    break;
            }
        } else if (TFormControlObj* control = ControlAt(i)) {
            // A control makes room above the text for what stands out of it.
            const int h = control->ControlHeight;
            before = std::max(before, control->OnBaseline ? h - (t - d) : h - t);
            control->YPosition = pass.y;
        }
    }
    // Past the page's greatest depth the line takes no more room, so that
    // the sums of line heights stay in range wherever they are taken.
    int room = std::max(0, MaxPageExtent - pass.y);
    line->LineHt = std::min(line->LineHt, room);
    room -= line->LineHt;
    before = std::min(before, room);
    after = std::min(after, room - before);
    // The line's characters.
    line->Start = p;
    line->Ln = n;
    // Alignment. A right-aligned line wider than the room still starts at
    // the left edge, as a centred one does: it must not start left of its cell.
    const int l = indents.LeftEdgeAt(pass.y);
    const int r = indents.RightEdgeAt(pass.y);
    if (Justify == 2 || Justify == 3) {
        const int w = TextWidth(pass.canvas, p, n, true);
        line->LineIndent = Justify == 2 ? std::max(l, (r + l - w) / 2) : std::max(l, r - w - 1);
    } else {
        line->LineIndent = l;
    }
    // The room the objects asked for above and below.
    line->SpaceBefore = before;
    line->SpaceAfter = after;
    // From here on the line is the one the block keeps.
    line = &AddLine(*line);
    pass.p += n;
    // The line's height moves the next one down.
    const int h = before + line->LineHt + after;
    SectionHeight = AddPixels(SectionHeight, h);
    pass.y = AddPixels(pass.y, h);
    // Floats met inside the line go below it. The fitting walk may have
    // met floats past the break (a NOBR stretch after the last blank); they
    // belong to a later line, which meets them again, and registering them
    // here as well would leave a second band for one image.
    line->LineImgHt = std::max(h, pass.maxImgHt);
    for (TFloatingObj* obj : pass.floats) {
        if (obj->Pos >= p + n) continue;
        indents.AddImageFloat(pass.y, obj);
        line->LineImgHt = std::max(line->LineImgHt, AddPixels(h, obj->ObjHeight));
    }
    pass.floats.clear();
    pass.maxImgHt = 0;
}

// ---- Width range ------------------------------------------------------------

void TSection::GetWidthRange(TCanvas* canvas, int& min, int& max) {
    min = 0;
    max = 0;
    const int len = Length();
    if (!Buff || len == 0) return;
    // Floats stand beside the text: their widths add to both figures.
    int floatTotal = 0;
    for (int i = 0; i < Images().Count(); ++i) {
        TFloatingObj* obj = Images().Object(i);
        if (auto* image = dynamic_cast<TImageObj*>(obj)) {
            // A percentage has no width of its own to offer.
            if (image->WidthIsPercent) continue;
            int index;
            image->FetchAndSize(Owner, *canvas, Fonts.RunAt(obj->Pos, index), 0);
        }
        if (obj->IsFloat())
            floatTotal = AddPixels(floatTotal, obj->ObjWidth + obj->HSpace);
        else
            min = std::max(min, obj->ObjWidth);
    }
    // The widest: all the text on one line.
    max = AddPixels(AddPixels(floatTotal, TextWidth(canvas, 0, len, false)), Indent());
    // The narrowest: the widest word (or inline object).
    int i = 0;
    while (i < len && Buff[i] == ' ') ++i;
    while (i < len) {
        int j = i;
        while (j < len && Buff[j] != ' ' && Buff[j] != ObjectChar) ++j;
        if (j > i) min = std::max(min, TextWidth(canvas, i, j - i, false));
        i = j;
        while (i < len && (Buff[i] == ' ' || Buff[i] == ObjectChar)) ++i;
    }
    // Beside the floats and the indent.
    min = AddPixels(min, AddPixels(floatTotal, Indent()));
}
