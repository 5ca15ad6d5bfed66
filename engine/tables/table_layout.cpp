// Table layout: the span expansion into a rectangular grid, the width range
// of the columns with and without percentages, fitting the columns into the
// width given, the row heights and the placing of every cell's content.
//
// Widths are integer pixels throughout; every column width holds one cell
// spacing (the gap at its left) and both paddings of its cells, and the
// table adds one spacing at the grid's right.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/support/pixel_limits.h"
#include "engine/support/process_error.h"
#include "engine/tables/table_structure.h"
#include "platform/runtime/sysutils.h"

namespace {

const char* const TooManyColumns = "Table has too many Columns";

// Counts the layout of the outermost table as a new pass: nested tables are
// laid out within it, while nothing changes the content of their cells. A
// cell's measured height holds for the rest of the pass at the same width.
class LayoutPassScope {
  public:
    explicit LayoutPassScope(TableLayoutPass& pass) : pass_(pass) {
        if (pass_.Depth++ == 0) ++pass_.Number;
    }
    ~LayoutPassScope() { --pass_.Depth; }
    LayoutPassScope(const LayoutPassScope&) = delete;
    LayoutPassScope& operator=(const LayoutPassScope&) = delete;

  private:
    TableLayoutPass& pass_;
};

// The column spans present, ascending: a pass of a span no cell has changes
// nothing, so only these are visited.
std::vector<int> ColumnSpansPresent(const TFreeList& rows) {
    std::set<int> spans;
    for (int r = 0; r < rows.Count(); ++r) {
        const auto& row = *static_cast<const TCellList*>(rows.Items(r));
        for (int c = 0; c < row.Count(); ++c)
            if (row.CellObj(c)->ColSpan > 0) spans.insert(row.CellObj(c)->ColSpan);
    }
    return {spans.begin(), spans.end()};
}

}  // namespace

// ---- Span expansion -----------------------------------------------------------

void ThtmlTable::ExpandSpans() {
    // A nested table continues the background of the cell it stands in.
    if (Owner && !Owner->Printing && !HasBackground && EnclosingCell &&
        EnclosingCell->HasBackground) {
        HasBackground = true;
        BackgroundColor = EnclosingCell->BackgroundColor;
    }
    // The spans are expanded once; later layouts reuse the grid.
    if (Expanded) return;
    int columns = 0;
    bool fixedWidthCells = false;
    // Column spans, each row from its last cell backwards so the inserted
    // placeholders do not move the cells still to be visited.
    for (int r = 0; r < Rows.Count(); ++r) {
        TCellList& row = *Row(r);
        row.ApplyRowColor();
        for (int j = row.Count() - 1; j >= 0; --j) {
            TCellObj& cell = *row.CellObj(j);
            if (cell.WidthAttr > 0 && !cell.WidthIsPercent) fixedWidthCells = true;
            if (HasBackground && cell.Cell && !cell.Cell->HasBackground) {
                cell.Cell->HasBackground = true;
                cell.Cell->BackgroundColor = BackgroundColor;
            }
            // The column limit is checked before the placeholders are made:
            // a COLSPAN of two thousand million must not be expanded first.
            if (static_cast<int64_t>(row.Count()) + cell.ColSpan - 1 > MaxColumns)
                throw EProcessError(TooManyColumns);
            const int rowSpan = cell.RowSpan;
            for (int k = 1; k < cell.ColSpan; ++k)
                row.Insert(j + k, TCellObj::Placeholder(rowSpan));
        }
        columns = std::max(columns, row.Count());
    }
    // Whether some cell has a pixel width, which decides how the columns are measured.
    HasFixedWidthCells = fixedWidthCells;
    // Row spans: a placeholder below a spanning cell pushes the cells of
    // the rows below one column to the right.
    const int n = Rows.Count();
    for (int c = 0; c < columns; ++c) {
        for (int i = 0; i < n; ++i) {
            TCellList& row = *Row(i);
            if (row.Count() <= c) continue;
            TCellObj& x = *row.CellObj(c);
            x.RowSpan = std::min(x.RowSpan, n - i);
            for (int k = i + 1; k < i + x.RowSpan; ++k) {
                TCellList& below = *Row(k);
                while (below.Count() < c) below.Add(TCellObj::Placeholder(0));
                below.Insert(c, TCellObj::Placeholder(0));
            }
        }
    }
    // Entries pushed beyond the columns visited get no placeholders, but
    // no span reaches past the last row either.
    for (int i = 0; i < n; ++i) {
        TCellList& row = *Row(i);
        for (int c = 0; c < row.Count(); ++c)
            row.CellObj(c)->RowSpan = std::min(row.CellObj(c)->RowSpan, n - i);
    }
    // The widest row gives the column count.
    ColumnCount = 0;
    for (int i = 0; i < n; ++i) ColumnCount = std::max(ColumnCount, Row(i)->Count());
    // Row spans may have pushed a row beyond the column limit.
    if (ColumnCount > MaxColumns) {
        ColumnCount = 0;
        throw EProcessError(TooManyColumns);
    }
    Expanded = true;
}

