// The character layer of the HTML reader: the raw source, line-end folding,
// and the constructs that never reach the symbol layer (comments, "<!"
// declarations and include directives).

#include <algorithm>
#include <cstring>

#include "engine/parse/tokenizer.h"

void HtmlReader::Start(TSourceKind kind, const char* text, int length, TIncludeType includeHandler,
                       TObject* callingControl) {
    SourceKind = kind;
    SavedSourceKind = kind;
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const size_t size = (text && length > 0) ? static_cast<size_t>(length) : 0;
    read_ = begin;
    // Everything behind a byte 26 is ignored; cutting the text there once
    // keeps that test off the per-character path.
    const void* eof = size ? std::memchr(begin, EofChar, size) : nullptr;
    end_ = eof ? static_cast<const unsigned char*>(eof) : begin + size;
    positionStep_ = 1;
    documentRead_ = nullptr;
    documentEnd_ = nullptr;
    fold_ = LineEndFold::None;
    inConstruct_ = false;
    SourcePosition = -1;
    CurrentChar = EofChar;
    CurrentCharUpper = EofChar;
    CurrentSymbol = SymEof;
    ParserToken.Clear();
    TagAttributes.Clear();
    TagPosition = 0;
    HeadingLevel = 0;
    PreMode = false;
    ScriptMode = false;
    NoBreakMode = false;
    SkipParagraphSpace = false;
    IncludeHandler = std::move(includeHandler);
    CallingControl = callingControl;
    source_ = nullptr;
}

void HtmlReader::StartPieces(TSourceKind kind, TTextSource source) {
    Start(kind, nullptr, 0);
    source_ = std::move(source);
}

bool HtmlReader::NextPiece() {
    // Large enough that the source is asked rarely, small beside a long file.
    constexpr size_t PieceSize = 64 * 1024;
    if (!source_) return false;
    if (!piece_) piece_ = std::make_unique<char[]>(PieceSize);
    const size_t n = source_(piece_.get(), PieceSize);
    const auto* begin = reinterpret_cast<const unsigned char*>(piece_.get());
    // A byte 26 ends the text here as in a text held whole.
    const void* eof = n ? std::memchr(begin, EofChar, std::min(n, PieceSize)) : nullptr;
    if (n == 0 || eof) source_ = nullptr;
    read_ = begin;
    end_ = eof ? static_cast<const unsigned char*>(eof) : begin + std::min(n, PieceSize);
    return read_ < end_;
}

void HtmlReader::Finish() {
    source_ = nullptr;
    piece_.reset();
    read_ = end_ = nullptr;
    documentRead_ = documentEnd_ = nullptr;
    SourceKind = SavedSourceKind = skBuffer;
    inConstruct_ = false;
    CurrentChar = CurrentCharUpper = EofChar;
    ParserToken.Clear();
    TagAttributes.Clear();
    IncludeHandler = nullptr;
    CallingControl = nullptr;
}

unsigned char HtmlReader::ReadSourceCharAtEnd() {
    if (SourceKind == skInclude) {
        LeaveInclude();
        return ReadSourceChar();
    }
    if (NextPiece()) return ReadSourceChar();
    return EofChar;
}

unsigned char HtmlReader::PeekSourceCharAtEnd() {
    if (SourceKind == skInclude) {
        LeaveInclude();
        return PeekSourceChar();
    }
    if (NextPiece()) return PeekSourceChar();
    return EofChar;
}

void HtmlReader::EnterInclude(const char* buffer, int size) {
    SavedSourceKind = SourceKind;
    SourceKind = skInclude;
    documentRead_ = read_;
    documentEnd_ = end_;
    const auto* begin = reinterpret_cast<const unsigned char*>(buffer);
    const void* eof = std::memchr(begin, EofChar, static_cast<size_t>(size));
    read_ = begin;
    end_ = eof ? static_cast<const unsigned char*>(eof) : begin + size;
    positionStep_ = 0;
}

void HtmlReader::LeaveInclude() {
    SourceKind = SavedSourceKind;
    read_ = documentRead_;
    end_ = documentEnd_;
    positionStep_ = 1;
}

// Line ends, tabs and the end of the data. CR LF and LF CR are one line end;
// a lone CR or LF is one too, and every line end is delivered as CR.
unsigned char HtmlReader::FoldControlChar(unsigned char ch) {
    if ((ch == '\n' && fold_ == LineEndFold::AfterCR) ||
        (ch == '\r' && fold_ == LineEndFold::AfterLF))
        ch = ReadSourceChar();
    if (ch == '\n') {
        ch = '\r';
        fold_ = LineEndFold::AfterLF;
    } else if (ch == '\r') {
        fold_ = LineEndFold::AfterCR;
    } else {
        fold_ = LineEndFold::None;
        if (ch == '\t') ch = ' ';
    }
    if (ch == EofChar && inConstruct_) throw EParseError("Open Comment at End of HTML File");
    return ch;
}

// "<" is current. Swallows every "<!" construct that follows, so that the
// character behind them becomes current. Inside a construct nothing nests:
// an include directive's values are read with this same layer, and a "<!"
// there is plain text.
void HtmlReader::SkipConstructs() {
    while (CurrentChar == '<' && !ScriptMode && !inConstruct_ && PeekSourceChar() == '!') {
        inConstruct_ = true;
        ReadChar();  // the "!"
        ReadChar();
        bool comment = false;
        if (CurrentChar == '-') {
            ReadChar();
            comment = CurrentChar == '-';
        }
        if (comment) {
            ReadChar();
            if (IncludeHandler && CurrentChar == '#' && SourceKind != skInclude)
                ReadInclude();
            else
                SkipComment();
        } else {
            SkipDeclaration();
        }
        // The construct's closing ">" is current.
        inConstruct_ = false;
        ReadChar();
    }
}

// A comment closes with "--", any further dashes, blanks and line ends, and ">".
void HtmlReader::SkipComment() {
    for (;;) {
        while (CurrentChar != '-') ReadChar();
        ReadChar();
        if (CurrentChar != '-') continue;
        do ReadChar();
        while (CurrentChar == '-');
        while (CurrentChar == ' ' || CurrentChar == '\r') ReadChar();
        if (CurrentChar == '>') return;
    }
}

void HtmlReader::SkipDeclaration() {
    while (CurrentChar != '>') ReadChar();
}

// "#" is current: «<!--#command name="value" ... -->».
void HtmlReader::ReadInclude() {
    std::string command;
    ReadCharSkipComments();
    while (CurrentCharUpper >= 'A' && CurrentCharUpper <= 'Z') {
        command += static_cast<char>(CurrentChar);
        ReadCharSkipComments();
    }
    auto params = std::make_unique<TStringList>();
    AttributeRead attribute;
    while (ReadAttribute(attribute)) params->Add(attribute.Name + "=\"" + attribute.Text + "\"");
    SkipComment();

    const char* buffer = nullptr;
    int buffSize = 0;
    // Called through a copy: the handler may well replace itself.
    const TIncludeType handler = IncludeHandler;
    handler(CallingControl, command, std::move(params), buffer, buffSize);
    if (buffSize > 0 && buffer) EnterInclude(buffer, buffSize);
}
