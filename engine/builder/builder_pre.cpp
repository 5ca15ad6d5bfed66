// The document builder's preformatted text: PRE read character by character
// into one block per line, and plain-text documents.
#include "engine/blocks/preformatted.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "engine/text/text_section.h"

namespace {

// A line piece is handed to its block in tokens of at most this many
// characters and one more.
constexpr int MaxPrePiece = 200;

}  // namespace

void TDocumentBuilder::FlushPre(TokenObj& piece) {
    if (section_) section_->AddTokenObj(piece);
    piece.Clear();
}

void TDocumentBuilder::StartPreLine(int level, TokenObj& piece) {
    FlushPre(piece);
    CloseBlock();
    section_ = std::make_unique<TPreFormated>(document_, level, TopFont(), Link(), 1);
}

void TDocumentBuilder::ParsePre(int level) {
    // The PRE font goes on through the one bounded push. On a full stack the
    // PRE borrows the top font, fixed-pitch for the while and given back as
    // it was at the end; its own fonts then begin above the stack, so that
    // its end pops nothing of the fonts around it.
    CloseBlock();
    const int outerPreDepth = preFontDepth_;
    std::unique_ptr<TMyFont> borrowedFont;
    if (!PushFont()) {
        borrowedFont = std::make_unique<TMyFont>();
        borrowedFont->Assign(TopFont());
    }
    SetFixedPitchTop();
    const int depth = borrowedFont ? FontStackDepth() + 1 : FontStackDepth();
    preFontDepth_ = depth;
    section_ = std::make_unique<TPreFormated>(document_, level, TopFont(), Link(), 1);
    TokenObj piece;
    r_.PreMode = true;

    // The content, character by character.
    for (bool more = true; more;) {
        const unsigned char ch = r_.CurrentChar;
        if (ch == EofChar) {
            more = false;
        } else if (ch == '\r') {
            StartPreLine(level, piece);
            r_.ReadCharSkipComments();
        } else if (ch == '&') {
            r_.NextSymbol();
            piece.AppendToken(r_.ParserToken);
        } else if (ch == '<') {
            r_.NextSymbol();
            more = ParsePreTag(level, piece);
        } else {
            piece.AddChar(static_cast<char>(ch), r_.SourcePosition);
            if (piece.Length() > MaxPrePiece) FlushPre(piece);
            r_.ReadCharSkipComments();
        }
    }

    // The end: the PRE's fonts and a link opened inside it go.
    FlushPre(piece);
    CloseBlock();
    r_.PreMode = false;
    while (FontStackDepth() >= depth) PopFont();
    if (borrowedFont) TopFont().Assign(*borrowedFont);
    preFontDepth_ = outerPreDepth;
    if (linkOpen_ && linkStartedInPre_) {
        // A link that the PRE did not close ends with it: its font has just
        // gone with the PRE's fonts.
        urlTarget_.Clear();
        linkOpen_ = false;
        linkFontPushed_ = false;
        linkStartedInPre_ = false;
    }
    if (deferredLinkPop_) {
        // A link opened before the PRE and ended inside it.
        PopFont();
        deferredLinkPop_ = false;
    }
    r_.NextSymbol();
}

bool TDocumentBuilder::ParsePreTag(int level, TokenObj& piece) {
    const THtmlSymbol sy = r_.CurrentSymbol;
    switch (sy) {
        case TagP:
        case TagBR:
            StartPreLine(level, piece);
            // The tag and its line end make one break.
            if (r_.CurrentChar == '\r') r_.ReadCharSkipComments();
            return true;
        case TagPreEnd:
        case TagTDEnd:
        case TagTHEnd:
            return false;
        case TagImg:
            FlushPre(piece);
            section_->AddImage(&r_.TagAttributes, cell_, r_.TagPosition);
            return true;
        case TagPanel:
            FlushPre(piece);
            section_->AddPanel(&r_.TagAttributes, cell_, r_.TagPosition);
            return true;
        case TagA:
            for (int i = 0; i < r_.TagAttributes.Count(); ++i) {
                const TAttribute* a = r_.TagAttributes[i];
                if (a->Symbol == AttrHref) {
                    FlushPre(piece);
                    StartLink(*a);
                } else if (a->Symbol == AttrName) {
                    AddAnchorName(a->Text);
                }
            }
            return true;
        case TagAEnd:
            FlushPre(piece);
            EndLink();
            return true;
        case TagInput:
            FlushPre(piece);
            section_->AddFormControl(TagInput, &r_.TagAttributes, cell_, r_.TagPosition);
            return true;
        case TagForm:
            document_->BuildState.CurrentForm = &ThtmlForm::AddTo(*document_, &r_.TagAttributes);
            return true;
        case TagFormEnd:
            document_->BuildState.CurrentForm = nullptr;
            return true;
        case TagFont:
        case TagBaseFont:
            FlushPre(piece);
            if (ParseFont(sy, true)) StartFontRunIfOpen();
            return true;
        case TagFontEnd:
            // Only a font pushed inside this PRE.
            if (FontStackDepth() > preFontDepth_) {
                PopFont();
                FlushPre(piece);
                StartFontRunIfOpen();
            }
            return true;
        case TagPage:
            FlushPre(piece);
            CloseBlock();
            AppendToCell(std::make_unique<TPage>(document_));
            section_ = std::make_unique<TPreFormated>(document_, level, TopFont(), Link(), 1);
            return true;
        case TagScript:
            FlushPre(piece);
            ParseScript(document_->OnScript);
            return true;
        case TagMap:
            // The map reader leaves the symbol that ended the map current and
            // the character after it, so the text after "</map>" stays
            // preformatted; a PRE end met inside an open map ends the PRE.
            ReadMap(TSymbolSet{TagPreEnd, TagTDEnd, TagTHEnd});
            return r_.CurrentSymbol != TagPreEnd && r_.CurrentSymbol != TagTDEnd &&
                   r_.CurrentSymbol != TagTHEnd;
        case TagSelect:
        case TagTextArea:
            // The reader leaves the end tag current and the character after it.
            FlushPre(piece);
            AddFormContent(sy, level);
            return true;
        default:
            if (ApplyCharacterStyle(sy)) {
                FlushPre(piece);
                StartFontRunIfOpen();
            }
            // Anything else (unknown tags, headings, lists, a lone "<") is dropped.
            return true;
    }
}

void TDocumentBuilder::ParsePlainText() {
    CloseBlock();
    PushFont();
    SetFixedPitchTop();
    section_ = std::make_unique<TPreFormated>(document_, 0, TopFont(), Link(), 1);
    r_.PreMode = true;
    TokenObj piece;
    for (;;) {
        const unsigned char ch = r_.CurrentChar;
        if (ch == EofChar) break;
        if (ch == '\r') {
            StartPreLine(0, piece);
        } else {
            piece.AddChar(static_cast<char>(ch), r_.SourcePosition);
            if (piece.Length() > MaxPrePiece) FlushPre(piece);
        }
        r_.ReadCharSkipComments();
    }
    FlushPre(piece);
    CloseBlock();
    r_.PreMode = false;
    PopFont();
}