// A nested block that cannot be laid out (a table with too many columns)
// fails here first, while its cell is measured: it leaves its own cell, and
// the table around it goes on with the rest of the content.
void ThtmlTable::CellContentRange(TCanvas* canvas, TCell& cell, int& min, int& max) {
    min = 0;
    max = 0;
    int i = 0;
    while (i < cell.Count()) {
        TSectionBase* block = cell.Section(i);
        int bmin = 0;
        int bmax = 0;
        try {
            block->GetWidthRange(canvas, bmin, bmax);
        } catch (const EProcessError& e) {
            std::unique_ptr<TSectionBase> failed = cell.TakeSection(i);
            if (Owner) Owner->DropFailedBlock(std::move(failed), e.Message);
            continue;
        }
        min = std::max(min, bmin);
        max = std::max(max, bmax);
        ++i;
    }
}

void ThtmlTable::CellObjContentRange(TCanvas* canvas, TCellObj& cell, int& min, int& max) {
    // Outside a table layout pass nothing says the content is as it was.
    const TableLayoutPass& pass = Pass();
    if (pass.Depth == 0) {
        CellContentRange(canvas, *cell.Cell, min, max);
        return;
    }
    if (cell.RangePass != pass.Number) {
        CellContentRange(canvas, *cell.Cell, cell.RangeMin, cell.RangeMax);
        cell.RangePass = pass.Number;
    }
    min = cell.RangeMin;
    max = cell.RangeMax;
}

// ---- The span walk and the spread ----------------------------------------------

// Visits every cell with its content range (paddings and spacing included),
// one column span at a time, narrowest first: a spanning cell then finds the
// columns it covers already sized by the narrower cells in them.
template <class Visit>
void ThtmlTable::WalkCellsBySpan(TCanvas* canvas, Visit&& visit) {
    const int pad = Pad();
    for (int span : ColumnSpansPresent(Rows)) {
        for (int r = 0; r < Rows.Count(); ++r) {
            TCellList& row = *Row(r);
            for (int c = 0; c < row.Count(); ++c) {
                TCellObj& cell = *row.CellObj(c);
                if (cell.ColSpan != span) continue;
                int cmin = 0;
                int cmax = 0;
                CellObjContentRange(canvas, cell, cmin, cmax);
                visit(cell, c, span, cmin + pad, cmax + pad);
            }
        }
    }
}

namespace {

// The last column a cell starting at column c and spanning span columns covers.
int LastColumn(int c, int span) {
    return std::min(c + span, ThtmlTable::ColumnSlots) - 1;
}

// Grows the columns first .. last (minima or maxima alike) to the width a
// spanning cell wants, each in proportion to what it has; columns that have
// nothing yet share the width evenly.
void SpreadToWidth(int* values, int first, int last, int span, int want) {
    int sum = 0;
    for (int k = first; k <= last; ++k) sum += values[k];
    if (want <= sum) return;
    for (int k = first; k <= last; ++k)
        values[k] = sum > 0 ? MulDiv(want, values[k], sum) : want / span;
}

}  // namespace

