// The table's objects: the table with its attributes, its rows and cells,
// and the copies made for printing.

#include "engine/tables/table_structure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_vocabulary.h"
#include "engine/parse/string_utils.h"
#include "engine/support/pixel_limits.h"
#include "platform/runtime/sysutils.h"

namespace {

bool HasPercentSign(const std::string& text) {
    return text.find('%') != std::string::npos;
}

bool PrintsBackgrounds(const TSectionList* document) {
    return document && document->PrintTableBackground;
}

}  // namespace

// ---- Cells ----------------------------------------------------------------------

TCellObj::TCellObj(TSectionList* document, int verticalAlign, const TAttributeList* attributes)
    : VerticalAlign(verticalAlign), Cell(std::make_unique<TCell>(document)) {
    if (!attributes) return;
    for (int i = 0; i < attributes->Count(); ++i) {
        const TAttribute& a = *attributes->Item(i);
        switch (a.Symbol) {
            case AttrBgColor:
                Cell->HasBackground = ColorFromString(a.Text, Cell->BackgroundColor);
                break;
            case AttrColSpan:
                if (a.Value > 1) ColSpan = a.Value;
                break;
            case AttrRowSpan:
                if (a.Value > 1) RowSpan = a.Value;
                break;
            case AttrWidth:
                if (HasPercentSign(a.Text)) {
                    if (a.Value >= 1 && a.Value <= 100) {
                        WidthAttr = a.Value * 10;
                        WidthIsPercent = true;
                    }
                } else if (a.Value > 0) {
                    WidthAttr = ClampPixels(a.Value);
                }
                break;
            case AttrHeight:
                HeightAttr = ClampPixels(a.Value);
                break;
            default:
                break;
        }
    }
}

TCellObj::TCellObj(TSectionList* document, const TCellObj& source)
    : ColSpan(source.ColSpan),
      RowSpan(source.RowSpan),
      WidthAttr(source.WidthAttr),
      WidthIsPercent(source.WidthIsPercent),
      HeightAttr(source.HeightAttr),
      VerticalAlign(source.VerticalAlign),
      Cell(source.Cell ? std::make_unique<TCell>(document, *source.Cell) : nullptr),
      CellWidth(source.CellWidth),
      CellHeight(source.CellHeight),
      ContentHeight(source.ContentHeight),
      ContentTop(source.ContentTop) {
    if (!Cell) return;
    Cell->BackgroundColor = source.Cell->BackgroundColor;
    Cell->HasBackground = source.Cell->HasBackground && PrintsBackgrounds(document);
}

std::unique_ptr<TCellObj> TCellObj::Placeholder(int rowSpan) {
    auto p = std::unique_ptr<TCellObj>(new TCellObj(PlaceholderTag{}));
    p->RowSpan = rowSpan;
    return p;
}

void TCellObj::RefreshFonts() {
    if (Cell) Cell->RefreshFonts();
}

// ---- Rows -----------------------------------------------------------------------

TCellList::TCellList(TSectionList* document, const TCellList& source) {
    for (int i = 0; i < source.Count(); ++i)
        AddCell(std::make_unique<TCellObj>(document, *source.CellObj(i)));
}

void TCellList::ApplyRowAttributes(const TAttributeList& attributes) {
    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute& a = *attributes.Item(i);
        if (a.Symbol == AttrBgColor) HasBackground = ColorFromString(a.Text, BackgroundColor);
    }
}

void TCellList::ApplyRowColor() {
    if (!HasBackground) return;
    for (int i = 0; i < Count(); ++i) {
        TCell* cell = CellObj(i)->Cell.get();
        if (cell && !cell->HasBackground) {
            cell->HasBackground = true;
            cell->BackgroundColor = BackgroundColor;
        }
    }
}

void TCellList::RefreshFonts() {
    for (int i = 0; i < Count(); ++i) CellObj(i)->RefreshFonts();
}

// ---- The table ------------------------------------------------------------------

ThtmlTable::ThtmlTable(TSectionList* document, const TAttributeList& attributes, int alignment,
                       TCell* enclosingCell, int listLevel)
    : TSectionBase(document),
      Caption(std::make_unique<TCellObj>(document, 0, nullptr)),
      EnclosingCell(enclosingCell),
      ListLevel(listLevel),
      Alignment(alignment) {
    ReadAttributes(attributes);
}

