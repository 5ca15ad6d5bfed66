// The document builder's readers of client-side image maps (MAP with its
// AREA tags) and of SCRIPT text, which goes whole to the host's handler.

#include <cstring>

#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/objects/image_map.h"
#include "engine/parse/attributes.h"
#include "platform/runtime/sysutils.h"

void TDocumentBuilder::ParseMap() {
    ReadMap(TSymbolSet());
    // The symbol that ended the map is read past.
    r_.NextSymbol();
}

void TDocumentBuilder::ReadMap(const TSymbolSet& ends) {
    // Names are looked up in upper case.
    auto map = std::make_unique<TMapItem>();
    TAttribute* name = nullptr;
    if (r_.TagAttributes.Find(AttrName, name)) map->MapName = UpperCase(name->Text);
    // A MAP without its end tag is given up after three foreign symbols, or
    // at once at one of the caller's own ends.
    r_.NextSymbol();
    int foreign = 0;
    while (r_.CurrentSymbol != TagMapEnd && r_.CurrentSymbol != SymEof && foreign < 3 &&
           !ends.Has(r_.CurrentSymbol)) {
        if (r_.CurrentSymbol == TagArea)
            map->AddArea(r_.TagAttributes);
        else if (r_.CurrentSymbol != SymText)
            ++foreign;
        r_.NextSymbol();
    }
    // Only a complete map joins the document; otherwise it goes with the
    // unique pointer, also when reading raised.
    if (r_.CurrentSymbol == TagMapEnd) document_->Maps.Add(std::move(map));
}

namespace {

// The script's text as it grows: 32500 bytes at first, 10000 more whenever
// the next piece would reach the end.
class ScriptText {
  public:
    void Append(const char* piece, size_t n) {
        while (length_ + n >= capacity_) {
            auto bigger = std::make_unique<char[]>(capacity_ + 10000);
            std::memcpy(bigger.get(), text_.get(), length_);
            text_ = std::move(bigger);
            capacity_ += 10000;
        }
        std::memcpy(text_.get() + length_, piece, n);
        length_ += n;
    }
    // Ends the text with one NUL and hands it over.
    std::unique_ptr<char[]> Release() {
        const char nul = 0;
        Append(&nul, 1);
        return std::move(text_);
    }

  private:
    size_t capacity_ = 32500;
    size_t length_ = 0;
    std::unique_ptr<char[]> text_ = std::make_unique<char[]>(32500);
};

}  // namespace

void TDocumentBuilder::ParseScript(const TScriptEvent& handler) {
    if (!handler) {
        SkipScript();
        return;
    }
    // Comment markers inside the script stay part of its text; the mode is
    // off again however the reading ends.
    struct ScriptModeScope {
        HtmlReader& r;
        explicit ScriptModeScope(HtmlReader& reader) : r(reader) { r.ScriptMode = true; }
        ~ScriptModeScope() { r.ScriptMode = false; }
    } scope(r_);
    std::string language;
    TAttribute* a = nullptr;
    if (r_.TagAttributes.Find(AttrLanguage, a)) language = a->Text;

    ScriptText text;
    std::string piece;
    for (;;) {
        r_.ParserToken.Clear();
        const unsigned char ch = r_.CurrentChar;
        if (ch == EofChar) {
            r_.CurrentSymbol = SymEof;
            break;
        }
        if (ch == '\r') {
            // A line end, whichever way the source wrote it.
            text.Append("\r\n", 2);
            r_.ReadCharSkipComments();
            continue;
        }
        piece.clear();
        if (ch == '<') {
            // "<" with up to seven letters or "/" and a ">": only "</script>" ends.
            piece += '<';
            r_.ReadCharSkipComments();
            while (piece.size() < 8 && (r_.CurrentChar == '/' || (r_.CurrentCharUpper >= 'A' &&
                                                                  r_.CurrentCharUpper <= 'Z'))) {
                piece += static_cast<char>(r_.CurrentChar);
                r_.ReadCharSkipComments();
            }
            if (r_.CurrentChar == '>') {
                piece += '>';
                r_.ReadCharSkipComments();
            }
            if (UpperCase(piece) == "</SCRIPT>") {
                r_.CurrentSymbol = TagScriptEnd;
                break;
            }
        } else {
            // Text up to 100 characters, before a line end, the end or "<".
            while (piece.size() < 100 && r_.CurrentChar != EofChar && r_.CurrentChar != '\r' &&
                   r_.CurrentChar != '<') {
                piece += static_cast<char>(r_.CurrentChar);
                r_.ReadCharSkipComments();
            }
        }
        text.Append(piece.data(), piece.size());
    }
    // The handler owns the text from here on; if it raises, the text goes
    // with its argument, so it is freed once either way.
    handler(callingControl_, language, text.Release());
}