void ThtmlTable::SumColumnRanges(ColumnRanges& ranges) const {
    ranges.TotalMin = 0;
    ranges.TotalMax = 0;
    for (int k = 0; k < ColumnCount; ++k) {
        ranges.TotalMin += ranges.Min[k];
        ranges.TotalMax += ranges.Max[k];
    }
}

// ---- Column ranges without percentages ------------------------------------------

void ThtmlTable::GetColumnWidthsFixed(TCanvas* canvas, ColumnRanges& ranges) {
    int* mn = ranges.Min;
    int* mx = ranges.Max;
    std::fill_n(mn, ColumnSlots, 0);
    std::fill_n(mx, ColumnSlots, 0);
    WalkCellsBySpan(canvas, [&](const TCellObj& cell, int c, int span, int cmin, int cmax) {
        if (span == 1) {
            // A pixel width fixes the cell's maximum to its minimum.
            if (cell.WidthAttr > 0 && !cell.WidthIsPercent) {
                cmin = std::max(cmin, ClampPixels(cell.WidthAttr) + Pad());
                cmax = cmin;
            }
            mn[c] = std::max(mn[c], cmin);
            mx[c] = std::max(mx[c], cmax);
            return;
        }
        const int last = LastColumn(c, span);
        SpreadToWidth(mn, c, last, span, cmin);
        SpreadToWidth(mx, c, last, span, cmax);
    });
    SumColumnRanges(ranges);
}

// ---- Column ranges with percentages ---------------------------------------------

// The cell's width in per mille of the table.
int ThtmlTable::CellPerMille(const TCellObj& cell, int baseWidth) const {
    if (cell.WidthAttr <= 0) return 0;
    if (cell.WidthIsPercent) return cell.WidthAttr;
    if (baseWidth > 0) return std::min(1000, MulDiv(ClampPixels(cell.WidthAttr), 1000, baseWidth));
    return 0;
}

void ThtmlTable::GetColumnWidths(TCanvas* canvas, ColumnRanges& ranges, int baseWidth) {
    int* mn = ranges.Min;
    int* mx = ranges.Max;
    int* pc = ColumnPercents;
    std::fill_n(mn, ColumnSlots, 0);
    std::fill_n(mx, ColumnSlots, 0);
    std::fill_n(pc, ColumnSlots, 0);
    WalkCellsBySpan(canvas, [&](const TCellObj& cell, int c, int span, int cmin, int cmax) {
        const int p = CellPerMille(cell, baseWidth);
        if (span == 1) {
            mx[c] = std::max(mx[c], cmax);
            mn[c] = std::max(mn[c], cmin);
            pc[c] = std::max(pc[c], p);
            return;
        }
        const int last = LastColumn(c, span);
        int pSum = 0;
        int z = 0;
        for (int k = c; k <= last; ++k) {
            if (pc[k] > 0)
                pSum += pc[k];
            else
                ++z;
        }
        if (p > 0 || pSum > 0) {
            SpreadWithPercentages(ranges, c, last, cmin, cmax, p, pSum, z);
        } else {
            // No percentages involved: spread in proportion.
            SpreadToWidth(mn, c, last, span, cmin);
            SpreadToWidth(mx, c, last, span, cmax);
        }
    });
    SumColumnRanges(ranges);
}

