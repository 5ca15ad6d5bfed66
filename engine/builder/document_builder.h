#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/url_target.h"
#include "engine/parse/html_symbols.h"
#include "engine/parse/tokenizer.h"
#include "engine/text/font_runs.h"
#include "engine/text/text_section.h"

class TCell;
class TSectionList;
class TStrings;
class TListBoxFormControlObj;
class TTextAreaFormControlObj;

// The host's sound handler (BGSOUND): the file, how often to play it, and
// whether to stop what is playing.
using TSoundType =
    std::function<void(TObject* sender, const std::string& src, int loop, bool terminate)>;
// The host's meta handler (META): HTTP-EQUIV, NAME and CONTENT.
using TMetaType = std::function<void(TObject* sender, const std::string& httpEq,
                                     const std::string& name, const std::string& content)>;

// The symbols the inline dispatcher reads (ParseInline), without TABLE.
bool IsInlineSymbol(THtmlSymbol sy);

// The host's script handler: the script's LANGUAGE and its text, NUL-ended;
// the handler takes over the text.
using TScriptEvent = std::function<void(TObject* sender, const std::string& language,
                                        std::unique_ptr<char[]> script)>;

// A set of symbols that ends a body loop: small, so a plain list is enough.
class TSymbolSet {
  public:
    TSymbolSet() = default;
    TSymbolSet(std::initializer_list<THtmlSymbol> symbols) {
        for (THtmlSymbol s : symbols) Add(s);
    }
    void Add(THtmlSymbol s) { bits_[s >> 6] |= uint64_t{1} << (s & 63); }
    bool Has(THtmlSymbol s) const { return (bits_[s >> 6] >> (s & 63)) & 1; }
    TSymbolSet Plus(std::initializer_list<THtmlSymbol> symbols) const {
        TSymbolSet result = *this;
        for (THtmlSymbol s : symbols) result.Add(s);
        return result;
    }

  private:
    uint64_t bits_[4] = {0, 0, 0, 0};
};

// What the last parse found in the document head. Emptied at the start of
// every document parse, frameset parse and frameset test.
struct TParseResults {
    std::string Title;
    std::string Base;
    std::string BaseTarget;
    void Clear() { *this = TParseResults(); }
};

// The document builder: reads the reader's symbols and fills a document
// model with blocks. One object holds every bit of the state of one parse;
// Begin sets it up for a document and End releases what is left open, so a
// parse that ends by an exception leaves nothing behind for the next.
//
// The builder's reader functions follow the structure of the HTML they read:
// the body loop, the inline dispatcher, lists (one recursion per level),
// CENTER/DIV blocks and preformatted text. Nesting is bounded (MaxNesting):
// a list or block nested deeper is read as the content of the one around it.
class TDocumentBuilder {
  public:
    // How deep lists, block quotes, CENTER and DIV nest before further
    // levels are read flat. Far beyond real pages, far below the stack.
    static constexpr int MaxNesting = 60;
    // The font stack: the base font and 24 above it.
    static constexpr int MaxFontDepth = 25;

    TDocumentBuilder(HtmlReader& reader, TParseResults& results) : r_(reader), results_(results) {}
    ~TDocumentBuilder();
    TDocumentBuilder(const TDocumentBuilder&) = delete;
    TDocumentBuilder& operator=(const TDocumentBuilder&) = delete;

    // Sets the builder up for a document: the base font from the document's
    // defaults, the initial text block, the parse results emptied.
    void Begin(TSectionList* document, TStrings* anchorList, TObject* callingControl);
    // Sets the builder up for a frameset parse or test: no document, no
    // fonts; only the head elements are read.
    void BeginHead(TObject* callingControl);
    // Closes the open text block into its cell and frees the font stack and
    // the link; safe to call after an exception and more than once.
    void End();

    // The handlers of the head elements; each may be unassigned.
    TSoundType SoundHandler;
    TMetaType MetaHandler;
    // Whether META content-type changes the charset of later fonts: only in
    // a document read for a viewer.
    bool MetaSetsCharset = true;

    // Readers, each leaving the first symbol after its construct current.
    void ParseBody(int level, const TSymbolSet& terminators);
    void ParseInline(int level);
    void ParseList(int level, THtmlSymbol listSym, const TSymbolSet& terminators);
    void ParsePre(int level);
    // The whole text as preformatted lines; no tags, no references.
    void ParsePlainText();

    // Head elements, also read by the frameset reader.
    void ParseTitle();
    void ParseBase();
    void ParseMeta(TObject* sender);
    void ParseBgSound();
    // Reads past a script's text (SCRIPT current): returns with TagScriptEnd
    // or SymEof current and the character after "</script>" current.
    void SkipScript();

