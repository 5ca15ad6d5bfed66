#include "engine/blocks/simple_blocks.h"

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_vocabulary.h"
#include "engine/support/drawing_functions.h"
#include "engine/support/pixel_limits.h"
#include "engine/support/selection_buffer.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/sysutils.h"

namespace {

// Spaces and rules copy as an empty line.
void CopyLineBreak(TSectionList* document) {
    if (document && document->ClipBuffer) document->ClipBuffer->AppendTextLineBreak("", 0);
}

// A height given in twelfths of the document's default font size.
int ScaledHeight(const TSectionList* document, int twelfths) {
    return MulDiv(twelfths, document ? document->FontSize : 0, 12);
}

}  // namespace

// ---- TPage ------------------------------------------------------------------

std::unique_ptr<TSectionBase> TPage::CreateClone(TSectionList* owner) const {
    return std::make_unique<TPage>(owner, *this);
}

int TPage::Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) {
    const int result = TSectionBase::Draw(canvas, clipRect, indents, x, y);
    TSectionList* document = Owner;
    if (document && document->Printing) {
        // The pagination starts the next page at PageBottom. A break within 5
        // pixels of the page's top would only make an empty page.
        const int r = y - document->YOffset;
        if (r > clipRect.Top + 5 && r < clipRect.Bottom && y < document->PageBottom)
            document->PageBottom = y;
    }
    return result;
}

// ---- TParagraphSpace --------------------------------------------------------

std::unique_ptr<TSectionBase> TParagraphSpace::CreateClone(TSectionList* owner) const {
    return std::make_unique<TParagraphSpace>(owner, *this);
}

void TParagraphSpace::CopyToClipBuffer() {
    CopyLineBreak(Owner);
}

void TParagraphSpace::ApplyDocumentSettings() {
    SectionHeight = ScaledHeight(Owner, 14);
}

// ---- THeadingSpace ----------------------------------------------------------

std::unique_ptr<TSectionBase> THeadingSpace::CreateClone(TSectionList* owner) const {
    return std::make_unique<THeadingSpace>(owner, *this);
}

void THeadingSpace::CopyToClipBuffer() {
    CopyLineBreak(Owner);
}

void THeadingSpace::ApplyDocumentSettings() {
    int twelfths;
    switch (Level) {
        case 1:
            twelfths = 16;
            break;
        case 2:
            twelfths = 12;
            break;
        case 3:
            twelfths = 10;
            break;
        case 5:
            twelfths = 6;
            break;
        case 6:
            twelfths = 4;
            break;
        default:
            twelfths = 8;
            break;
    }
    SectionHeight = ScaledHeight(Owner, twelfths);
}

// ---- THorzLine --------------------------------------------------------------

THorzLine::THorzLine(TSectionList* owner, const TAttributeList& attributes) : TSectionBase(owner) {
    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute* a = attributes.Items(i);
        switch (a->Symbol) {
            case AttrAlign: {
                const std::string value = LowerCase(a->Text.substr(0, 10));
                if (value == "left")
                    Align = AlignLeft;
                else if (value == "right")
                    Align = AlignRight;
                break;
            }
            case AttrWidth:
                if (a->Value <= 0) break;
                if (a->Text.find('%') != std::string::npos) {
                    // A percentage above 100 leaves the full width.
                    if (a->Value <= 100) Width = a->Value;
                    Percent = true;
                } else {
                    Width = ClampPixels(a->Value);
                }
                break;
            case AttrSize:
                if (a->Value >= 1 && a->Value <= 20) VSize = a->Value;
                break;
            case AttrColor:
                UseColor = ColorFromString(a->Text, Color);
                break;
            case AttrNoShade:
                NoShade = true;
                break;
            default:
                break;
        }
    }
}

THorzLine::THorzLine(TSectionList* owner, const THorzLine& source)
    : TSectionBase(owner, source),
      VSize(source.VSize),
      Width(source.Width),
      Percent(source.Percent),
      Color(source.Color),
      Align(source.Align),
      NoShade(source.NoShade),
      UseColor(source.UseColor) {}

std::unique_ptr<TSectionBase> THorzLine::CreateClone(TSectionList* owner) const {
    return std::make_unique<THorzLine>(owner, *this);
}

void THorzLine::CopyToClipBuffer() {
    CopyLineBreak(Owner);
}

void THorzLine::ApplyDocumentSettings() {
    SectionHeight = ScaledHeight(Owner, 20) + VSize - 2;
}

int THorzLine::Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) {
    const int result = TSectionBase::Draw(canvas, clipRect, indents, x, y);
    const TSectionList& document = *Owner;
    // Outside the painted rectangle, or on the next printed page.
    const int r = y - document.YOffset;
    if (r + SectionHeight < clipRect.Top || r >= clipRect.Bottom) return result;
    if (document.Printing && y >= document.PageBottom) return result;
    // The rule stands in the middle of the block's height.
    const int top = r + (SectionHeight - VSize) / 2;
    // Between the indents at its height.
    int xl = indents.LeftEdgeAt(y);
    int xr = indents.RightEdgeAt(y);
    // Without a width, ten pixels short of either side; with one, aligned between the indents.
    if (Width < 0) {
        xl += 10;
        xr -= 10;
    } else {
        const int w = Percent ? MulDiv(xr - xl, Width, 100) : Width;
        if (Align == AlignCenter)
            xl += (xr - xl - w) / 2;
        else if (Align == AlignRight)
            xl = xr - w;
        xr = xl + w;
    }
    if (UseColor) {
        // Palette-relative, so an 8-bit display maps it through the document palette.
        canvas->Brush().SetStyle(bsSolid);
        canvas->Brush().SetColor(Color | PaletteRelativeFlag);
        canvas->FillRect(Rect(xl, top, xr, top + VSize));
        return result;
    }
    // Otherwise a shaded groove: dark at top and left, light at bottom and right.
    const bool white = HasLightBackground(document);
    const bool black = NoShade || (document.Printing && IsMonochrome(canvas->Handle()));
    TPen& pen = canvas->Pen();
    pen.SetColor(black ? clBlack : clBtnShadow);
    canvas->MoveTo(xl, top + VSize);
    canvas->LineTo(xl, top);
    canvas->LineTo(xr, top);
    pen.SetColor(black ? clBlack : white ? clSilver : clBtnHighlight);
    canvas->LineTo(xr, top + VSize);
    canvas->LineTo(xl, top + VSize);
    return result;
}