// A spanning cell over columns with percentages, or with one of its own:
// its percentage goes to its columns, then its minimum and maximum go to
// the columns without a percentage, or by percentage when all have one.
void ThtmlTable::SpreadWithPercentages(ColumnRanges& ranges, int c, int last, int cmin, int cmax,
                                       int p, int pSum, int z) {
    int* mn = ranges.Min;
    int* mx = ranges.Max;
    int* pc = ColumnPercents;
    int sumMax = 0;
    int sumMin = 0;
    for (int k = c; k <= last; ++k) {
        sumMax += mx[k];
        sumMin += mn[k];
    }
    const int minExcess = cmin - sumMin;
    const int maxExcess = cmax - sumMax;
    // The spanning cell's percentage goes to its columns.
    const int e = z > 0 ? std::max(0, (p - pSum) / z) : 0;
    if (z == 0 && p > pSum) {
        if (pSum > 0)
            for (int k = c; k <= last; ++k) pc[k] = MulDiv(pc[k], p, pSum);
    } else if (e > 0) {
        for (int k = c; k <= last; ++k)
            if (pc[k] == 0) pc[k] = e;
    }
    // The larger of the cell's percentage and its columns' together.
    const int pt = std::max(pSum, p);
    // The minimum.
    if (minExcess > 0) {
        if (z > 0) {
            int s = 0, count = 0;
            for (int k = c; k <= last; ++k)
                if (pc[k] == 0) {
                    s += mx[k];
                    ++count;
                }
            // Every zero column may have been given a percent just now: then
            // nobody takes the excess.
            for (int k = c; k <= last; ++k)
                if (pc[k] == 0) mn[k] += s > 0 ? MulDiv(minExcess, mx[k], s) : minExcess / count;
        } else if (pt > 0) {
            for (int k = c; k <= last; ++k) mn[k] = std::max(mn[k], MulDiv(cmin, pc[k], pt));
        }
    }
    // The maximum.
    if (maxExcess > 0) {
        if (z > 0) {
            for (int k = c; k <= last; ++k)
                if (pc[k] == 0) mx[k] += maxExcess / z;
        } else if (pt > 0) {
            for (int k = c; k <= last; ++k) mx[k] = std::max(mx[k], MulDiv(cmax, pc[k], pt));
        }
    }
}

// ---- Width range of the table ---------------------------------------------------

void ThtmlTable::GetWidthRange(TCanvas* canvas, int& min, int& max) {
    ExpandSpans();
    // The columns' ranges: pixel widths fix them when the table has no width of its own.
    ColumnRanges ranges;
    if (HasFixedWidthCells && !HasWidth())
        GetColumnWidthsFixed(canvas, ranges);
    else
        GetColumnWidths(canvas, ranges, HasWidth() && !WidthIsPercent ? ClampPixels(WidthAttr) : 0);
    // The grid adds the spacing once more at its right edge.
    int tmin = ranges.TotalMin + CellSpacing;
    int tmax = ranges.TotalMax + CellSpacing;
    // A pixel width is a floor for both.
    if (HasWidth() && !WidthIsPercent) {
        tmin = std::max(tmin, ClampPixels(WidthAttr));
        tmax = std::max(tmax, ClampPixels(WidthAttr));
    }
    // The caption's minimum, which the layout keeps.
    int captionMax = 0;
    CellObjContentRange(canvas, *Caption, CaptionMinWidth, captionMax);
    // The table is never narrower than its caption.
    min = std::max(CaptionMinWidth, tmin);
    max = std::max(tmax, CaptionMinWidth);
}

// ---- Layout ---------------------------------------------------------------------

// Columns for a table without a width of its own, when some cell has a pixel width.
void ThtmlTable::FitColumnsFixed(const ColumnRanges& ranges, int width) {
    for (int k = 0; k < ColumnCount; ++k) {
        if (ranges.TotalMin >= width)
            ColumnWidths[k] = ranges.Min[k];
        else if (ranges.TotalMax <= width)
            ColumnWidths[k] = ranges.Max[k];
        else
            ColumnWidths[k] =
                ranges.Min[k] + MulDiv(ranges.Max[k] - ranges.Min[k], width - ranges.TotalMin,
                                       ranges.TotalMax - ranges.TotalMin);
    }
}