    // Constructs that own their content (builder_tables.cpp,
    // builder_maps_scripts.cpp). TABLE current: returns with the symbol after
    // the table current. MAP current: the map joins the document when it is
    // complete. SCRIPT current: as SkipScript, the text going whole to the
    // handler (read past without one).
    void ParseTable(int level);
    void ParseMap();
    // MAP current: reads the map and leaves the symbol that ended it current
    // (TagMapEnd, SymEof, the third foreign symbol or one of ends), with the
    // character after that symbol current.
    void ReadMap(const TSymbolSet& ends);
    void ParseScript(const TScriptEvent& handler);
    // The options of a SELECT (the tag read, its control made) and the raw
    // lines of a TEXTAREA; each ends with the control's Reset (builder_forms.cpp).
    void ParseSelect(TListBoxFormControlObj& control);
    void ReadTextAreaContent(TTextAreaFormControlObj& control);
    // SELECT or TEXTAREA in the open block (a new one when none is open),
    // its content read; the end tag stays current.
    void AddFormContent(THtmlSymbol sy, int level);

    // The font stack.
    bool PushFont();
    void PopFont();
    TMyFont& TopFont() const { return *fonts_.back(); }
    int FontStackDepth() const { return static_cast<int>(fonts_.size()); }

  private:
    // Text blocks.
    void OpenBlockIfNone(int level);
    void OpenBlock(int level, int justify);
    void CloseBlock();
    void AppendToCell(std::unique_ptr<class TSectionBase> block);
    const TUrlTarget* Link() const { return &urlTarget_; }

    // The body loop's constructs.
    void ParseBodyTag();
    void ParseCenterOrDiv(int level, const TSymbolSet& terminators);
    bool OpenBlockReferenced() const;

    // The inline dispatcher's constructs.
    void ParseParagraph(int level);
    void ParseBreak(int level);
    void ParseCharacterStyle(THtmlSymbol sy, int level);
    // One handler per group of tags the dispatcher hands on.
    void ParseHeading(THtmlSymbol sy, int level);
    void ParseFontChange(THtmlSymbol sy);
    void ParseAddress(THtmlSymbol sy, int level);
    void ParseTextObject(THtmlSymbol sy, int level);
    void ParseFormTag(THtmlSymbol sy);
    void ParseBreakControl(THtmlSymbol sy);
    // Changes CurrentStyle or CurrentScript for a style tag; false for other tags.
    bool ApplyCharacterStyle(THtmlSymbol sy);
    void ParseAnchor(int level);
    void AddAnchorName(const std::string& name);
    // The names held back for a sorted anchor list join it, in one sort.
    void FlushAnchorNames();
    void StartLink(const TAttribute& href);
    void EndLink();
    void StartFontRunIfOpen();
    int AlignFromAttributes() const;
    std::unique_ptr<TMyFont> SetHeadingFont(int level, const TMyFont& font) const;
    bool ParseFont(THtmlSymbol sy, bool inPre);
    bool ParseBigSmall(THtmlSymbol sy, bool inPre);
    void SetFixedPitchTop();
    // A construct the later readers take over (tables, maps,
    // scripts): until they exist, it is read past like an unknown tag.
    void SkipUnreadConstruct();

    // The table reader's handlers (builder_tables.cpp).
    struct TableRead;
    void ParseTableCell(TableRead& t);
    void ParseTableRow(TableRead& t);
    void ParseTableCaption(TableRead& t);
    void CloseTableCell(TableRead& t);
    void PopTableFonts(const TableRead& t);

    // Preformatted text.
    void StartPreLine(int level, TokenObj& piece);
    void FlushPre(TokenObj& piece);
    // One tag inside PRE; answers false at the end of the PRE content.
    bool ParsePreTag(int level, TokenObj& piece);

    HtmlReader& r_;
    TParseResults& results_;

    TSectionList* document_ = nullptr;
    TCell* cell_ = nullptr;
    std::unique_ptr<TSection> section_;
    TStrings* anchorList_ = nullptr;
    // Names for a sorted anchor list, in the order they were met: inserting
    // each into the sorted list moves half of it, for every anchor of a page.
    std::vector<std::pair<std::string, void*>> pendingAnchors_;
    TObject* callingControl_ = nullptr;
    std::vector<std::unique_ptr<TMyFont>> fonts_;
    // Fonts PopFont took off the stack, for PushFont to use again: character
    // styles open and close all through a document.
    std::vector<std::unique_ptr<TMyFont>> spareFonts_;
    TUrlTarget urlTarget_;
    bool linkOpen_ = false;
    // Whether the open link's PushFont succeeded: its end pops only then.
    bool linkFontPushed_ = false;
    // Whether each open ADDRESS pushed a font; its end pops only then.
    std::vector<bool> addressFonts_;
    int justification_ = 1;
    int baseFontSize_ = 3;
    // Lists, block quotes, CENTER and DIV being read now.
    int nesting_ = 0;
    // Inside PRE: the depth of the PRE font, 0 elsewhere. A link's end
    // inside PRE never pops the PRE font: a link opened before the PRE has
    // its font popped after it; a link opened inside ends with the PRE.
    int preFontDepth_ = 0;
    bool deferredLinkPop_ = false;
    bool linkStartedInPre_ = false;
};
