// Table queries: hit tests routed to the cell or caption under a point, and
// the text-order queries (search, cursor and source positions, copying)
// asked of the caption and the cells in the order their text reads.

#include <algorithm>

#include "engine/document/url_target.h"
#include "engine/tables/table_structure.h"

// The caption and grid zones are measured from where the grid was last
// painted; the caption's box shares its left edge with the table's box.
ThtmlTable::Zone ThtmlTable::ZoneAt(int x, int y, int& yInZone) const {
    const int gx = DrawLeft;
    const bool inGrid = gx <= x && x <= gx + TableWidth;
    const int captionLeft = gx + BoxLeft - TableLeft;
    const bool inCaption = captionLeft <= x && x <= captionLeft + BoxWidth;
    if (CaptionOnTop) {
        if (y < CaptionHeight) {
            yInZone = y;
            return inCaption ? Zone::Caption : Zone::None;
        }
        yInZone = y - CaptionHeight;
        return inGrid ? Zone::Grid : Zone::None;
    }
    if (y < GridHeight) {
        yInZone = y;
        return inGrid ? Zone::Grid : Zone::None;
    }
    yInZone = y - GridHeight;
    return inCaption ? Zone::Caption : Zone::None;
}

// A cell's hit rectangle includes its spacing at the left and top; a point
// in a lower row of a row-spanning cell finds it while its starting row is
// scanned. Placeholders are never hit (their width is 0).
TCellObj* ThtmlTable::GridCellAt(int x, int y, int& rowTop) const {
    int rt = 0;
    for (int r = 0; r < Rows.Count(); ++r) {
        const TCellList& row = *Row(r);
        int cx = DrawLeft;
        for (int c = 0; c < row.Count(); ++c) {
            TCellObj* cell = row.CellObj(c);
            if (cx <= x && x < cx + cell->CellWidth && rt <= y && y < rt + cell->CellHeight) {
                rowTop = rt;
                return cell;
            }
            cx += ColumnWidths[std::min(c, ColumnSlots - 1)];
        }
        rt += row.RowHeight;
        if (rt > y) break;  // later rows start below the point
    }
    return nullptr;
}

int ThtmlTable::ContentOffset(const TCellObj& cell, int rowTop) const {
    return rowTop + CellSpacing + CellPadding + cell.ContentTop;
}

bool ThtmlTable::FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                            TFormControlObj*& formControl) {
    if (y > DrawHeight) return false;
    int yz = 0;
    switch (ZoneAt(x, y, yz)) {
        case Zone::Caption:
            return Caption->Cell->FindLinkAt(canvas, x, yz, urlTarget, formControl);
        case Zone::Grid: {
            int rt = 0;
            TCellObj* cell = GridCellAt(x, yz, rt);
            return cell && cell->Cell->FindLinkAt(canvas, x, yz - ContentOffset(*cell, rt),
                                                  urlTarget, formControl);
        }
        default:
            return false;
    }
}

bool ThtmlTable::FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy) {
    if (y > DrawHeight) return false;
    int yz = 0;
    switch (ZoneAt(x, y, yz)) {
        case Zone::Caption:
            return Caption->Cell->FindObjectAt(x, yz, obj, ix, iy);
        case Zone::Grid: {
            int rt = 0;
            TCellObj* cell = GridCellAt(x, yz, rt);
            return cell && cell->Cell->FindObjectAt(x, yz - ContentOffset(*cell, rt), obj, ix, iy);
        }
        default:
            return false;
    }
}