// No table width, but column percentages that fit in 100%: the table
// takes its natural width when there is room for it; otherwise the
// percentages shrink until the columns' minima fit.
void ThtmlTable::FitColumnsToPercentages(ColumnRanges& ranges, int width) {
    int* pc = ColumnPercents;
    int pSum = 0;
    for (int k = 0; k < ColumnCount; ++k) pSum += pc[k];
    if (pSum > 0 && pSum <= 1000) {
        int nonPMax = 0;
        int need = 0;
        for (int k = 0; k < ColumnCount; ++k) {
            if (pc[k] > 0)
                need = std::max(need, MulDiv(ranges.Max[k], 1000, pc[k]));
            else
                nonPMax += ranges.Max[k];
        }
        const int needRest =
            pSum < 1000 ? MulDiv(nonPMax, 1000, 1000 - pSum) : (nonPMax > 0 ? 30000 : 0);
        const int natural = std::max(need, needRest);
        if (width >= natural) {
            const int restShare = MulDiv(natural, 1000 - pSum, 1000);
            for (int k = 0; k < ColumnCount; ++k) {
                if (pc[k] > 0)
                    ColumnWidths[k] = MulDiv(natural, pc[k], 1000);
                else
                    ColumnWidths[k] = nonPMax > 0 ? MulDiv(ranges.Max[k], restShare, nonPMax) : 0;
            }
            return;
        }
        // The percents shrink strictly each round; the bound only guards
        // against arithmetic that would not.
        for (int round = 0; round < 2000; ++round) {
            bool anyP = false;
            int64_t shareSum = 0;
            int64_t restMin = 0;
            for (int k = 0; k < ColumnCount; ++k) {
                if (pc[k] > 0) {
                    const int share = MulDiv(width, pc[k], 1000) - 1;
                    if (ranges.Min[k] > share) {
                        pc[k] = 0;
                        restMin += ranges.Min[k];
                    } else {
                        anyP = true;
                        shareSum += share;
                    }
                } else {
                    restMin += ranges.Min[k];
                }
            }
            if (!anyP) break;
            if (width >= shareSum + restMin) {
                ranges.TotalMin = 0;
                ranges.TotalMax = 0;
                for (int k = 0; k < ColumnCount; ++k) {
                    if (pc[k] > 0) ranges.Min[k] = ranges.Max[k] = MulDiv(width, pc[k], 1000);
                    ranges.TotalMin += ranges.Min[k];
                    ranges.TotalMax += ranges.Max[k];
                }
                break;
            }
            // Nothing left to scale by: the remaining percentages are given up.
            if (shareSum <= 0) break;
            for (int k = 0; k < ColumnCount; ++k)
                if (pc[k] > 0) pc[k] = static_cast<int>(pc[k] * (width - restMin) / shareSum);
        }
    }
    SpreadBetweenMinAndMax(ranges, width);
}

// Each column between its minimum and maximum, the slack shared in proportion.
void ThtmlTable::SpreadBetweenMinAndMax(const ColumnRanges& ranges, int width) {
    const int slack = ranges.TotalMax - ranges.TotalMin;
    for (int k = 0; k < ColumnCount; ++k) {
        if (width >= ranges.TotalMax || slack == 0)
            ColumnWidths[k] = ranges.Max[k];
        else
            ColumnWidths[k] = ranges.Min[k] +
                              MulDiv(ranges.Max[k] - ranges.Min[k], width - ranges.TotalMin, slack);
    }
}

// ---- Widths for a table that has a width -----------------------------------------

