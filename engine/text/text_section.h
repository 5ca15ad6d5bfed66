#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/indent_manager.h"
#include "engine/blocks/section_base.h"
#include "engine/objects/floating_objects.h"
#include "engine/objects/form_controls.h"
#include "engine/parse/html_symbols.h"
#include "engine/text/font_runs.h"
#include "platform/graphics/gdi.h"

class TAttributeList;
class TokenObj;
class TUrlTarget;

// The codes that stand in a block's text for something other than a letter.
namespace TextCodes {
constexpr char FormControlChar = 2;
constexpr char ObjectChar = 4;
// A blank read inside NOBR; only inside tokens, never stored.
constexpr char NoBreakChar = 5;
// The same objects inside NOBR, where they are no line-break opportunity.
constexpr char NoBreakFormControlChar = 6;
constexpr char NoBreakObjectChar = 7;
// The stored form of a blank inside NOBR.
constexpr char NoBreakSpace = static_cast<char>(160);
}  // namespace TextCodes

// One entry of a block's source index: from character TextPos on, character
// TextPos + k came from source position SourcePos + k, up to the next entry.
// Most blocks come from one stretch of source and have the one entry at 0.
struct IndexObj {
    int TextPos = 0;
    int SourcePos = 0;
};

// One line of a text block, as the last layout left it. The lines' heights,
// SpaceBefore + LineHt + SpaceAfter each, add up to the block's SectionHeight.
struct LineRec {
    // The line's first character (an index into the block's Buff).
    int Start = 0;
    // Extra height above the text: images and controls taller than the text.
    int SpaceBefore = 0;
    // Extra height below the text: images aligned to the top or the middle.
    int SpaceAfter = 0;
    // The largest FontHeight of the runs on the line; 0 for a line of objects.
    int LineHt = 0;
    // How far the line's content may reach when painted: more than the line
    // when floats start on it.
    int LineImgHt = 0;
    // Characters of the line; 0 for the spacer line of a CLEAR.
    int Ln = 0;
    // The largest Descent of the runs on the line.
    int Descent = 0;
    // X of the first character relative to the cell's left edge, aligned.
    int LineIndent = 0;
    // Canvas X of the line's start and canvas Y of its text's top at the last
    // painting; the hit tests answer for what is on the screen.
    int DrawX = 0;
    int DrawY = 0;
};

// The lines of a block's last layout. Most blocks of a long document have one
// line, and it lives here; the block keeps the others in its extras, beside
// its later runs, so that the list spends no pointer of its own.
class TLineList {
  public:
    int Count() const { return count_; }

  private:
    friend class TSection;
    int count_ = 0;
    LineRec first_{};
};

// The text of a list marker: a letter, a Roman numeral (up to 20) or the
// number, by the item's numbering type; without the period.
std::string ListMarkerText(char numType, int number);

// The text block: one paragraph, heading, list item, cell paragraph or line of
// preformatted text. Its characters share one buffer with the source position
// of each; font runs, images, panels and form controls stand at positions in
// it. This is how a block is filled; line layout, painting and the queries are
// separate jobs.
class TSection : public TSectionBase {
  public:
    // font is the builder's current font (copied); urlTarget its open link or nil.
    TSection(TSectionList* document, int level, const TMyFont& font, const TUrlTarget* urlTarget,
             int justify);
    // The copy for printing and preview; it has no source index.
    TSection(TSectionList* owner, const TSection& source);
    ~TSection() override;

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    void RefreshFonts() override;

