// The symbol layer of the HTML reader: tags with their attributes, character
// references and runs of text, read over the character layer.

#include "engine/parse/tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/parse/html_vocabulary.h"
#include "engine/parse/string_utils.h"

namespace {

constexpr int MaxTextRun = 100;  // characters in one text token
constexpr int MaxTagName = 255;  // letters of a tag name kept
constexpr int MaxEntityDigits = 5;
constexpr int MaxEntityName = 6;

bool IsUpperLetter(unsigned char ch) {
    return ch >= 'A' && ch <= 'Z';
}
bool IsLetter(unsigned char ch) {
    return IsUpperLetter(ch & ~0x20);
}
char UpperOf(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

void AppendUpper(std::string& text, std::string_view chars) {
    const size_t from = text.size();
    text.append(chars);
    for (size_t i = from; i < text.size(); ++i) text[i] = UpperOf(text[i]);
}
bool IsDigit(unsigned char ch) {
    return ch >= '0' && ch <= '9';
}
bool IsLetterOrDigit(unsigned char ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'z') || IsUpperLetter(ch);
}

// A whole decimal number with an optional sign, within 32 bits; 0 for anything else.
int32_t DecimalValue(const char* text, size_t length) {
    size_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == length) return 0;
    int64_t value = 0;
    for (; i < length; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (!IsDigit(ch)) return 0;
        value = value * 10 + (ch - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

// After any of these the builder's pending paragraph space no longer applies.
bool EndsParagraphSkip(THtmlSymbol symbol) {
    switch (symbol) {
        case TagBR:
        case TagH:
        case TagHR:
        case TagImg:
        case SymText:
        case TagTable:
        case TagInput:
        case TagTextArea:
        case TagSelect:
        case TagPanel:
            return true;
        default:
            return false;
    }
}

}  // namespace

void HtmlReader::NextSymbol() {
    ParserToken.Clear();
    if (CurrentChar == EofChar) {
        CurrentSymbol = SymEof;
    } else if (ReadTag()) {
        // ReadTag has set the symbol.
    } else if (CurrentChar == '&') {
        EntityRead entity;
        ReadEntity(entity);
        for (int i = 0; i < entity.Length; ++i)
            ParserToken.AddChar(static_cast<char>(entity.Chars[i]), entity.Positions[i]);
        CurrentSymbol = SymText;
    } else if (ReadText()) {
        CurrentSymbol = SymText;
    } else {
        ParserToken.AddChar(static_cast<char>(CurrentChar), SourcePosition);
        ReadCharSkipComments();
        CurrentSymbol = SymOtherChar;
    }
    if (SkipParagraphSpace && EndsParagraphSkip(CurrentSymbol)) SkipParagraphSpace = false;
}

bool HtmlReader::ReadTag() {
    if (CurrentChar != '<') return false;
    TagPosition = SourcePosition;
    ReadCharSkipComments();
    bool endTag = false;
    if (CurrentChar == '/') {
        endTag = true;
        ReadCharSkipComments();
    } else if (!IsUpperLetter(CurrentCharUpper)) {
        // "<" that opens no tag is text; the character after it stays current.
        ParserToken.AddChar('<', TagPosition);
        CurrentSymbol = SymText;
        return true;
    }

    char name[MaxTagName];
    int length = 0;
    while (IsUpperLetter(CurrentCharUpper)) {
        if (length < MaxTagName) name[length++] = static_cast<char>(CurrentCharUpper);
        for (char ch : TakeOrdinary(IsLetter))
            if (length < MaxTagName) name[length++] = UpperOf(ch);
        ReadCharSkipComments();
    }
    THtmlSymbol symbol = SymUnknownTag;
    if (const int row = FindTagName(name, length); row >= 0)
        symbol = endTag ? TagNames[row].EndSymbol : TagNames[row].Symbol;

    SkipBlanks();
    HeadingLevel = 0;
    if ((symbol == TagH || symbol == TagHEnd) && CurrentChar >= '1' && CurrentChar <= '6') {
        HeadingLevel = CurrentChar - '0';
        ReadCharSkipComments();
    }

    // The list is refilled in place: the attribute objects of earlier tags are
    // given the new contents, which spares an allocation per attribute.
    const bool keep = IsAttributeTag(symbol);
    int kept = 0;
    AttributeRead& attribute = tagAttribute_;
    while (ReadAttribute(attribute)) {
        if (!keep) continue;
        if (kept == TagAttributes.Count()) {
            if (spareAttributes_.empty()) {
                TagAttributes.Add(std::make_unique<TAttribute>(SymUnknownAttr, 0, std::string()));
            } else {
                TagAttributes.Add(std::move(spareAttributes_.back()));
                spareAttributes_.pop_back();
            }
        }
        TAttribute* target = TagAttributes.Items(kept++);
        target->Symbol = attribute.Symbol;
        target->Value = attribute.Value;
        target->Text = attribute.Text;
    }
    if (keep) {
        for (int last = TagAttributes.Count() - 1; last >= kept; --last) {
            spareAttributes_.push_back(TagAttributes.Take(last));
        }
    }

    while (CurrentChar != '>' && CurrentChar != EofChar) ReadCharSkipComments();
    ReadCharSkipComments();
    CurrentSymbol = symbol;
    return true;
}

bool HtmlReader::ReadAttribute(AttributeRead& attribute) {
    attribute.Symbol = SymUnknownAttr;
    SkipBlanks();
    if (!ReadAttributeName(attribute)) return false;
    if (const int row =
            FindAttributeName(attribute.Name.data(), static_cast<int>(attribute.Name.size()));
        row >= 0)
        attribute.Symbol = AttributeNames[row].Symbol;
    SkipBlanks();
    attribute.Text.clear();
    attribute.Value = attribute.Symbol == AttrBorder ? 1 : 0;
    if (CurrentChar == '=') {
        ReadCharSkipComments();
        SkipBlanks();
        if (!ReadQuotedValue(attribute) && !ReadNumber(attribute)) ReadUnquotedValue(attribute);
    }
    return true;
}

// Letters and "-", in upper case; a name begins with a letter.
bool HtmlReader::ReadAttributeName(AttributeRead& attribute) {
    if (!IsUpperLetter(CurrentCharUpper)) return false;
    attribute.Name.clear();
    while (IsUpperLetter(CurrentCharUpper) || CurrentChar == '-') {
        attribute.Name += static_cast<char>(CurrentCharUpper);
        AppendUpper(attribute.Name,
                    TakeOrdinary([](unsigned char c) { return IsLetter(c) || c == '-'; }));
        ReadCharSkipComments();
    }
    return true;
}

bool HtmlReader::ReadQuotedValue(AttributeRead& attribute) {
    const unsigned char quote = CurrentChar;
    if (quote != '"' && quote != '\'') return false;
    std::string& text = attribute.Text;
    ReadCharSkipComments();
    while (CurrentChar != quote && CurrentChar != EofChar) {
        if (CurrentChar == '\r') {
            // Line breaks inside a value vanish.
            ReadCharSkipComments();
        } else if (CurrentChar == '&') {
            EntityRead entity;
            ReadEntity(entity);
            text.append(reinterpret_cast<const char*>(entity.Chars), entity.Length);
        } else {
            text += static_cast<char>(CurrentChar);
            text += TakeOrdinary([quote](unsigned char c) {
                return c >= ' ' && c != quote && c != '&' && c != '<';
            });
            ReadCharSkipComments();
        }
    }
    if (CurrentChar == quote) ReadCharSkipComments();
    if (!text.empty() && (static_cast<unsigned char>(text.front()) <= 32 ||
                          static_cast<unsigned char>(text.back()) <= 32))
        text = TrimBlanks(text);
    // A percentage keeps its "%" in the text; the value is the number.
    size_t length = text.size();
    if (const size_t percent = text.find('%');
        percent != std::string::npos && percent + 1 == length)
        --length;
    attribute.Value = DecimalValue(text.data(), length);
    return true;
}

// A value that starts with a sign or a digit. It runs to a blank, a line end,
// "%" or ">", letters included (so «12px» is read and is no number); a "%"
// behind it, even after blanks, joins the text.
bool HtmlReader::ReadNumber(AttributeRead& attribute) {
    const unsigned char first = CurrentChar;
    if (first != '+' && first != '-' && !IsDigit(first)) return false;
    std::string& text = attribute.Text;
    if (!IsDigit(first)) {
        text += static_cast<char>(first);
        ReadCharSkipComments();
    }
    while (CurrentChar != ' ' && CurrentChar != '\r' && CurrentChar != EofChar &&
           CurrentChar != '%' && CurrentChar != '>') {
        text += static_cast<char>(CurrentCharUpper);
        AppendUpper(text, TakeOrdinary([](unsigned char c) {
                        return c > ' ' && c != '%' && c != '>' && c != '<';
                    }));
        ReadCharSkipComments();
    }
    SkipBlanks();
    attribute.Value = DecimalValue(text.data(), text.size());
    if (CurrentChar == '%') {
        text += '%';
        ReadCharSkipComments();
    }
    return true;
}

// Any other value runs to a blank, a line end or ">"; references stay as written.
void HtmlReader::ReadUnquotedValue(AttributeRead& attribute) {
    std::string& text = attribute.Text;
    while (CurrentChar != ' ' && CurrentChar != '\r' && CurrentChar != EofChar &&
           CurrentChar != '>') {
        text += static_cast<char>(CurrentChar);
        text += TakeOrdinary([](unsigned char c) { return c > ' ' && c != '>' && c != '<'; });
        ReadCharSkipComments();
    }
}

// "&" is current. Every character consumed goes into a literal copy with its
// own position, so a reference that decodes to nothing shows as written.
void HtmlReader::ReadEntity(EntityRead& result) {
    EntityRead literal;
    const int32_t ampersand = SourcePosition;
    literal.Add('&', ampersand);
    ReadCharSkipComments();

    if (CurrentChar == '#') {
        literal.Add('#', SourcePosition);
        ReadCharSkipComments();
        int digits = 0;
        int code = 0;
        while (IsDigit(CurrentChar)) {
            literal.Add(CurrentChar, SourcePosition);
            code = code * 10 + (CurrentChar - '0');
            ++digits;
            ReadCharSkipComments();
            if (digits > MaxEntityDigits) {
                result = literal;
                return;
            }
        }
        if (CurrentChar == ';') {
            literal.Add(';', SourcePosition);
            ReadCharSkipComments();
        }
        if (digits > 0 && code <= 255 && (code == 9 || code == 10 || code >= 32)) {
            result.Add(code == 9 ? ' ' : static_cast<unsigned char>(code), ampersand);
            return;
        }
        result = literal;
        return;
    }

    char name[MaxEntityName];
    int length = 0;
    while (IsLetterOrDigit(CurrentChar)) {
        literal.Add(CurrentChar, SourcePosition);
        ReadCharSkipComments();
        if (length == MaxEntityName) {
            result = literal;
            return;
        }
        name[length++] = static_cast<char>(literal.Chars[literal.Length - 1]);
    }
    if (CurrentChar == ';') {
        literal.Add(';', SourcePosition);
        ReadCharSkipComments();
    }
    const int row = FindEntityName(name, length);
    if (row < 0) {
        result = literal;
    } else if (row >= EntityFirstCodeRow) {
        result.Add(static_cast<unsigned char>(EntityCode(row)), ampersand);
    } else {
        // "hellip" gives three characters; each takes its own place after the "&".
        const std::string_view text = EntityNames[row].Text;
        for (size_t i = 0; i < text.size(); ++i)
            result.Add(static_cast<unsigned char>(text[i]), ampersand + static_cast<int32_t>(i));
    }
}

// A run of up to MaxTextRun characters. Outside PRE every run of blanks and
// line ends becomes one blank (NoBreakChar inside NOBR) at the place of its first.
bool HtmlReader::ReadText() {
    TokenObj& token = ParserToken;
    while (token.Length() < MaxTextRun) {
        const unsigned char ch = CurrentChar;
        if (ch < 32 ? ch != '\r' : (ch == '&' || ch == '<')) break;
        if (!PreMode && (ch == ' ' || ch == '\r')) {
            token.AddChar(static_cast<char>(NoBreakMode ? NoBreakChar : ' '), SourcePosition);
            SkipBlanks();
        } else {
            token.AddChar(static_cast<char>(ch), SourcePosition);
            TakePlainRun();
            ReadCharSkipComments();
        }
    }
    return token.Length() > 0;
}

// Most of a document is ordinary characters between tags and references.
// Each would become current and go into the token unchanged, with no line end
// to fold and no construct to skip, so a run of them is taken straight from
// the source in one step. A single blank between two such characters is
// ordinary too (a run of one blank collapses to itself), except inside NOBR.
void HtmlReader::TakePlainRun() {
    TokenObj& token = ParserToken;
    const int room = MaxTextRun - token.Length();
    if (room <= 0) return;
    const unsigned char* const begin = read_;
    const unsigned char* const stop = begin + std::min<ptrdiff_t>(room, end_ - begin);
    const unsigned char* p = begin;
    const auto ordinary = [](unsigned char ch) { return ch > ' ' && ch != '&' && ch != '<'; };
    if (PreMode) {
        while (p < stop && (ordinary(*p) || *p == ' ')) ++p;
    } else if (NoBreakMode) {
        while (p < stop && ordinary(*p)) ++p;
    } else {
        for (;;) {
            while (p < stop && ordinary(*p)) ++p;
            if (p + 1 < stop && *p == ' ' && ordinary(p[1]))
                p += 2;
            else
                break;
        }
    }
    const int count = static_cast<int>(p - begin);
    if (count == 0) return;
    token.AddRun(reinterpret_cast<const char*>(begin), count, SourcePosition + positionStep_,
                 positionStep_);
    SourcePosition += count * positionStep_;
    read_ = p;
    // The run stands between a line end and whatever follows: a CR before it
    // and an LF after it are two line ends, not one.
    fold_ = LineEndFold::None;
}