void ThtmlTable::ReadAttributes(const TAttributeList& attributes) {
    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute& a = *attributes.Item(i);
        switch (a.Symbol) {
            case AttrAlign: {
                const std::string v = UpperCase(a.Text);
                if (v == "CENTER") {
                    Alignment = 2;
                } else if (v == "LEFT") {
                    Alignment = 1;
                    Floating = true;
                } else if (v == "RIGHT") {
                    Alignment = 3;
                    Floating = true;
                }
                break;
            }
            case AttrBgColor:
                HasBackground = ColorFromString(a.Text, BackgroundColor);
                break;
            case AttrBorder:
                HasBorder = a.Value > 0;
                break;
            case AttrCellPadding:
                if (a.Value >= 0) CellPadding = std::min(a.Value, 50);
                break;
            case AttrCellSpacing:
                if (a.Value >= 0) CellSpacing = std::min(a.Value, 40);
                break;
            case AttrWidth:
                if (HasPercentSign(a.Text)) {
                    WidthIsPercent = true;
                    if (a.Value >= 1 && a.Value <= 100) WidthAttr = a.Value * 10;
                } else {
                    WidthAttr = ClampPixels(a.Value);
                }
                break;
            case AttrBorderColor:
                HasBorderColor = ColorFromString(a.Text, BorderColor);
                break;
            case AttrHSpace:
                // The absolute value, taken in 64 bits so that the most negative
                // number cannot overflow.
                HSpace = static_cast<int>(std::min<long long>(20, std::llabs(a.Value)));
                break;
            default:
                break;
        }
    }
    if (HasBorder) CellSpacing += 2;
}

ThtmlTable::ThtmlTable(TSectionList* document, const ThtmlTable& source)
    : TSectionBase(document, source),
      Caption(std::make_unique<TCellObj>(document, *source.Caption)),
      CaptionOnTop(source.CaptionOnTop),
      ListLevel(source.ListLevel),
      Expanded(source.Expanded),
      ColumnCount(source.ColumnCount),
      Alignment(source.Alignment),
      Floating(source.Floating),
      HasBorder(source.HasBorder),
      CellPadding(source.CellPadding),
      CellSpacing(source.CellSpacing),
      WidthAttr(source.WidthAttr),
      WidthIsPercent(source.WidthIsPercent),
      HSpace(source.HSpace),
      HasFixedWidthCells(source.HasFixedWidthCells),
      TableWidth(source.TableWidth),
      CaptionMinWidth(source.CaptionMinWidth),
      BoxWidth(source.BoxWidth),
      BoxLeft(source.BoxLeft),
      TableLeft(source.TableLeft),
      CaptionHeight(source.CaptionHeight),
      GridHeight(source.GridHeight) {
    DrawHeight = source.DrawHeight;
    YPosition = source.YPosition;
    FirstCursor = source.FirstCursor;
    CursorCount = source.CursorCount;
    for (int i = 0; i < source.Rows.Count(); ++i)
        AddRow(std::make_unique<TCellList>(document, *source.Row(i)));
    std::memcpy(ColumnWidths, source.ColumnWidths, sizeof ColumnWidths);
    std::memcpy(ColumnPercents, source.ColumnPercents, sizeof ColumnPercents);
    if (PrintsBackgrounds(document)) {
        HasBackground = source.HasBackground;
        BackgroundColor = source.BackgroundColor;
        HasBorderColor = source.HasBorderColor;
        BorderColor = source.BorderColor;
    }
}

ThtmlTable::~ThtmlTable() = default;

std::unique_ptr<TSectionBase> ThtmlTable::CreateClone(TSectionList* owner) const {
    return std::make_unique<ThtmlTable>(owner, *this);
}

void ThtmlTable::RefreshFonts() {
    for (int r = 0; r < Rows.Count(); ++r) Row(r)->RefreshFonts();
    Caption->RefreshFonts();
}

int ThtmlTable::CellCount() const {
    if (walkCellsStale_) {
        walkCells_.clear();
        walkCells_.push_back(Caption->Cell.get());
        for (int r = 0; r < Rows.Count(); ++r) {
            const TCellList& row = *Row(r);
            for (int c = 0; c < row.Count(); ++c)
                if (row.CellObj(c)->ColSpan > 0) walkCells_.push_back(row.CellObj(c)->Cell.get());
        }
        walkCellsStale_ = false;
    }
    return static_cast<int>(walkCells_.size());
}

TCell* ThtmlTable::CellAt(int index) const {
    if (index < 0 || index >= CellCount()) return nullptr;
    return walkCells_[static_cast<size_t>(index)];
}
