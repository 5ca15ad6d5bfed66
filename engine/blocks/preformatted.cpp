// A line of preformatted text: kept blanks, no line breaking, full width.

#include "engine/blocks/preformatted.h"

#include <algorithm>
#include <memory>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/parse/token_obj.h"
#include "engine/support/selection_buffer.h"

namespace {

// The line width the text layout uses for preformatted text; the cell's
// width is widened to it while the line is laid out, so that nothing the
// layout reads from the width can break the line.
constexpr int UnbrokenWidth = 32000;

// The widest minimum a preformatted line asks of a table cell.
constexpr int MaxMinimumWidth = 500;

// Restores the cell's width however the layout ends.
class WidthOverride {
  public:
    WidthOverride(IndentManager& indents, int width) : indents_(indents), saved_(indents.Width) {
        indents_.Width = width;
    }
    ~WidthOverride() { indents_.Width = saved_; }
    WidthOverride(const WidthOverride&) = delete;
    WidthOverride& operator=(const WidthOverride&) = delete;

  private:
    IndentManager& indents_;
    int saved_;
};

}  // namespace

std::unique_ptr<TSectionBase> TPreFormated::CreateClone(TSectionList* owner) const {
    return std::make_unique<TPreFormated>(owner, *this);
}

void TPreFormated::AddTokenObj(const TokenObj& token) {
    if (token.Length() == 0) return;
    // Checked before appending, so a line may end somewhat above the limit.
    if (Length() > MaxLength) return;
    AppendChars(token.Text().data(), token.Positions(), token.Length());
}

int TPreFormated::Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth,
                         int& cursor) {
    if (Length() == 0) {
        // An empty line of preformatted text is as high as its font's point
        // size in pixels. It keeps a line of its own and its place among the
        // cursor positions, so hit tests find it and a copy of the text keeps
        // the blank line.
        const int h = FirstFont()->Size();
        YPosition = y;
        FirstCursor = cursor;
        // The line's list level starts here, as for a line with text.
        indents.SetListLevel(y, ListLevel);
        ClearLines();
        LineRec line;
        line.LineHt = h;
        line.LineImgHt = h;
        line.LineIndent = indents.LeftEdgeAt(y);
        LeftEdgeAtTop = line.LineIndent;
        AddLine(line);
        SectionHeight = h;
        DrawHeight = h;
        maxWidth = 0;
        return h;
    }
    int h;
    {
        WidthOverride wide(indents, UnbrokenWidth);
        h = TSection::Layout(canvas, y, indents, maxWidth, cursor);
    }
    int min = 0;
    GetWidthRange(canvas, min, maxWidth);
    return h;
}

void TPreFormated::GetWidthRange(TCanvas* canvas, int& min, int& max) {
    const int w = Length() > 0 ? TextWidth(canvas, 0, Length(), false) : 0;
    max = w + Indent();
    min = std::min(MaxMinimumWidth, w + Indent());
}

void TPreFormated::CopyToClipBuffer() {
    if (Length() > 0) {
        TSection::CopyToClipBuffer();
        return;
    }
    // The cell asks only blocks inside the selection: the blank line is copied.
    if (Owner && Owner->ClipBuffer) Owner->ClipBuffer->AppendTextLineBreak("", 0);
}
