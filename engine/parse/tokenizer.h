#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "engine/parse/token_obj.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/object.h"
#include "platform/runtime/string_list.h"

// Where a parse gets its text. The first four all read one document text held
// in memory; skInclude is the text an include handler returned.
enum TSourceKind : uint8_t { skFile = 0, skBuffer = 1, skStrings = 2, skStream = 3, skInclude = 4 };

// Raised when the document ends inside a comment, a "<!" declaration or an
// include directive. The parse entry points catch it and keep what was built.
class EParseError : public Exception {
  public:
    using Exception::Exception;
};

// The host's answer to a server-side include directive «<!--#command a="v" -->».
// The handler takes over the parameter list (one line NAME="value" per
// attribute). When it sets buffSize above 0, the reader goes on in buffer for
// that many bytes and then returns to the document; the buffer stays the
// handler's and must stay valid until the parse is finished.
using TIncludeType =
    std::function<void(TObject* sender, const std::string& command,
                       std::unique_ptr<TStrings> params, const char*& buffer, int& buffSize)>;

// The code a run of blanks becomes inside NOBR.
constexpr unsigned char NoBreakChar = 5;
// The character the reader delivers at the end of the data (and for a byte 26,
// which ends the text too).
constexpr unsigned char EofChar = 26;

// The HTML reader: a character layer (line-end folding, source positions,
// comments, declarations and include directives) and a symbol layer (tags
// with attributes, character references, text runs) over one document text.
// It holds all the state of one parse; Start resets every bit of it, so one
// parse can never leak a mode or a half-folded line end into the next.
//
// A parse entry point calls Start, then ReadCharSkipComments to make the first
// character current and NextSymbol for the first symbol; the builder reads
// CurrentSymbol, ParserToken, TagAttributes and the rest, and switches the
// modes. Finish drops the pointers into the text when the parse is over.
class HtmlReader {
  public:
    HtmlReader() = default;
    HtmlReader(const HtmlReader&) = delete;
    HtmlReader& operator=(const HtmlReader&) = delete;

    // Points the reader at length bytes of text (read in place; the caller
    // keeps them alive) and resets everything: position -1, no fold pending,
    // all modes off, an empty token and attribute list. A byte 26 ends the text.
    void Start(TSourceKind kind, const char* text, int length,
               TIncludeType includeHandler = nullptr, TObject* callingControl = nullptr);
    // The same for a text that source delivers piece by piece, as the reader
    // gets to it: source(buffer, size) fills buffer with up to size bytes and
    // answers how many, 0 at the end. Only the piece being read is held, so a
    // long file need not be in memory whole while the document grows.
    using TTextSource = std::function<size_t(char* buffer, size_t size)>;
    void StartPieces(TSourceKind kind, TTextSource source);
    // Forgets the text and the handler; the token and attributes are emptied.
    void Finish();

    // The symbol layer: reads the next token, sets CurrentSymbol, fills
    // ParserToken for text and TagAttributes for the tags that keep them,
    // and leaves CurrentChar on the first character after the token.
    void NextSymbol();

    // The character layer. Each makes the next character current.
    inline void ReadCharSkipComments();
    inline void SkipBlanks();
    inline void ReadChar();
    // The raw bytes, unfolded: the next byte (consumed or not), EofChar at the end.
    inline unsigned char ReadSourceChar();
    inline unsigned char PeekSourceChar();

    // Reader state, as the builder reads and sets it.
    TSourceKind SourceKind = skBuffer;
    TSourceKind SavedSourceKind = skBuffer;
    // The zero-based index of the last document character read; characters of
    // an include text keep the position of the last document character.
    int32_t SourcePosition = -1;
    unsigned char CurrentChar = EofChar;
    unsigned char CurrentCharUpper = EofChar;  // only a to z changed
    THtmlSymbol CurrentSymbol = SymEof;
    TokenObj ParserToken;
    TAttributeList TagAttributes;
    int32_t TagPosition = 0;   // source position of the "<" of the last tag
    int HeadingLevel = 0;      // the digit of H1 to H6, 0 when none
    bool PreMode = false;      // blanks and line ends pass unchanged
    bool ScriptMode = false;   // "<!" starts no comment
    bool NoBreakMode = false;  // a run of blanks becomes NoBreakChar
    bool SkipParagraphSpace = false;
    TIncludeType IncludeHandler;
    TObject* CallingControl = nullptr;

  private:
    enum class LineEndFold : uint8_t { None, AfterCR, AfterLF };

