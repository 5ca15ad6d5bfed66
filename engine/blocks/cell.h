#pragma once

#include <memory>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/parse/free_list.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/color.h"

class TCanvas;
class TCell;
class TFormControlObj;
class TSectionBase;
class TSectionList;
class TUrlTarget;

// A block that holds cells of its own (a table). Walks over a document that
// must reach every nested block (the layout dump, the removal of a failed
// block) go through this.
class CellContainer {
  public:
    virtual ~CellContainer() = default;
    virtual int CellCount() const = 0;
    virtual TCell* CellAt(int index) const = 0;
};

// A vertical list of blocks with its own indent manager: the content of the
// document root and of every table cell. The cell owns its blocks and stacks
// them from its top, each below the one before; painting and every query are
// forwarded to the blocks with Y translated into the block's coordinates.
class TCell : public TFreeList {
  public:
    explicit TCell(TSectionList* owner);
    // The copy for printing and preview: every block copied with its own
    // class for the new document.
    TCell(TSectionList* owner, const TCell& source);
    ~TCell() override;

    // Takes the block, lets a text block finish its text and lets the block
    // join the document (SetOwner). A null block is ignored.
    void AddSection(std::unique_ptr<TSectionBase> section);
    TSectionBase* Section(int index) const;
    // Removes the block from the cell without freeing it.
    [[nodiscard]] std::unique_ptr<TSectionBase> TakeSection(int index);

    // Every block refreshes its fonts after a change of the document's settings.
    void RefreshFonts();

    // Lays the blocks out from document Y at the width; answers the height,
    // which includes floats reaching below the last block. A block that
    // raises EProcessError is dropped and its message handed to the document.
    virtual int Layout(TCanvas* canvas, int y, int width, int& maxWidth, int& cursor);
    virtual void GetWidthRange(TCanvas* canvas, int& min, int& max);
    // Paints the blocks from Y with the cell's left edge at X; answers the Y
    // below the last block.
    virtual int Draw(TCanvas* canvas, const TRect& clipRect, int clipWidth, int x, int y);
    // Y is relative to the cell's top. A found link is a new object the caller owns.
    virtual bool FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                            TFormControlObj*& formControl);

    // The block in whose band Y (relative to the cell) lies, with its top and
    // index; nil below the blocks. A block of height 0 is never found.
    TSectionBase* SectionAtY(int y, int& top, int& index) const;
    bool FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy);
    // -1 when Y lies below the blocks; Cell is set to this cell when a block
    // answers and no deeper cell did.
    int FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                     TCell*& cell, bool& inText);
    int FindText(int from, const std::string& toFind, bool matchCase);
    int CursorToSourcePos(int cursor);
    int SourcePosToCursor(int sourcePos, bool prev);
    bool CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y);
    // The end position of the cell counts as inside.
    bool CharAtCursor(int cursor, char& ch, TObject*& obj);
    // The blocks overlapping the document's selection copy their part.
    void CopyToClipBuffer();

    // The document root; for the root itself, the root.
    TSectionList* Owner;
    // The document's default font size in points; meaningful in the root only.
    int FontSize = 0;
    // The Y of the last Layout.
    int TopY = 0;
    // The cursor index at the start of the last Layout and the positions it took.
    int FirstCursor = 0;
    int CursorCount = 0;
    std::unique_ptr<IndentManager> Indents;
    // Table cells with a background colour of their own.
    bool HasBackground = false;
    TColor BackgroundColor = 0;
};
