#pragma once

#include <memory>
#include <string>

#include "platform/graphics/region.h"
#include "platform/runtime/object.h"

class TCanvas;
class TCell;
class TFormControlObj;
class TSectionList;
class TUrlTarget;
class IndentManager;

// One block of a document's vertical list. It records where it sits (Y, height,
// the cursor positions it covers) and answers the operations through which its
// cell lays blocks out, paints them, hit-tests, searches and copies them. The
// behaviour here is that of a block without text; text blocks and tables
// override it.
class TSectionBase : public TObject {
  public:
    explicit TSectionBase(TSectionList* owner) : Owner(owner) {}
    // The copy for printing and preview: only the height; the owner is left
    // unset until the copy joins its cell.
    TSectionBase(TSectionList* owner, const TSectionBase& source);

    // A copy of this block (its own class) for the print copy owner.
    virtual std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const;
    // Appends the block's selected text to the document's selection sink.
    virtual void CopyToClipBuffer() {}
    // Lays the block out with its top at document Y; answers its height.
    virtual int Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor);
    // Paints the block; answers the Y below it.
    virtual int Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y);
    // The link or image-input control under a point (Y relative to the
    // block's top). A found link is a new object the caller owns.
    virtual bool FindLinkAt(TCanvas* /*canvas*/, int /*x*/, int /*y*/,
                            std::unique_ptr<TUrlTarget>& /*urlTarget*/,
                            TFormControlObj*& /*formControl*/) {
        return false;
    }
    // The image under a point and the point inside it.
    virtual bool FindObjectAt(int /*x*/, int /*y*/, TObject*& /*obj*/, int& /*ix*/, int& /*iy*/) {
        return false;
    }
    // The cursor index nearest a point, with the caret's place and height.
    virtual int FindCursorAt(TCanvas* /*canvas*/, int /*x*/, int /*y*/, int& /*xr*/, int& /*yr*/,
                             int& /*caretHeight*/, TCell*& /*cell*/, bool& /*inText*/) {
        return -1;
    }
    // The cursor index of the first match at or after From.
    virtual int FindText(int /*from*/, const std::string& /*toFind*/, bool /*matchCase*/) {
        return -1;
    }
    // The source position a cursor index came from; -1 when the block has none.
    virtual int CursorToSourcePos(int /*cursor*/) { return -1; }
    // The cursor index for a source position, -1 outside the block; prev leans backwards
    // where markup made no characters.
    virtual int SourcePosToCursor(int /*sourcePos*/, bool /*prev*/) { return -1; }
    // Cell-relative X and document Y of a cursor index.
    virtual bool CursorToPoint(TCanvas* /*canvas*/, int /*cursor*/, int& /*x*/, int& /*y*/) {
        return false;
    }
    // The character at a cursor index and the block holding it.
    virtual bool CharAtCursor(int /*cursor*/, char& /*ch*/, TObject*& /*obj*/) { return false; }
    // The document's font settings changed.
    virtual void RefreshFonts() { ApplyDocumentSettings(); }
    // Recomputes what depends on the document's settings (heights).
    virtual void ApplyDocumentSettings() {}
    // The narrowest and the widest useful width.
    virtual void GetWidthRange(TCanvas* canvas, int& min, int& max);

    // Joins a document: the block recomputes what depends on its settings.
    void SetOwner(TSectionList* owner);

    // The document root the block belongs to (not owned).
    TSectionList* Owner = nullptr;
    // The space the block takes in the flow.
    int SectionHeight = 0;
    // How far painting may reach, at least SectionHeight (floats hang lower).
    int DrawHeight = 0;
    // Document Y of the block's top at the last Draw or Layout.
    int YPosition = 0;
    // Document-wide cursor index of the first character, from the last Layout.
    int FirstCursor = 0;
    // Cursor positions of the block (characters of a text block; 0 otherwise).
    int CursorCount = 0;
};