    // An attribute as it is read; kept apart from the tag's list so that an
    // include directive read in the middle of a tag has a scratch of its own.
    struct AttributeRead {
        THtmlSymbol Symbol = SymUnknownAttr;
        int32_t Value = 0;
        std::string Name;
        std::string Text;
    };
    // The replacement of one character reference, or its literal text.
    struct EntityRead {
        static constexpr int MaxLength = 10;  // "&#12345;" or "&abcdef" and one more
        unsigned char Chars[MaxLength];
        int32_t Positions[MaxLength];
        int Length = 0;
        void Add(unsigned char ch, int32_t position) {
            Chars[Length] = ch;
            Positions[Length] = position;
            ++Length;
        }
    };

    // Character layer, the parts off the common path.
    unsigned char ReadSourceCharAtEnd();
    unsigned char PeekSourceCharAtEnd();
    // Reads the document's next piece from the text source; false at the end.
    bool NextPiece();
    unsigned char FoldControlChar(unsigned char ch);
    void SkipConstructs();
    void SkipComment();
    void SkipDeclaration();
    void ReadInclude();
    void EnterInclude(const char* buffer, int size);
    void LeaveInclude();

    // Symbol layer.
    bool ReadTag();
    void ReadEntity(EntityRead& result);
    bool ReadText();
    void TakePlainRun();
    // Consumes the raw bytes after the current character while ordinary(byte)
    // holds, as ReadChar would one by one; ordinary must refuse every byte
    // that ReadChar changes or that may open a construct (below " ", "<").
    // Answers the bytes taken; the caller then reads the next character.
    template <typename Ordinary>
    std::string_view TakeOrdinary(Ordinary ordinary);
    bool ReadAttribute(AttributeRead& attribute);
    bool ReadAttributeName(AttributeRead& attribute);
    bool ReadQuotedValue(AttributeRead& attribute);
    bool ReadNumber(AttributeRead& attribute);
    void ReadUnquotedValue(AttributeRead& attribute);

    // The current source: the document, or an include text while one is read.
    const unsigned char* read_ = nullptr;
    const unsigned char* end_ = nullptr;
    int32_t positionStep_ = 1;  // 0 while reading an include text
    // The document's place while an include text is read.
    const unsigned char* documentRead_ = nullptr;
    const unsigned char* documentEnd_ = nullptr;
    LineEndFold fold_ = LineEndFold::None;
    // The document's text source while it has more, and its current piece.
    TTextSource source_;
    std::unique_ptr<char[]> piece_;
    // Inside a comment, declaration or include directive: the end of the data
    // is an error and "<!" opens nothing further.
    bool inConstruct_ = false;
    AttributeRead tagAttribute_;
    // Attribute objects of earlier tags, kept for reuse by the next ones.
    std::vector<std::unique_ptr<TAttribute>> spareAttributes_;
};

inline unsigned char HtmlReader::ReadSourceChar() {
    if (read_ < end_) [[likely]] {
        SourcePosition += positionStep_;
        return *read_++;
    }
    return ReadSourceCharAtEnd();
}

inline unsigned char HtmlReader::PeekSourceChar() {
    if (read_ < end_) [[likely]]
        return *read_;
    return PeekSourceCharAtEnd();
}

inline void HtmlReader::ReadChar() {
    unsigned char ch = ReadSourceChar();
    if (ch <= EofChar) [[unlikely]]
        ch = FoldControlChar(ch);
    else
        fold_ = LineEndFold::None;
    CurrentChar = ch;
    CurrentCharUpper = (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch;
}

inline void HtmlReader::ReadCharSkipComments() {
    ReadChar();
    // Only "<!" opens a construct; most "<" open tags and need no call.
    if (CurrentChar == '<' && PeekSourceChar() == '!') [[unlikely]]
        SkipConstructs();
}

inline void HtmlReader::SkipBlanks() {
    // Tabs are blanks already.
    while (CurrentChar == ' ' || CurrentChar == '\r') ReadCharSkipComments();
}

template <typename Ordinary>
std::string_view HtmlReader::TakeOrdinary(Ordinary ordinary) {
    const unsigned char* const begin = read_;
    const unsigned char* p = begin;
    while (p < end_ && ordinary(*p)) ++p;
    const auto count = static_cast<int32_t>(p - begin);
    SourcePosition += count * positionStep_;
    read_ = p;
    return {reinterpret_cast<const char*>(begin), static_cast<size_t>(count)};
}