void ThtmlTable::WidthsForGivenWidth(const ColumnRanges& ranges, int width) {
    const int* mn = ranges.Min;
    const int* mx = ranges.Max;
    const int* pc = ColumnPercents;
    int* cw = ColumnWidths;
    // Columns clamped to their minimum take no part in sharing out the difference.
    bool clamped[ColumnSlots] = {};
    int pt = 0, sum = 0, z = 0, slack = 0;
    // Percentage columns take their share unless their minimum is more.
    for (int k = 0; k < ColumnCount; ++k) {
        if (pc[k] > 0) {
            const int v = MulDiv(width, pc[k], 1000);
            if (v > mn[k]) {
                cw[k] = v;
                pt += pc[k];
            } else {
                cw[k] = mn[k];
                clamped[k] = true;
            }
        } else {
            cw[k] = mn[k];
            ++z;
            slack += mx[k] - mn[k];
        }
        sum += cw[k];
    }
    // The difference to the table's width.
    int d = sum - width;
    if (d < 0) {
        // Room left: to the columns without a percent, else to the
        // percentage columns that took their share.
        const int extra = -d;
        if (z > 0) {
            const bool proportional = slack > 0 && extra / 2 <= slack;
            for (int k = 0; k < ColumnCount; ++k)
                if (pc[k] <= 0)
                    cw[k] += proportional ? MulDiv(extra, mx[k] - mn[k], slack) : extra / z;
        } else if (pt > 0) {
            for (int k = 0; k < ColumnCount; ++k)
                if (pc[k] > 0 && !clamped[k]) cw[k] += MulDiv(extra, pc[k], pt);
        }
    } else if (d > 0) {
        // Too wide: percentage columns shrink, none below its minimum.
        for (int pass = 0; pass < 4; ++pass) {
            bool clampedAny = false;
            for (int k = 0; k < ColumnCount; ++k) {
                if (pc[k] <= 0 || clamped[k] || pt <= 0) continue;
                if (cw[k] - MulDiv(d, pc[k], pt) < mn[k]) {
                    clamped[k] = true;
                    pt -= pc[k];
                    d -= cw[k] - mn[k];
                    cw[k] = mn[k];
                    clampedAny = true;
                }
            }
            if (!clampedAny) break;
        }
        if (pt > 0)
            for (int k = 0; k < ColumnCount; ++k)
                if (pc[k] > 0 && !clamped[k]) cw[k] -= MulDiv(d, pc[k], pt);
    }
    // Rounding.
    sum = 0;
    for (int k = 0; k < ColumnCount; ++k) sum += cw[k];
    d = sum - width;
    if (d > 0) {
        for (int k = 0; k < ColumnCount; ++k)
            if (!clamped[k]) {
                cw[k] -= d;
                break;
            }
    } else if (ColumnCount > 0) {
        cw[0] -= d;
    }
}

TableLayoutPass& ThtmlTable::Pass() {
    return Owner ? Owner->TablePass : ownPass_;
}

// ---- Row heights and cell placement ----------------------------------------------

int TCellList::FindRowHeight(TCanvas* canvas, const int* columnWidths, int span, int cellPadding,
                             int cellSpacing, unsigned pass, bool& more) {
    more = false;
    int result = 0;
    const int pad = 2 * cellPadding + cellSpacing;
    for (int i = 0; i < Count(); ++i) {
        TCellObj& cell = *CellObj(i);
        if (cell.ColSpan <= 0) continue;
        cell.CellWidth = 0;
        for (int k = i; k < std::min(i + cell.ColSpan, ThtmlTable::ColumnSlots); ++k)
            cell.CellWidth += columnWidths[k];
        if (cell.RowSpan == span) {
            const int width = std::max(0, cell.CellWidth - pad);
            if (cell.MeasuredPass != pass || cell.MeasuredWidth != width) {
                int scratchWidth = 0;
                int scratchCursor = 0;
                cell.ContentHeight =
                    cell.Cell->Layout(canvas, 0, width, scratchWidth, scratchCursor);
                cell.MeasuredPass = pass;
                cell.MeasuredWidth = width;
            }
            result = std::max(
                {result, cell.ContentHeight, ClampPixels(cell.HeightAttr) - 2 * cellPadding});
        } else if (cell.RowSpan > span) {
            more = true;
        }
    }
    return result;
}

namespace {
// Marks the cell layouts inside it as measurements.
class MeasuringScope {
  public:
    explicit MeasuringScope(TableLayoutPass& pass) : pass_(pass) { ++pass_.Measuring; }
    ~MeasuringScope() { --pass_.Measuring; }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;