    // Line breaking at the width the cell's indents leave, around floats.
    int Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor) override;
    int Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) override;
    void GetWidthRange(TCanvas* canvas, int& min, int& max) override;

    // The queries of the viewer: hit tests (Y relative to the block's top,
    // against the positions of the last painting), search, the mapping of
    // cursor indexes to points and source positions, and the copy.
    bool FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                    TFormControlObj*& formControl) override;
    bool FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy) override;
    int FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                     TCell*& cell, bool& inText) override;
    int FindText(int from, const std::string& toFind, bool matchCase) override;
    int CursorToSourcePos(int cursor) override;
    int SourcePosToCursor(int sourcePos, bool prev) override;
    bool CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y) override;
    bool CharAtCursor(int cursor, char& ch, TObject*& obj) override;
    void CopyToClipBuffer() override;
    // A new link with source's URL and target; the caller owns it.
    static std::unique_ptr<TUrlTarget> MakeUrlTarget(const TUrlTarget& source);

    // The kinds derived from the text block answer these. A preformatted line
    // is never broken and paints clipped, without script offsets; a list item
    // tells how its marker is numbered and whether its bullet is left out.
    virtual bool IsPreformatted() const { return false; }
    virtual char ListNumType() const { return '1'; }
    virtual int ListNumber() const { return 0; }
    virtual bool IsPlainItem() const { return false; }

    // The measuring that layout, painting and the hit tests share; start is an
    // index into Buff. Width of count characters with their objects (floats
    // add nothing); stripTrailing leaves trailing blanks out, keeping one
    // character.
    int TextWidth(TCanvas* canvas, int start, int count, bool stripTrailing);
    // How many of max characters from start fit width. Floats met before any
    // other content are registered in indents at y now (their height goes to
    // maxImgHt); later ones are collected in floats for below the line.
    int FitCharsToWidth(TCanvas* canvas, int width, int start, int max, int y,
                        IndentManager& indents, int& maxImgHt, std::vector<TFloatingObj*>& floats);
    // How many of max characters from start lie left of x.
    int CharIndexAtX(TCanvas* canvas, int x, int start, int max);
    const LineRec* Line(int index) const {
        return index == 0 ? &Lines.first_ : &more()->Lines[static_cast<size_t>(index - 1)];
    }
    LineRec* Line(int index) {
        return index == 0 ? &Lines.first_ : &more()->Lines[static_cast<size_t>(index - 1)];
    }

    virtual void AddChar(char ch, int sourcePos);
    // Appends a token with the blank rules of running text. The token itself
    // is left as it is.
    virtual void AddTokenObj(const TokenObj& token);

    // CLEAR of a BR tag.
    void SetClear(const TAttributeList& attributes);
    // An empty block that must keep a line and a height gets one blank.
    void AddPlaceholderIfEmpty(int sourcePos);
    // The builder's current font changed.
    void StartFontRun(const TMyFont& font);
    // An anchor begins (sy AttrHref) or ends (TagAEnd).
    void SetLink(THtmlSymbol sy, const TMyFont& font, const TUrlTarget* urlTarget);
    TImageObj* AddImage(const TAttributeList* attributes, TCell* cell, int sourcePos);
    void AddPanel(const TAttributeList* attributes, TCell* cell, int sourcePos);
    // The control belongs to its form; hidden inputs add no character.
    TFormControlObj* AddFormControl(THtmlSymbol sy, const TAttributeList* attributes, TCell* cell,
                                    int sourcePos);
    // Called when the block joins its cell: terminates the text and makes the
    // stretches recorded while the block was built its source index.
    void FinishText();
    // Entry i of the source index (0 <= i < SourceIndexCount()).
    IndexObj GetIndexObj(int i) const {
        return i == 0 ? IndexObj{0, firstSourcePos_} : more()->Index[static_cast<size_t>(i - 1)];
    }
    void GrowBuffer(int size);

    // The number of characters.
    int Length() const { return CursorCount; }
    const char* Text() const { return Buff; }
    TSectionList* Document() const { return Owner; }
    // While the block is built: the source position of character i.
    bool HasSourcePositions() const { return keepsPositions_ && BuffSize > 0; }
    int SourcePosition(int i) const;

    // The characters; NUL-terminated once FinishText has run.
    // Capacity of Buff.
    int BuffSize = 0;
    // Owned by the block while it is built; the document's text pool holds
    // it once the block has joined its cell.
    char* Buff = nullptr;
    // The font the block started with (list markers are drawn with it):
    // mostly its first run's, which keeps it while that run's font is not
    // changed.
    const TFontHolder& FirstFont() const {
        const More* m = more();
        return m && m->FirstFont ? m->FirstFont : Fonts.Run(0)->TheFont;
    }
    // A run's font changed from before: the first run's first change leaves
    // the font the block started with in the block's extras.
    void RunFontChanged(const TFontObj& run, TFontHolder before);
    // The runs; the later ones are added through AddRun.
    TFontList Fonts;
    // The lines of the last layout; the field after them may use the room
    // their first element leaves.
    [[no_unique_address]] TLineList Lines;

  private:
    // The source position of character 0: the first entry of the source index.
    int firstSourcePos_ = 0;
    // Adds run to the document's link list unless it is there already.
    void ListLink(TFontObj* run);

  public:
    int LeftEdgeAtTop = 0;
    // The block's list nesting; lists nest far less deep than a byte counts.
    int8_t ListLevel = 0;
    // 1 left, 2 centre, 3 right.
    uint8_t Justify = 1;
    // 0 none, 1 numbered item, 2 bulleted item, 3 definition item.
    uint8_t ListType : 2 = 0;
    // Pending CLEAR: 0 none, 1 left, 2 right, 3 all.
    uint8_t ClearAttr : 2 = 0;

    // The block's images and panels, and its form controls, each in text
    // position order; empty lists for a block without them.
    const TImageObjList& Images() const {
        const Objects* o = objects();
        return o ? o->Images : noImages_;
    }
    const TFormControlList& FormControls() const {
        const Objects* o = objects();
        return o ? o->FormControls : noControls_;
    }
    // Built by FinishText; none in a print copy.
    bool HasSourceIndex() const { return indexBuilt_; }
    int SourceIndexCount() const { return indexBuilt_ ? IndexCount() : 0; }
    // How far the block's list level moves it in.
    int Indent() const { return ListLevel * IndentManagerBasic::ListIndent; }
    // Appends run, which starts after the last one; answers it.
    TFontObj* AddRun(std::unique_ptr<TFontObj> run);

  protected:
    // Empties the lines (for a new layout) and appends one; AddLine answers
    // the line kept, valid until the next AddLine.
    void ClearLines();
    LineRec& AddLine(const LineRec& line);
    // Appends n characters with their source positions, growing the buffer
    // to at least 100 beyond what is needed.
    void AppendChars(const char* text, const int* positions, int n);
    bool NoBreakMode() const;
    // Buff becomes buff (size bytes, in the document's pool or owned), with
    // the characters so far.
    void MoveText(char* buff, int size, bool pooled);

  private:
    // The block's images, panels and form controls: fewer blocks have them
    // than have several runs or lines.
    struct Objects {
        Objects() = default;
        // The print copy: copies of the images, the same controls.
        Objects(TSectionList* owner, const Objects& source);
        TImageObjList Images;
        TFormControlList FormControls;
        // How many characters from the start OnlyFloats found to be floats.
        int FloatsPrefix = 0;
    };
    // What few blocks hold beyond a run, a line and a stretch of source: the
    // later runs and lines, the later index entries, the font the block
    // started with once its first run's differs, and the objects. It is the
    // run list's room beyond its first run, so a block of text alone (a long
    // document has one for every line) spends one pointer on all of it.
    struct More : TFontList::Rest {
        More() = default;
        // The print copy: the objects and the first font, no index.
        More(TSectionList* owner, const More& source);
        // The lines after the first.
        std::vector<LineRec> Lines;
        // The source index's entries after the first.
        std::vector<IndexObj> Index;
        // The font the block started with, once the first run's is another;
        // none before.
        TFontHolder FirstFont;
        // Nil for a block without objects.
        std::unique_ptr<Objects> Objs;
    };
    // The block's Fonts only ever get a More as their room beyond the first
    // run (AddRun and MoreToFill see to it).
    More* more() const { return static_cast<More*>(Fonts.Extra()); }
    More& MoreToFill();
    Objects* objects() const {
        const More* m = more();
        return m ? m->Objs.get() : nullptr;
    }
    Objects& ObjectsToFill();
    static const TImageObjList noImages_;
    static const TFormControlList noControls_;
    // The entries of the source index recorded so far.
    int IndexCount() const {
        if (Length() == 0 || !(keepsPositions_ || indexBuilt_)) return 0;
        return more() ? 1 + static_cast<int>(more()->Index.size()) : 1;
    }

    struct LayoutPass;
    struct PaintPass;
    void FinishLine(LayoutPass& pass, int n);
    void AddSpacerLine(LayoutPass& pass, int h);
    int ClearSpace(const IndentManager& indents, int y) const;
    // Whether the first fit characters from p hold the line's first word
    // whole (or the line starts with no word at all).
    bool FirstWordFits(int p, int fit, int last) const;
    void DrawLine(PaintPass& pass, int index);
    void DrawListMarker(PaintPass& pass, const LineRec& line);
    void DrawTextRuns(PaintPass& pass, LineRec& line);
    bool SelectionRun(const PaintPass& pass, int pos, int& count) const;
    // The object standing at text position pos, or nil.
    TFloatingObj* ObjectAt(int pos) const;
    TFormControlObj* ControlAt(int pos) const;
    // Characters from pos to the next run start, object or control.
    int CharsToNextBoundary(int pos) const;
    // Width of a piece of one run, less its overhang.
    int PieceWidth(HDC dc, const TFontObj& run, int pos, int count) const;
    // How many of the count characters of a piece of one run fit in avail:
    // the most whose PieceWidth is at most avail, that width in width.
    int PieceFit(HDC dc, const TFontObj& run, int pos, int count, int avail, int& width) const;

    // The line band holding y (relative to the block's top), with its top and
    // the characters of the lines before it; -1 below the last line.
    int LineAtY(int y, int& top, int& charsBefore) const;
    // The block holds nothing but floating images and panels.
    bool OnlyFloats() const;
    void AddObjectChar(char normal, char noBreak, int sourcePos);

    // The flags share a byte with the small public fields above.
    // Source positions are recorded: a block being built, not a print copy.
    bool keepsPositions_ : 1 = true;
    // Buff lies in the document's text pool.
    bool buffPooled_ : 1 = false;
    // FinishText made the positions the block's source index.
    bool indexBuilt_ : 1 = false;
};
