// The document builder's table reader: TABLE with its rows, cells and
// caption. Unbalanced markup is repaired as it is read: a cell before any
// row opens one, a cell without its end tag is closed by the next cell, row
// or the table's end, and text between the table's tags goes before the
// table into the flow around it.

#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/tables/table_structure.h"
#include "platform/runtime/sysutils.h"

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

// The table being read: what its handlers share.
struct TDocumentBuilder::TableRead {
    std::unique_ptr<ThtmlTable> table;
    std::unique_ptr<TCellList> row;
    std::unique_ptr<TCellObj> open;  // the cell being filled
    TCell* enclosing = nullptr;
    int fontDepth = 0;
    TFontStyles savedStyle;
    int rowAlign = 0;
    int rowVAlign = 1;
};

void TDocumentBuilder::ParseTable(int level) {
    if (nesting_ >= MaxNesting) {
        // Too deep: the tag is read past; its cells' content joins the cell
        // around it.
        r_.NextSymbol();
        return;
    }
    BuildState& state = document_->BuildState;
    // What the table restores at its end.
    EndLink();
    TableRead t;
    t.fontDepth = FontStackDepth();
    CloseBlock();
    t.enclosing = cell_;
    const int savedJustification = justification_;
    t.savedStyle = state.CurrentStyle;
    const bool savedNoBreak = r_.NoBreakMode;
    // The table object from the tag's attributes.
    t.table = std::make_unique<ThtmlTable>(document_, r_.TagAttributes, justification_, t.enclosing,
                                           level);
    auto appendRow = [&] {
        if (t.row) t.table->AddRow(std::move(t.row));
    };
    auto restore = [&] {
        cell_ = t.enclosing;
        state.CurrentStyle = t.savedStyle;
        r_.NoBreakMode = savedNoBreak;
        state.NoBreakMode = savedNoBreak;
        justification_ = savedJustification;
    };

    ++nesting_;
    cell_ = t.enclosing;
    try {
        r_.NextSymbol();
        // Rows and cells up to the table's end.
        while (r_.CurrentSymbol != TagTableEnd && r_.CurrentSymbol != SymEof) {
            switch (r_.CurrentSymbol) {
                case SymText:
                    // Stray text: it stands before the table in the enclosing flow.
                    ParseBody(0, TableTerminators);
                    CloseBlock();
                    break;
                case TagTD:
                case TagTH:
                    ParseTableCell(t);
                    break;
                case TagTDEnd:
                case TagTHEnd:
                    if (t.row) CloseTableCell(t);
                    r_.NextSymbol();
                    break;
                case TagTR:
                case TagTREnd:
                    ParseTableRow(t);
                    break;
                case TagCaption:
                    ParseTableCaption(t);
                    break;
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
        if (t.open) t.row->AddCell(std::move(t.open));
        appendRow();
        restore();
        AppendToCell(std::move(t.table));
        throw;
    }
    --nesting_;
    // The table's end closes what is open and restores what the table changed.
    EndLink();
    PopTableFonts(t);
    if (t.row) CloseTableCell(t);
    appendRow();
    restore();
    AppendToCell(std::move(t.table));
    r_.NextSymbol();
}

// The fonts a cell pushed and left open.
void TDocumentBuilder::PopTableFonts(const TableRead& t) {
    while (FontStackDepth() > t.fontDepth && FontStackDepth() > 1) PopFont();
}

// Closes the open cell into its row; between cells the blocks read go to the
// flow around the table.
void TDocumentBuilder::CloseTableCell(TableRead& t) {
    if (t.open) {
        CloseBlock();
        t.row->AddCell(std::move(t.open));
    }
    cell_ = t.enclosing;
}

// TD or TH: a new cell, which closes the open one; a cell before any TR
// opens a row. Its content is read up to the next table tag.
void TDocumentBuilder::ParseTableCell(TableRead& t) {
    BuildState& state = document_->BuildState;
    const THtmlSymbol sy = r_.CurrentSymbol;
    EndLink();
    PopTableFonts(t);
    state.CurrentStyle = t.savedStyle;
    r_.NoBreakMode = false;
    state.NoBreakMode = false;
    if (t.row) {
        CloseTableCell(t);
    } else {
        t.row = std::make_unique<TCellList>();
        t.rowAlign = 0;
        t.rowVAlign = 1;
    }
    if (sy == TagTH) {
        justification_ = t.rowAlign ? t.rowAlign : 2;
        state.CurrentStyle.Include(fsBold);
    } else {
        justification_ = t.rowAlign ? t.rowAlign : 1;
        state.CurrentStyle.Exclude(fsBold);
    }
    if (const int align = CellAlignFromAttributes(r_.TagAttributes)) justification_ = align;
    t.open = std::make_unique<TCellObj>(
        document_, VAlignFromAttributes(r_.TagAttributes, t.rowVAlign), &r_.TagAttributes);
    cell_ = t.open->Cell.get();
    r_.SkipBlanks();
    r_.NextSymbol();
    // Set only now, so the cell's first symbol cannot clear it.
    r_.SkipParagraphSpace = true;
    ParseBody(0, TableTerminators);
}

// TR opens a row and /TR closes one; either ends the open row first.
void TDocumentBuilder::ParseTableRow(TableRead& t) {
    EndLink();
    if (t.row) {
        CloseTableCell(t);
        t.table->AddRow(std::move(t.row));
    }
    if (r_.CurrentSymbol == TagTR) {
        t.row = std::make_unique<TCellList>();
        t.rowAlign = CellAlignFromAttributes(r_.TagAttributes);
        t.rowVAlign = VAlignFromAttributes(r_.TagAttributes, 1);
        t.row->ApplyRowAttributes(r_.TagAttributes);
    }
    r_.NextSymbol();
}

// CAPTION: its content goes to the table's caption cell, centred.
void TDocumentBuilder::ParseTableCaption(TableRead& t) {
    BuildState& state = document_->BuildState;
    EndLink();
    PopTableFonts(t);
    state.CurrentStyle = t.savedStyle;
    r_.NoBreakMode = false;
    state.NoBreakMode = false;
    if (t.row) CloseTableCell(t);
    TAttribute* a = nullptr;
    if (r_.TagAttributes.Find(AttrAlign, a)) t.table->CaptionOnTop = LowerCase(a->Text) != "bottom";
    cell_ = t.table->Caption->Cell.get();
    justification_ = 2;
    r_.NextSymbol();
    ParseBody(0, TableTerminators);
    CloseBlock();
    cell_ = t.enclosing;
    if (r_.CurrentSymbol == TagCaptionEnd) r_.NextSymbol();
}