  private:
    TableLayoutPass& pass_;
};
}  // namespace

std::vector<int> ThtmlTable::FindRowHeights(TCanvas* canvas) {
    const MeasuringScope measuring(Pass());
    const int n = Rows.Count();
    std::vector<int> h(static_cast<size_t>(n), 0);
    const int extra = 2 * CellPadding + CellSpacing;
    // The rows holding cells of each larger row span: a span pass touches
    // only those, so a table's layout stays linear in its cells.
    std::map<int, std::vector<int>> spanRows;
    for (int i = 0; i < n; ++i) {
        bool more = false;
        h[i] = Row(i)->FindRowHeight(canvas, ColumnWidths, 1, CellPadding, CellSpacing,
                                     PassNumber(), more) +
               extra;
        if (!more) continue;
        const TCellList& row = *Row(i);
        for (int c = 0; c < row.Count(); ++c) {
            const TCellObj& cell = *row.CellObj(c);
            if (cell.ColSpan > 0 && cell.RowSpan > 1) {
                auto& list = spanRows[cell.RowSpan];
                if (list.empty() || list.back() != i) list.push_back(i);
            }
        }
    }
    for (const auto& [span, rows] : spanRows) {
        for (int i : rows) {
            if (i + span > n) continue;
            bool more = false;
            const int v = Row(i)->FindRowHeight(canvas, ColumnWidths, span, CellPadding,
                                                CellSpacing, PassNumber(), more) +
                          extra;
            int s = 0;
            for (int k = i; k < i + span; ++k) s += h[k];
            if (v > s) {
                // Together the rows gain exactly what the cell lacks.
                const int share = (v - s) / span;
                for (int k = i; k < i + span; ++k) h[k] += share;
                h[i + span - 1] += (v - s) % span;
            }
        }
    }
    return h;
}

void TCellList::PlaceCells(TCanvas* canvas, int y, int cellPadding, int cellSpacing, int& cursor) {
    const int pad = 2 * cellPadding + cellSpacing;
    for (int i = 0; i < Count(); ++i) {
        TCellObj& cell = *CellObj(i);
        if (cell.IsEmpty()) continue;
        const int free = cell.CellHeight - cell.ContentHeight - pad;
        switch (cell.VerticalAlign) {
            case 1:
                cell.ContentTop = free / 2;
                break;
            case 2:
                cell.ContentTop = free;
                break;
            default:
                cell.ContentTop = 0;
                break;
        }
        int maxWidth = 0;
        cell.Cell->Layout(canvas, y + cellSpacing + cellPadding + cell.ContentTop,
                          std::max(0, cell.CellWidth - pad), maxWidth, cursor);
    }
}

// Lays the table out as a table of contents: the columns first, then the rows
// with their cells, then the caption and the table's place beside the text.
int ThtmlTable::Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor) {
    const LayoutPassScope pass(Pass());
    YPosition = y;
    FirstCursor = cursor;
    indents.SetListLevel(y, ListLevel);
    const int avail = indents.RightEdgeAt(y) - indents.LeftEdgeAt(y);
    ExpandSpans();
    ChooseColumnWidths(canvas, avail);
    const std::vector<int> heights = FindRowHeights(canvas);
    int height = 0;
    if (CaptionOnTop) {
        height = PlaceCaption(canvas, y, cursor);
        y += height;
    }
    height += PlaceRows(canvas, y, heights, cursor);
    GridHeight = height - (CaptionOnTop ? CaptionHeight : 0);
    if (!CaptionOnTop) height += PlaceCaption(canvas, YPosition + GridHeight, cursor);
    PlaceBox(indents, avail);
    CursorCount = cursor - FirstCursor;
    maxWidth = BoxWidth;
    // A floating table lets the following blocks flow beside it.
    if (Floating) {
        indents.AddFloat(YPosition, BoxWidth + HSpace + 1, height, Alignment);
        DrawHeight = height;
        SectionHeight = 0;
        return 0;
    }
    DrawHeight = SectionHeight = height;
    return height;
}

