// The document builder's list reader: OL, UL, DIR, MENU, DL and BLOCKQUOTE,
// one recursion per nesting level.
#include <limits>

#include "engine/blocks/list_items.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/text/text_section.h"

namespace {

bool IsListEnd(THtmlSymbol sy) {
    switch (sy) {
        case TagOLEnd:
        case TagULEnd:
        case TagDirEnd:
        case TagMenuEnd:
        case TagDLEnd:
        case TagBlockQuoteEnd:
            return true;
        default:
            return false;
    }
}

}  // namespace

void TDocumentBuilder::ParseList(int level, THtmlSymbol listSym, const TSymbolSet& terminators) {
    if (nesting_ >= MaxNesting) {
        // Too deep: the caller reads past the list tag and its items join
        // the list around it.
        return;
    }
    // Numbering of this level.
    int counter = 1;
    char numType = '1';
    bool plain = false;
    TAttribute* a = nullptr;
    if (listSym == TagOL) {
        if (r_.TagAttributes.Find(AttrStart, a) && a->Value >= 0) counter = a->Value;
        a = nullptr;
        if (r_.TagAttributes.Find(AttrType, a) && !a->Text.empty()) numType = a->Text[0];
    } else if (listSym == TagUL) {
        plain = r_.TagAttributes.Find(AttrPlain, a);
    }
    // The text before the list ends; an empty list adds nothing.
    CloseBlock();
    r_.NextSymbol();
    if (IsListEnd(r_.CurrentSymbol)) return;

    ++nesting_;
    const TSymbolSet bodyTerminators = terminators.Plus(
        {TagOLEnd, TagULEnd, TagDirEnd, TagMenuEnd, TagDLEnd, TagBlockQuoteEnd, SymEof});
    // The items.
    int contentLevel = level;
    while (!IsListEnd(r_.CurrentSymbol) && r_.CurrentSymbol != SymEof) {
        const THtmlSymbol sy = r_.CurrentSymbol;
        switch (sy) {
            case TagHR:
                CloseBlock();
                AppendToCell(std::make_unique<THorzLine>(document_, r_.TagAttributes));
                r_.NextSymbol();
                break;
            case TagOL:
            case TagUL:
            case TagDir:
            case TagMenu:
            case TagDL:
                ParseList(level + 1, sy, terminators);
                r_.NextSymbol();
                break;
            case TagLI:
                CloseBlock();
                if (listSym == TagOL) {
                    section_ = std::make_unique<TOListItem>(document_, level, counter, numType,
                                                            TopFont(), Link());
                    // START may be as large as a number can be.
                    if (counter < std::numeric_limits<int>::max()) ++counter;
                } else {
                    auto item = std::make_unique<TUListItem>(document_, level, TopFont(), Link());
                    if (plain) item->Plain = true;
                    section_ = std::move(item);
                }
                r_.SkipBlanks();
                r_.NextSymbol();
                // A P right after LI gives no space.
                if (r_.CurrentSymbol == TagP) r_.NextSymbol();
                contentLevel = level;
                break;
            case TagDD:
            case TagDT:
                CloseBlock();
                contentLevel = sy == TagDD ? level : level - 1;
                section_ = std::make_unique<TDListItem>(document_, contentLevel, TopFont(), Link());
                r_.NextSymbol();
                break;
            case TagBlockQuote:
                CloseBlock();
                ParseList(level + 1, TagBlockQuote, terminators);
                r_.NextSymbol();
                break;
            case TagCenter:
            case TagDiv:
                // The block and everything after it up to the list's end; items
                // in there lose their markers.
                ParseBody(contentLevel, bodyTerminators);
                break;
            case TagTable:
                // An item that starts with a table keeps its marker line.
                if (section_) section_->AddPlaceholderIfEmpty(r_.TagPosition);
                ParseTable(contentLevel);
                break;
            default:
                if (IsInlineSymbol(sy)) {
                    ParseInline(contentLevel);
                } else if (terminators.Has(sy)) {
                    // The caller's terminator: its block stays open for it.
                    --nesting_;
                    return;
                } else {
                    r_.NextSymbol();
                }
        }
    }
    --nesting_;
    // The last item's text ends with the list.
    CloseBlock();
}
