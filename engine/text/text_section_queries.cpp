// The queries a text block answers for the viewer: what lies under a point
// (links, images, form images, the nearest character), where a character is,
// where text is found, how cursor indexes and source positions map onto each
// other, and the copy of the selected part as plain text.

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/objects/image_map.h"
#include "engine/support/selection_buffer.h"
#include "engine/text/text_section.h"
#include "platform/runtime/ansi.h"

namespace {

// Plain text has no indents: every full step of this many pixels of a line's
// indent becomes three blanks, so lists and text beside floats keep a shape.
constexpr int PixelsPerIndentStep = 35;
constexpr char IndentStep[] = "   ";

int LineHeight(const LineRec& line) {
    return line.SpaceBefore + line.LineHt + line.SpaceAfter;
}

}  // namespace

std::unique_ptr<TUrlTarget> TSection::MakeUrlTarget(const TUrlTarget& source) {
    auto result = std::make_unique<TUrlTarget>();
    result->Assign(source.Url, source.Target);
    return result;
}

int TSection::LineAtY(int y, int& top, int& charsBefore) const {
    int t = 0;
    int s = 0;
    for (int i = 0; i < Lines.Count(); ++i) {
        const LineRec* line = Line(i);
        const int h = LineHeight(*line);
        if (y < t + h) {
            top = t;
            charsBefore = s;
            return i;
        }
        t += h;
        s += line->Ln;
    }
    return -1;
}

// ---- Hit tests --------------------------------------------------------------

bool TSection::FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                          TFormControlObj*& formControl) {
    // Images first: they are looked up by where they were painted.
    if (Images().Count() > 0) {
        int ix = 0, iy = 0, objPos = 0;
        bool isMap = false, useMapFound = false;
        TMapItem* mapItem = nullptr;
        TImageObj* image = nullptr;
        if (Images().FindImageAt(x, y + YPosition, ix, iy, objPos, isMap, useMapFound, mapItem,
                                 image)) {
            // The image under the mouse becomes the document's active one.
            if (Owner) Owner->ActiveImage = image;
            // An image input submits the point; it is no link.
            if (image->FormControl) {
                image->FormControl->HitX = ix;
                image->FormControl->HitY = iy;
                formControl = image->FormControl;
                return true;
            }
            // A client-side map answers with the area under the point, or with nothing.
            if (useMapFound && mapItem) {
                TUrlTarget* area = nullptr;
                if (!mapItem->FindArea(ix, iy, area)) return false;
                urlTarget.reset(area);
                return true;
            }
            // Otherwise the image's link run; ISMAP adds the point to the URL.
            int index = 0;
            TFontObj* run = Fonts.RunAt(objPos, index);
            if (!run || run->GetUrl().empty()) return false;
            urlTarget = MakeUrlTarget(*run->UrlTarget);
            if (isMap) {
                std::string& url = urlTarget->Url;
                url += '?';
                url += std::to_string(ix);
                url += ',';
                url += std::to_string(iy);
            }
            if (Owner) Owner->ActiveLink = run;
            return true;
        }
    }
    // Text of a link run.
    int top = 0, before = 0;
    const int i = LineAtY(y, top, before);
    if (i < 0) return false;
    const LineRec* line = Line(i);
    if (x < line->DrawX) return false;
    const int n = CharIndexAtX(canvas, x - line->DrawX, line->Start, line->Ln);
    if (n >= line->Ln) return false;
    int index = 0;
    TFontObj* run = Fonts.RunAt(line->Start + n, index);
    if (!run || run->GetUrl().empty()) return false;
    urlTarget = MakeUrlTarget(*run->UrlTarget);
    if (Owner) Owner->ActiveLink = run;
    return true;
}

bool TSection::FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy) {
    if (Images().Count() == 0) return false;
    TImageObj* image = nullptr;
    if (!Images().FindObjectAt(x, y + YPosition, image, ix, iy)) return false;
    obj = image;
    return true;
}

int TSection::FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                           TCell*& /*cell*/, bool& inText) {
    // The line at the point, if there is one.
    int top = 0, before = 0;
    const int i = LineAtY(y, top, before);
    if (i < 0) return -1;
    const LineRec* line = Line(i);
    // The caret is as high as the line and stands on its top.
    inText = true;
    caretHeight = line->LineHt;
    yr = top + line->SpaceBefore;
    // Left of the line the caret goes to its start.
    if (x < line->DrawX) {
        inText = false;
        xr = line->DrawX;
        return FirstCursor + before;
    }
    // The nearer gap of the character under the point.
    int n = CharIndexAtX(canvas, x - line->DrawX, line->Start, line->Ln);
    const int w = TextWidth(canvas, line->Start, n, false);
    xr = line->DrawX + w;
    if (n < line->Ln) {
        const int cw = TextWidth(canvas, line->Start + n, 1, false);
        if (w + cw / 2 < x - line->DrawX) {
            xr += cw;
            ++n;
        }
    } else {
        // Beyond the line's text.
        inText = false;
    }
    return FirstCursor + before + n;
}

// ---- Cursor positions ---------------------------------------------------------