// The column widths for the room available, the grid's width and the box
// the caption widens.
void ThtmlTable::ChooseColumnWidths(TCanvas* canvas, int avail) {
    // The target width.
    int w = avail;
    if (HasWidth()) w = WidthIsPercent ? MulDiv(avail, WidthAttr, 1000) : ClampPixels(WidthAttr);
    w = std::max(w - CellSpacing, 20);
    ColumnRanges ranges;
    if (HasFixedWidthCells && !HasWidth()) {
        GetColumnWidthsFixed(canvas, ranges);
        FitColumnsFixed(ranges, w);
    } else {
        GetColumnWidths(canvas, ranges, w);
        if (w <= ranges.TotalMin)
            std::copy_n(ranges.Min, ColumnSlots, ColumnWidths);
        else if (HasWidth())
            WidthsForGivenWidth(ranges, w);
        else
            FitColumnsToPercentages(ranges, w);
    }
    TableWidth = CellSpacing;
    for (int k = 0; k < ColumnCount; ++k) TableWidth += ColumnWidths[k];
    int captionMax = 0;
    CellObjContentRange(canvas, *Caption, CaptionMinWidth, captionMax);
    BoxWidth = std::max(TableWidth, CaptionMinWidth);
}

// The rows from document Y down, each cell as high as the rows it spans;
// answers the grid's height with the spacing below the last row.
int ThtmlTable::PlaceRows(TCanvas* canvas, int y, const std::vector<int>& heights, int& cursor) {
    const int n = Rows.Count();
    std::vector<int> below(static_cast<size_t>(n) + 1, 0);  // below[i]: sum of heights[0 .. i-1]
    std::vector<int> h = heights;
    for (int i = 0; i < n; ++i) {
        // Past the page's greatest depth a row takes no more room.
        h[i] = std::min(h[i], MaxPageExtent - below[i]);
        below[i + 1] = below[i] + h[i];
    }
    int height = 0;
    const bool measuringOnly = Pass().Measuring > 0;
    for (int i = 0; i < n; ++i) {
        TCellList& row = *Row(i);
        row.RowHeight = h[i];
        height = AddPixels(height, h[i]);
        row.RowSpanHeight = 0;
        for (int c = 0; c < row.Count(); ++c) {
            TCellObj& cell = *row.CellObj(c);
            const int last = std::min(n, i + std::max(cell.RowSpan, 0));
            cell.CellHeight = below[last] - below[i];
            row.RowSpanHeight = std::max(row.RowSpanHeight, cell.CellHeight);
        }
        // A table inside a cell being measured gives its height alone: the
        // cell is laid out again where it goes, and its tables with it.
        // Placing the cells at every level of measuring would lay a deep
        // nest out once for each level above it.
        if (!measuringOnly) row.PlaceCells(canvas, y, CellPadding, CellSpacing, cursor);
        y = AddPixels(y, h[i]);
    }
    return height + CellSpacing;
}

// The caption laid out at document Y over the box's width; answers its height.
int ThtmlTable::PlaceCaption(TCanvas* canvas, int y, int& cursor) {
    int scratchWidth = 0;
    CaptionHeight = Caption->Cell->Layout(canvas, y, BoxWidth, scratchWidth, cursor);
    return CaptionHeight;
}

// The box's horizontal place by the table's alignment; the grid is centred
// under a wider caption.
void ThtmlTable::PlaceBox(IndentManager& indents, int avail) {
    BoxLeft = 0;
    if (BoxWidth < avail) {
        if (Alignment == 2)
            BoxLeft = (avail - BoxWidth) / 2;
        else if (Alignment == 3)
            BoxLeft = avail - BoxWidth;
    }
    BoxLeft += indents.LeftEdgeAt(YPosition);
    TableLeft = BoxLeft + (BoxWidth - TableWidth) / 2;
}