int ThtmlTable::FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                             TCell*& cell, bool& inText) {
    // A floating table (height 0) takes no part.
    if (y > SectionHeight) return -1;
    int yz = 0;
    switch (ZoneAt(x, y, yz)) {
        case Zone::Caption: {
            const int found =
                Caption->Cell->FindCursorAt(canvas, x, yz, xr, yr, caretHeight, cell, inText);
            // YR back into table coordinates.
            if (found >= 0 && !CaptionOnTop) yr += GridHeight;
            return found;
        }
        case Zone::Grid: {
            int rt = 0;
            TCellObj* hit = GridCellAt(x, yz, rt);
            if (!hit) return -1;
            const int offset = ContentOffset(*hit, rt);
            const int found =
                hit->Cell->FindCursorAt(canvas, x, yz - offset, xr, yr, caretHeight, cell, inText);
            if (found >= 0) yr += offset + (CaptionOnTop ? CaptionHeight : 0);
            return found;
        }
        default:
            return -1;
    }
}

namespace {

// The cells in text order: caption first when on top, the real cells row by
// row, the caption last when at the bottom. Answers the first f(cell) that
// says it is done.
template <class F>
bool InTextOrder(const ThtmlTable& table, F&& f) {
    if (table.CaptionOnTop && f(*table.Caption->Cell)) return true;
    for (int r = 0; r < table.Rows.Count(); ++r) {
        const TCellList& row = *table.Row(r);
        for (int c = 0; c < row.Count(); ++c) {
            TCellObj& cell = *row.CellObj(c);
            if (!cell.IsEmpty() && f(*cell.Cell)) return true;
        }
    }
    return !table.CaptionOnTop && f(*table.Caption->Cell);
}

// The caption, wherever it stands, then the cells (it comes first in the source).
template <class F>
bool CaptionThenCells(const ThtmlTable& table, F&& f) {
    if (f(*table.Caption->Cell)) return true;
    for (int r = 0; r < table.Rows.Count(); ++r) {
        const TCellList& row = *table.Row(r);
        for (int c = 0; c < row.Count(); ++c) {
            TCellObj& cell = *row.CellObj(c);
            if (!cell.IsEmpty() && f(*cell.Cell)) return true;
        }
    }
    return false;
}

}  // namespace

int ThtmlTable::FindText(int from, const std::string& toFind, bool matchCase) {
    int result = -1;
    InTextOrder(*this, [&](TCell& cell) {
        result = cell.FindText(from, toFind, matchCase);
        return result >= 0;
    });
    return result;
}

int ThtmlTable::CursorToSourcePos(int cursor) {
    int result = -1;
    InTextOrder(*this, [&](TCell& cell) {
        result = cell.CursorToSourcePos(cursor);
        return result >= 0;
    });
    return result;
}

int ThtmlTable::SourcePosToCursor(int sourcePos, bool prev) {
    int result = -1;
    if (!prev) {
        CaptionThenCells(*this, [&](TCell& cell) {
            result = cell.SourcePosToCursor(sourcePos, false);
            return result >= 0;
        });
        return result;
    }
    // Backwards: from the last cell of the last row, then the caption.
    for (int r = Rows.Count() - 1; r >= 0; --r) {
        const TCellList& row = *Row(r);
        for (int c = row.Count() - 1; c >= 0; --c) {
            TCellObj& cell = *row.CellObj(c);
            if (cell.IsEmpty()) continue;
            result = cell.Cell->SourcePosToCursor(sourcePos, true);
            if (result >= 0) return result;
        }
    }
    return Caption->Cell->SourcePosToCursor(sourcePos, true);
}

bool ThtmlTable::CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y) {
    if (CursorCount == 0 || cursor > FirstCursor + CursorCount) return false;
    return InTextOrder(*this,
                       [&](TCell& cell) { return cell.CursorToPoint(canvas, cursor, x, y); });
}

bool ThtmlTable::CharAtCursor(int cursor, char& ch, TObject*& obj) {
    if (CursorCount == 0 || cursor < FirstCursor || cursor > FirstCursor + CursorCount)
        return false;
    return CaptionThenCells(*this, [&](TCell& cell) { return cell.CharAtCursor(cursor, ch, obj); });
}

void ThtmlTable::CopyToClipBuffer() {
    InTextOrder(*this, [&](TCell& cell) {
        cell.CopyToClipBuffer();
        return false;
    });
}
