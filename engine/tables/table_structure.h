#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/cell.h"
#include "engine/blocks/section_base.h"
#include "engine/parse/free_list.h"
#include "engine/tables/table_layout_pass.h"
#include "platform/runtime/color.h"

class TAttributeList;
class TCanvas;
class TSectionList;
class IndentManager;

// One grid position of a row: a real cell (TD or TH) with its content, or a
// placeholder that the span expansion puts where a spanning cell reaches.
class TCellObj : public TObject {
    struct PlaceholderTag {};
    explicit TCellObj(PlaceholderTag) : ColSpan(0) {}

  public:
    // attributes may be null (placeholders and the caption have none).
    TCellObj(TSectionList* document, int verticalAlign, const TAttributeList* attributes);
    // The print copy: the content copied; the background only when the
    // document prints table backgrounds.
    TCellObj(TSectionList* document, const TCellObj& source);

    // A grid position that a spanning cell covers: no content of its own.
    // Placeholders hold no cell, since a row span can make many of them.
    static std::unique_ptr<TCellObj> Placeholder(int rowSpan);

    void RefreshFonts();
    // A placeholder or a cell without content: neither painted nor bordered.
    bool IsEmpty() const { return !Cell || Cell->Count() == 0; }

    int ColSpan = 1;
    int RowSpan = 1;
    // WIDTH in pixels, or in per mille when WidthIsPercent; 0 none.
    int WidthAttr = 0;
    bool WidthIsPercent = false;
    int HeightAttr = 0;
    // 0 top, 1 middle, 2 bottom.
    int VerticalAlign = 0;
    // The content; none in a placeholder.
    std::unique_ptr<TCell> Cell;

    // Layout results.
    int CellWidth = 0;
    int CellHeight = 0;
    int ContentHeight = 0;
    int ContentTop = 0;
    // The layout pass and content width ContentHeight was measured for: a
    // nested table is laid out again within the same pass at the same width,
    // and measuring its cells anew each time would double the work with
    // every level of nesting.
    unsigned MeasuredPass = 0;
    int MeasuredWidth = -1;
    // The layout pass the content's width range was found in, and the range:
    // every level of nested tables asks for the ranges of all the cells
    // inside it, again in each of its layouts.
    unsigned RangePass = 0;
    int RangeMin = 0;
    int RangeMax = 0;
};

// One row of a table; owns its cells in column order.
class TCellList : public TFreeList {
  public:
    TCellList() = default;
    // The print copy: the cells copied; colour and layout fields are not.
    TCellList(TSectionList* document, const TCellList& source);

    TCellObj* CellObj(int index) const { return static_cast<TCellObj*>(Items(index)); }
    void AddCell(std::unique_ptr<TCellObj> cell) { Add(std::move(cell)); }

    // Only BGCOLOR of a TR has an effect.
    void ApplyRowAttributes(const TAttributeList& attributes);
    // Cells without a background of their own take the row's.
    void ApplyRowColor();
    void RefreshFonts();

    // Layout: the height wanted by the cells of this row that span `span`
    // rows; `more` tells whether a cell spans further.
    // A cell measured in the same table layout pass at the same width keeps
    // its height.
    int FindRowHeight(TCanvas* canvas, const int* columnWidths, int span, int cellPadding,
                      int cellSpacing, unsigned pass, bool& more);
    void PlaceCells(TCanvas* canvas, int y, int cellPadding, int cellSpacing, int& cursor);
    // Painting: one row whose top is at document Y and whose grid starts at X.
    int DrawRow(TCanvas* canvas, TSectionList& document, const TRect& clipRect,
                const int* columnWidths, int x, int y, int yOffset, int cellPadding,
                int cellSpacing, bool hasBorder, HRGN region, int rowIndex);

    bool HasBackground = false;
    TColor BackgroundColor = 0;
    int RowHeight = 0;
    int RowSpanHeight = 0;
};

// A TABLE: a block holding rows of cells, each cell a list of blocks of its
// own, and a caption. The grid is made rectangular once (ExpandSpans); every
// layout then measures the cells, fits the columns into the room given and
// stacks the rows.
class ThtmlTable : public TSectionBase, public CellContainer {
  public:
    static constexpr int MaxColumns = 200;
    static constexpr int ColumnSlots = MaxColumns + 1;

    ThtmlTable(TSectionList* document, const TAttributeList& attributes, int alignment,
               TCell* enclosingCell, int listLevel);
    // The print copy; it starts expanded.
    ThtmlTable(TSectionList* document, const ThtmlTable& source);
    ~ThtmlTable() override;

    TCellList* Row(int index) const { return static_cast<TCellList*>(Rows.Items(index)); }
    void AddRow(std::unique_ptr<TCellList> row) {
        Rows.Add(std::move(row));
        walkCellsStale_ = true;
    }