bool TSection::CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y) {
    // A cursor before the block belongs to an earlier one.
    if (Length() == 0 || cursor < FirstCursor || cursor > FirstCursor + Length()) return false;
    int d = cursor - FirstCursor;
    int yy = YPosition;
    for (int i = 0; i < Lines.Count(); ++i) {
        const LineRec* line = Line(i);
        if (line->Ln > d) {
            x = TextWidth(canvas, line->Start, d, false) + line->LineIndent;
            y = yy;
            return true;
        }
        yy += LineHeight(*line);
        d -= line->Ln;
    }
    // Just past the last character: the next block's first answers.
    return false;
}

bool TSection::CharAtCursor(int cursor, char& ch, TObject*& obj) {
    const int d = cursor - FirstCursor;
    if (d < 0 || d >= Length()) return false;
    ch = Buff[d];
    obj = this;
    return true;
}

// ---- Search -----------------------------------------------------------------

int TSection::FindText(int from, const std::string& toFind, bool matchCase) {
    // Nothing to search, or a start beyond the block.
    const int len = Length();
    if (len == 0 || toFind.empty() || from >= FirstCursor + len) return -1;
    const int start = std::max(0, from - FirstCursor);
    const std::string_view text(Buff, static_cast<size_t>(len));
    // Exact case: a plain search.
    if (matchCase) {
        const size_t at = text.find(toFind, static_cast<size_t>(start));
        return at == std::string_view::npos ? -1 : FirstCursor + static_cast<int>(at);
    }
    // Candidates start with either case of the first letter, in the
    // document's code page.
    const int charset = Owner ? Owner->Charset : ANSI_CHARSET;
    const std::string& pattern = toFind;
    const size_t n = pattern.size();
    const std::string first(1, pattern[0]);
    const char lower = AnsiLowerCase(first, charset)[0];
    const char upper = AnsiUpperCase(first, charset)[0];
    for (size_t p = static_cast<size_t>(start); p + n <= text.size(); ++p) {
        if (text[p] != lower && text[p] != upper) continue;
        if (AnsiSameText(std::string(text.substr(p, n)), pattern, charset))
            return FirstCursor + static_cast<int>(p);
    }
    return -1;
}

int TSection::CursorToSourcePos(int cursor) {
    if (Length() == 0 || !HasSourceIndex() || cursor >= FirstCursor + Length()) return -1;
    const int d = cursor - FirstCursor;
    for (int i = SourceIndexCount() - 1; i >= 0; --i) {
        const IndexObj e = GetIndexObj(i);
        if (e.TextPos <= d) return e.SourcePos + d - e.TextPos;
    }
    return -1;
}

int TSection::SourcePosToCursor(int sourcePos, bool prev) {
    if (Length() == 0 || SourceIndexCount() == 0) return -1;
    const int f = FirstCursor;
    const int count = SourceIndexCount();
    const IndexObj firstEntry = GetIndexObj(0);
    const IndexObj lastEntry = GetIndexObj(count - 1);
    const int lastSource = Length() - 1 + lastEntry.SourcePos - lastEntry.TextPos;
    if (!prev) {
        if (sourcePos > lastSource) return -1;
        if (sourcePos <= firstEntry.SourcePos) return f;
    } else {
        if (sourcePos < firstEntry.SourcePos) return -1;
        if (sourcePos > lastSource) return f + Length() - 1;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const IndexObj e = GetIndexObj(i);
        const IndexObj next = GetIndexObj(i + 1);
        if (e.SourcePos <= sourcePos && sourcePos < next.SourcePos) {
            const int t = sourcePos - e.SourcePos + e.TextPos;
            if (t < next.TextPos) return f + t;
            // Source that produced no characters (markup): forward the next
            // stretch's first character, backward the last one before it.
            return prev ? f + next.TextPos - 1 : f + next.TextPos;
        }
    }
    return f + lastEntry.TextPos + sourcePos - lastEntry.SourcePos;
}

// ---- Copy -------------------------------------------------------------------

void TSection::CopyToClipBuffer() {
    SelTextCount* sink = Owner ? Owner->ClipBuffer : nullptr;
    if (!sink) return;
    // An empty preformatted line inside the selection is a line break of its own.
    if (Length() == 0) {
        if (IsPreformatted()) sink->AppendTextLineBreak("", 0);
        return;
    }
    const int sb = Owner->SelBegin - FirstCursor;
    const int se = Owner->SelEnd - FirstCursor;
    for (int i = 0; i < Lines.Count(); ++i) {
        const LineRec* line = Line(i);
        const int o = line->Start;
        const int n = line->Ln;
        // A line that ends where the selection begins gives nothing, not
        // even its line break: a copy from a line's start has no empty line
        // in front.
        if (o >= se || o + n <= sb) continue;
        // The selected part of the line.
        const int g = std::max(0, sb - o);
        const int e = std::min(n, se - o);
        // A selection from the line's start brings the line's indent, one step per indent level.
        if (g == 0)
            for (int k = line->LineIndent / PixelsPerIndentStep; k > 0; --k)
                sink->AppendText(IndentStep, 3);
        // The selected characters.
        if (e > g) sink->AppendText(Buff + o + g, e - g);
        // A line selected to its end ends with a line break.
        if (e == n) sink->AppendText("\r\n", 2);
    }
}
