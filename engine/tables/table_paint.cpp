// Table painting: cell backgrounds and content, the 3-D frames of the grid
// and its cells, the border colour in the spacing and in empty cells, and
// the page breaks between rows while printing.

#include <algorithm>
#include <memory>

#include "engine/document/section_list.h"
#include "engine/support/drawing_functions.h"
#include "engine/tables/table_structure.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"

namespace {

void FillWith(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush().SetColor(color | PaletteRelativeFlag);
    canvas.FillRect(rect);
}

// The region's rectangles are disjoint, so filling each paints every pixel once.
void FillRegion(TCanvas& canvas, HRGN region, TColor color) {
    canvas.Brush().SetColor(color | PaletteRelativeFlag);
    for (const TRect& r : region->Rects) canvas.FillRect(r);
}

void CutOut(HRGN region, int left, int top, int right, int bottom) {
    HRGN cell = CreateRectRgn(left, top, right, bottom);
    CombineRgn(region, region, cell, RGN_DIFF);
    DeleteObject(cell);
}

// While printing: the block from y down to y + height crosses the page's
// bottom from the lower half of the page, and would fit on a page of its own.
bool BelongsOnNextPage(const TSectionList& document, const TRect& clipRect, int y, int height) {
    return y > document.YOffset + (clipRect.Top + clipRect.Bottom) / 2 &&
           y + height > document.PageBottom && clipRect.Bottom - clipRect.Top > height;
}

}  // namespace

int ThtmlTable::Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& /*indents*/, int x,
                     int y) {
    const int result = y + SectionHeight;
    TSectionList& document = *Owner;
    const int yOffset = document.YOffset;
    const int r = y - yOffset;
    // A table that would cross the page's bottom starts the next page.
    if (document.Printing && BelongsOnNextPage(document, clipRect, y, SectionHeight)) {
        if (y < document.PageBottom) document.PageBottom = y;
        return result;
    }
    // Nothing to paint outside the clip or below the printed page.
    if (r + DrawHeight < clipRect.Top || r >= clipRect.Bottom ||
        (document.Printing && y >= document.PageBottom))
        return result;
    DrawLeft = x + TableLeft;
    // A caption on top comes first; the grid starts below it.
    int gy = y;
    if (CaptionOnTop) gy = Caption->Cell->Draw(canvas, clipRect, BoxWidth, x + BoxLeft, y);
    // The border colour goes where no cell paints: one region for the
    // grid, from which every painted cell is cut.
    HRGN region = nullptr;
    if (HasBorderColor)
        region =
            CreateRectRgn(DrawLeft, std::max(clipRect.Top - 1, gy - yOffset), DrawLeft + TableWidth,
                          std::min(clipRect.Bottom, gy + GridHeight - yOffset));
    // The rows, each below the one before.
    int yb = gy;
    for (int i = 0; i < Rows.Count(); ++i)
        yb = Row(i)->DrawRow(canvas, document, clipRect, ColumnWidths, DrawLeft, yb, yOffset,
                             CellPadding, CellSpacing, HasBorder, region, i);
    // What the cells left of the region takes the border colour.
    if (region) {
        FillRegion(*canvas, region, BorderColor);
        DeleteObject(region);
    }
    // The table's raised outer frame.
    if (HasBorder)
        DrawBorder3D(document, *canvas, DrawLeft, gy - yOffset, DrawLeft + TableWidth - 1,
                     yb + CellSpacing - yOffset - 1, true);
    // A caption at the bottom goes below the grid.
    if (!CaptionOnTop)
        Caption->Cell->Draw(canvas, clipRect, BoxWidth, x + BoxLeft, gy + GridHeight);
    return result;
}

int TCellList::DrawRow(TCanvas* canvas, TSectionList& document, const TRect& clipRect,
                       const int* columnWidths, int x, int y, int yOffset, int cellPadding,
                       int cellSpacing, bool hasBorder, HRGN region, int rowIndex) {
    const int result = y + RowHeight;
    const int r = y - yOffset;
    // The page ends between this row and the one before, in the gap above
    // this row's cells.
    if (document.Printing && BelongsOnNextPage(document, clipRect, y, RowSpanHeight)) {
        const int b = rowIndex == 0 ? y : y + cellSpacing / 2;
        if (b < document.PageBottom) document.PageBottom = b;
        return result;
    }
    // Cells reaching down from this row count as well.
    if (r + RowSpanHeight < clipRect.Top || r >= clipRect.Bottom ||
        (document.Printing && document.PageBottom <= y))
        return result;
    // Each cell that is not empty, across the row.
    const int pad = 2 * cellPadding + cellSpacing;
    int cx = x;
    for (int i = 0; i < Count(); ++i) {
        TCellObj& cell = *CellObj(i);
        const int left = cx;
        cx += columnWidths[std::min(i, ThtmlTable::ColumnSlots - 1)];
        if (cell.IsEmpty()) continue;
        // Its background colour.
        if (cell.Cell->HasBackground)
            FillWith(*canvas,
                     Rect(left + cellSpacing, r + cellSpacing, left + cell.CellWidth,
                          r + cell.CellHeight),
                     cell.Cell->BackgroundColor);
        // Its content.
        cell.Cell->Draw(canvas, clipRect, cell.CellWidth - pad, left + cellSpacing + cellPadding,
                        y + cellSpacing + cellPadding + cell.ContentTop);
        // Its sunken frame.
        if (hasBorder)
            DrawBorder3D(document, *canvas, left + cellSpacing - 1, r + cellSpacing - 1,
                         left + cell.CellWidth, r + cell.CellHeight, false);
        // The frame lines stay out of the border colour's region.
        if (region) {
            if (hasBorder)
                CutOut(region, left + cellSpacing - 1, r + cellSpacing - 1,
                       left + cell.CellWidth + 1, r + cell.CellHeight + 1);
            else
                CutOut(region, left + cellSpacing, r + cellSpacing, left + cell.CellWidth,
                       r + cell.CellHeight);
        }
    }
    return result;
}