    // The cells the document's walks reach: the caption first, then every
    // real cell row by row (placeholders are left out).
    int CellCount() const override;
    TCell* CellAt(int index) const override;

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    void RefreshFonts() override;

    // Layout (table_layout.cpp).
    void ExpandSpans();
    void GetWidthRange(TCanvas* canvas, int& min, int& max) override;
    int Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor) override;

    // Painting (table_paint.cpp).
    int Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) override;

    // Queries (table_queries.cpp).
    bool FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                    TFormControlObj*& formControl) override;
    bool FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy) override;
    int FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                     TCell*& cell, bool& inText) override;
    int FindText(int from, const std::string& toFind, bool matchCase) override;
    int CursorToSourcePos(int cursor) override;
    int SourcePosToCursor(int sourcePos, bool prev) override;
    bool CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y) override;
    bool CharAtCursor(int cursor, char& ch, TObject*& obj) override;
    void CopyToClipBuffer() override;

    // A table has a width when WIDTH gave a positive number; a negative or
    // zero WIDTH, or a percentage out of range, means none, for the width
    // range and the layout alike.
    bool HasWidth() const { return WidthAttr > 0; }
    int Pad() const { return 2 * CellPadding + CellSpacing; }

    // Structure.
    TFreeList Rows;
    std::unique_ptr<TCellObj> Caption;
    bool CaptionOnTop = true;
    TCell* EnclosingCell = nullptr;
    int ListLevel = 0;
    bool Expanded = false;
    int ColumnCount = 0;

    // Attributes.
    int Alignment = 0;
    bool Floating = false;
    bool HasBorder = false;
    int CellPadding = 1;
    int CellSpacing = 2;
    int WidthAttr = 0;
    bool WidthIsPercent = false;
    bool HasBackground = false;
    TColor BackgroundColor = 0;
    bool HasBorderColor = false;
    TColor BorderColor = 0;
    int HSpace = 5;

    // Layout results.
    int ColumnWidths[ColumnSlots] = {};
    int ColumnPercents[ColumnSlots] = {};
    bool HasFixedWidthCells = false;
    int TableWidth = 0;
    int CaptionMinWidth = 0;
    int BoxWidth = 0;
    int BoxLeft = 0;
    int TableLeft = 0;
    int CaptionHeight = 0;
    int GridHeight = 0;
    int DrawLeft = 0;

  private:
    // The real cells in walk order, rebuilt after the rows change.
    mutable std::vector<TCell*> walkCells_;
    mutable bool walkCellsStale_ = true;
    // The pass counter of a table laid out outside any document; in a
    // document its TablePass counts.
    TableLayoutPass ownPass_;
    TableLayoutPass& Pass();
    unsigned PassNumber() { return Pass().Number; }

    void ReadAttributes(const TAttributeList& attributes);

    // The steps of the layout, named as the algorithm names them.
    struct ColumnRanges {
        int Min[ColumnSlots] = {};
        int Max[ColumnSlots] = {};
        int TotalMin = 0;
        int TotalMax = 0;
    };
    template <class Visit>
    void WalkCellsBySpan(TCanvas* canvas, Visit&& visit);
    void SumColumnRanges(ColumnRanges& ranges) const;
    int CellPerMille(const TCellObj& cell, int baseWidth) const;
    void GetColumnWidthsFixed(TCanvas* canvas, ColumnRanges& ranges);
    void GetColumnWidths(TCanvas* canvas, ColumnRanges& ranges, int baseWidth);
    void SpreadWithPercentages(ColumnRanges& ranges, int c, int last, int cmin, int cmax, int p,
                               int pSum, int z);
    void FitColumnsFixed(const ColumnRanges& ranges, int width);
    void FitColumnsToPercentages(ColumnRanges& ranges, int width);
    void SpreadBetweenMinAndMax(const ColumnRanges& ranges, int width);
    void WidthsForGivenWidth(const ColumnRanges& ranges, int width);
    std::vector<int> FindRowHeights(TCanvas* canvas);
    // The named steps of Layout.
    void ChooseColumnWidths(TCanvas* canvas, int avail);
    int PlaceRows(TCanvas* canvas, int y, const std::vector<int>& heights, int& cursor);
    int PlaceCaption(TCanvas* canvas, int y, int& cursor);
    void PlaceBox(IndentManager& indents, int avail);
    // A cell's content range, with the blocks that fail removed from the
    // cell alone.
    void CellContentRange(TCanvas* canvas, TCell& cell, int& min, int& max);
    // The same, found once in a layout pass.
    void CellObjContentRange(TCanvas* canvas, TCellObj& cell, int& min, int& max);

    // The query routing shared by the hit tests (table_queries.cpp).
    enum class Zone { None, Caption, Grid };
    Zone ZoneAt(int x, int y, int& yInZone) const;
    TCellObj* GridCellAt(int x, int y, int& rowTop) const;
    int ContentOffset(const TCellObj& cell, int rowTop) const;
};
