// The document builder's table reader: TABLE with its rows, cells and
// caption. Unbalanced markup is repaired as it is read: a cell before any
// row opens one, a cell without its end tag is closed by the next cell, row
// or the table's end, and text between the table's tags goes before the
// table into the flow around it.

#include "engine/document_builder.h"
#include "engine/parse/attributes.h"
#include "engine/section_list.h"
#include "engine/table_structure.h"
#include "platform/sysutils.h"

namespace {

const TSymbolSet TableTerminators{TagTableEnd, TagTD,    TagTDEnd,   TagTR,        TagTREnd,
                                  TagTH,       TagTHEnd, TagCaption, TagCaptionEnd};

std::string AttributeWord(const TAttributeList& attributes, THtmlSymbol symbol, bool& found) {
    TAttribute* a = nullptr;
    found = attributes.Find(symbol, a);
    return found ? LowerCase(a->Text.substr(0, 9)) : std::string();
}

}  // namespace

// The ALIGN of TR, TD and TH: 0 when none or not understood.
int CellAlignFromAttributes(const TAttributeList& attributes) {
    bool found = false;
    const std::string v = AttributeWord(attributes, AttrAlign, found);
    if (v == "left") return 1;
    if (v == "center") return 2;
    if (v == "right") return 3;
    return 0;
}

// VALIGN: 0 top (also "baseline"), 1 middle, 2 bottom; otherwise the default.
int VAlignFromAttributes(const TAttributeList& attributes, int defaultAlign) {
    bool found = false;
    const std::string v = AttributeWord(attributes, AttrVAlign, found);
    if (v == "top" || v == "baseline") return 0;
    if (v == "middle") return 1;
    if (v == "bottom") return 2;
    return defaultAlign;
}

void TDocumentBuilder::ParseTable(int level) {
    if (nesting_ >= MaxNesting) {
        // Too deep: the tag is read past; its cells' content joins the cell
        // around it.
        r_.NextSymbol();
        return;
    }
    BuildState& state = document_->BuildState;
    // 1. What the table restores at its end.
    EndLink();
    const int fontDepth = FontStackDepth();
    CloseBlock();
    TCell* const enclosing = cell_;
    const int savedJustification = justification_;
    const TFontStyles savedStyle = state.CurrentStyle;
    const bool savedNoBreak = r_.NoBreakMode;
    // 2.
    auto table =
        std::make_unique<ThtmlTable>(document_, r_.TagAttributes, justification_, enclosing, level);
    std::unique_ptr<TCellList> row;
    std::unique_ptr<TCellObj> open;  // the cell being filled
    int rowAlign = 0;
    int rowVAlign = 1;

    auto popFonts = [&] {
        while (FontStackDepth() > fontDepth && FontStackDepth() > 1) PopFont();
    };
    auto noBreakOff = [&] {
        r_.NoBreakMode = false;
        state.NoBreakMode = false;
    };
    // Between cells the blocks read go to the flow around the table.
    auto closeCell = [&] {
        if (open) {
            CloseBlock();
            row->AddCell(std::move(open));
        }
        cell_ = enclosing;
    };
    auto appendRow = [&] {
        if (row) table->AddRow(std::move(row));
    };
    auto restore = [&] {
        cell_ = enclosing;
        state.CurrentStyle = savedStyle;
        r_.NoBreakMode = savedNoBreak;
        state.NoBreakMode = savedNoBreak;
        justification_ = savedJustification;
    };

    ++nesting_;
    cell_ = enclosing;
    try {
        r_.NextSymbol();
        // 3.
        while (r_.CurrentSymbol != TagTableEnd && r_.CurrentSymbol != SymEof) {
            const THtmlSymbol sy = r_.CurrentSymbol;
            switch (sy) {
                case SymText:
                    // Stray text: it stands before the table in the enclosing flow.
                    ParseBody(0, TableTerminators);
                    CloseBlock();
                    break;
                case TagTD:
                case TagTH: {
                    EndLink();
                    popFonts();
                    state.CurrentStyle = savedStyle;
                    noBreakOff();
                    if (row) {
                        closeCell();
                    } else {
                        // A cell before any TR opens a row.
                        row = std::make_unique<TCellList>();
                        rowAlign = 0;
                        rowVAlign = 1;
                    }
                    if (sy == TagTH) {
                        justification_ = rowAlign ? rowAlign : 2;
                        state.CurrentStyle.Include(fsBold);
                    } else {
                        justification_ = rowAlign ? rowAlign : 1;
                        state.CurrentStyle.Exclude(fsBold);
                    }
                    if (const int align = CellAlignFromAttributes(r_.TagAttributes))
                        justification_ = align;
                    open = std::make_unique<TCellObj>(
                        document_, VAlignFromAttributes(r_.TagAttributes, rowVAlign),
                        &r_.TagAttributes);
                    cell_ = open->Cell.get();
                    r_.SkipBlanks();
                    r_.NextSymbol();
                    // Set only now, so the cell's first symbol cannot clear it.
                    r_.SkipParagraphSpace = true;
                    ParseBody(0, TableTerminators);
                    break;
                }
                case TagTDEnd:
                case TagTHEnd:
                    if (row) closeCell();
                    r_.NextSymbol();
                    break;
                case TagTR:
                    EndLink();
                    if (row) {
                        closeCell();
                        appendRow();
                    }
                    row = std::make_unique<TCellList>();
                    rowAlign = CellAlignFromAttributes(r_.TagAttributes);
                    rowVAlign = VAlignFromAttributes(r_.TagAttributes, 1);
                    row->ApplyRowAttributes(r_.TagAttributes);
                    r_.NextSymbol();
                    break;
                case TagTREnd:
                    EndLink();
                    if (row) {
                        closeCell();
                        appendRow();
                    }
                    r_.NextSymbol();
                    break;
                case TagCaption: {
                    EndLink();
                    popFonts();
                    state.CurrentStyle = savedStyle;
                    noBreakOff();
                    if (row) closeCell();
                    TAttribute* a = nullptr;
                    if (r_.TagAttributes.Find(AttrAlign, a))
                        table->CaptionOnTop = LowerCase(a->Text) != "bottom";
                    cell_ = table->Caption->Cell.get();
                    justification_ = 2;
                    r_.NextSymbol();
                    ParseBody(0, TableTerminators);
                    CloseBlock();
                    cell_ = enclosing;
                    if (r_.CurrentSymbol == TagCaptionEnd) r_.NextSymbol();
                    break;
                }
                default:
                    // A tag between the table's tags and outside any cell is dropped.
                    r_.NextSymbol();
                    break;
            }
        }
    } catch (...) {
        // A parse error (or a handler's failure) inside the table: what was
        // built so far stays in the document, attached where it belongs.
        --nesting_;
        CloseBlock();
        if (open) row->AddCell(std::move(open));
        appendRow();
        restore();
        AppendToCell(std::move(table));
        throw;
    }
    --nesting_;
    // 4.
    EndLink();
    popFonts();
    if (row) closeCell();
    appendRow();
    restore();
    AppendToCell(std::move(table));
    r_.NextSymbol();
}
