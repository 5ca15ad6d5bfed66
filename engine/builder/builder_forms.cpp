// The readers of form content: the options of SELECT and the raw text of TEXTAREA.

#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "engine/parse/attributes.h"
#include "engine/parse/string_utils.h"
#include "engine/text/text_section.h"
#include "platform/runtime/sysutils.h"

namespace {

// Option texts and values are kept to this many characters.
constexpr size_t MaxOptionLength = 80;

}  // namespace

void TDocumentBuilder::AddFormContent(THtmlSymbol sy, int level) {
    OpenBlockIfNone(level);
    TFormControlObj* control =
        section_->AddFormControl(sy, &r_.TagAttributes, cell_, r_.TagPosition);
    if (sy == TagSelect)
        ParseSelect(static_cast<TListBoxFormControlObj&>(*control));
    else
        ReadTextAreaContent(static_cast<TTextAreaFormControlObj&>(*control));
}

void TDocumentBuilder::ParseSelect(TListBoxFormControlObj& control) {
    std::string text, value;
    bool selected = false;
    bool open = false;
    // The pending option joins the list when its text is not empty.
    auto addPending = [&] {
        text = TrimBlanks(text).substr(0, MaxOptionLength);
        if (open && !text.empty()) control.AddOption(text, value, selected);
        text.clear();
        value.clear();
        selected = false;
    };
    r_.NextSymbol();
    while (r_.CurrentSymbol != TagSelectEnd && r_.CurrentSymbol != SymEof) {
        const THtmlSymbol sy = r_.CurrentSymbol;
        if (sy == SymText) {
            if (open) {
                text += r_.ParserToken.Text();
                if (text.size() > MaxOptionLength) text.resize(MaxOptionLength);
            }
        } else if (sy == TagOption || sy == TagOptionEnd) {
            addPending();
            open = sy == TagOption;
            if (open) {
                TAttribute* a = nullptr;
                selected = r_.TagAttributes.Find(TagSelected, a);
                if (r_.TagAttributes.Find(AttrValue, a)) value = a->Text.substr(0, MaxOptionLength);
            }
        }
        // Any other tag inside SELECT vanishes.
        r_.NextSymbol();
    }
    if (open) addPending();
    control.Reset();
}

void TDocumentBuilder::ReadTextAreaContent(TTextAreaFormControlObj& control) {
    std::string line;
    bool ended = false;
    while (!ended) {
        const unsigned char ch = r_.CurrentChar;
        if (ch == EofChar) {
            r_.CurrentSymbol = SymEof;
            break;
        }
        if (ch == '\r') {
            // A line end, whichever way the source wrote it.
            control.AddLine(line);
            line.clear();
            r_.ReadCharSkipComments();
        } else if (ch == '<') {
            // "<" and what follows up to a blank, a tab, a line end, ">" or the
            // end: only "</textarea" ends; any other stays text as typed, a
            // further "<" included ("<</textarea" does not end).
            std::string piece(1, '<');
            r_.ReadCharSkipComments();
            while (r_.CurrentChar != ' ' && r_.CurrentChar != '\t' && r_.CurrentChar != '\r' &&
                   r_.CurrentChar != '>' && r_.CurrentChar != EofChar) {
                piece += static_cast<char>(r_.CurrentChar);
                r_.ReadCharSkipComments();
            }
            if (LowerCase(piece) == "</textarea") {
                r_.CurrentSymbol = TagTextAreaEnd;
                ended = true;
            } else {
                line += piece;
            }
        } else if (ch == '&') {
            // A character reference, replaced.
            r_.NextSymbol();
            line += r_.ParserToken.Text();
        } else {
            // Text up to 100 characters, before a line end, the end, "&" or "<".
            size_t n = 0;
            while (n < 100 && r_.CurrentChar != EofChar && r_.CurrentChar != '\r' &&
                   r_.CurrentChar != '&' && r_.CurrentChar != '<') {
                line += static_cast<char>(r_.CurrentChar);
                ++n;
                r_.ReadCharSkipComments();
            }
        }
    }
    // Past the end tag's ">".
    while (ended && r_.CurrentChar != '>' && r_.CurrentChar != EofChar) r_.ReadCharSkipComments();
    if (ended && r_.CurrentChar == '>') r_.ReadCharSkipComments();
    if (!line.empty()) control.AddLine(line);
    control.Reset();
}
