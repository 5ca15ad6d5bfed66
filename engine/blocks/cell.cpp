// The cell: a vertical stack of blocks with its indent manager, laid out,
// painted and asked block by block.

#include "engine/blocks/cell.h"

#include <algorithm>

#include "engine/blocks/section_base.h"
#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/support/pixel_limits.h"
#include "engine/support/process_error.h"
#include "engine/text/text_section.h"

TCell::TCell(TSectionList* owner) : Owner(owner), Indents(std::make_unique<IndentManager>()) {}

TCell::TCell(TSectionList* owner, const TCell& source)
    : Owner(owner), FontSize(source.FontSize), Indents(std::make_unique<IndentManager>()) {
    for (int i = 0; i < source.Count(); ++i) AddSection(source.Section(i)->CreateClone(owner));
}

TCell::~TCell() {
    // The manager goes first, then the blocks (the list's own destructor).
    Indents.reset();
}

void TCell::AddSection(std::unique_ptr<TSectionBase> section) {
    if (!section) return;
    TSectionBase* block = section.get();
    Add(std::move(section));
    if (auto* text = dynamic_cast<TSection*>(block)) text->FinishText();
    block->SetOwner(Owner);
}

TSectionBase* TCell::Section(int index) const {
    return static_cast<TSectionBase*>(Items(index));
}

std::unique_ptr<TSectionBase> TCell::TakeSection(int index) {
    return std::unique_ptr<TSectionBase>(static_cast<TSectionBase*>(Take(index).release()));
}

void TCell::RefreshFonts() {
    for (int i = 0; i < Count(); ++i) Section(i)->RefreshFonts();
}

int TCell::Layout(TCanvas* canvas, int y, int width, int& maxWidth, int& cursor) {
    // The indents start empty, across the full width.
    Indents->Clear();
    Indents->Reset(0, width);
    Indents->Width = width;
    // The cell's top and its first cursor index.
    TopY = y;
    FirstCursor = cursor;
    int h = 0;
    maxWidth = 0;
    // The blocks, each below the one before.
    int i = 0;
    while (i < Count()) {
        TSectionBase* block = Section(i);
        const int cursorBefore = cursor;
        int w = 0;
        try {
            const int at = AddPixels(y, h);
            int height = block->Layout(canvas, at, *Indents, w, cursor);
            // Past the page's greatest depth a block takes no more room, so
            // that every sum of block heights stays in range.
            if (height > MaxPageExtent - at) {
                height = std::max(0, MaxPageExtent - at);
                block->SectionHeight = height;
            }
            h = AddPixels(h, height);
        } catch (const EProcessError& e) {
            // Only this block is lost; the next one takes its place at the
            // same Y. The document shows the message after the layout, so no
            // message loop runs while blocks are half laid out.
            cursor = cursorBefore;
            std::unique_ptr<TSectionBase> failed = TakeSection(i);
            if (Owner) Owner->DropFailedBlock(std::move(failed), e.Message);
            continue;
        }
        maxWidth = std::max(maxWidth, w);
        ++i;
    }
    // The cursor indices the cell holds.
    CursorCount = cursor - FirstCursor;
    // A float may reach below the last block.
    return std::max(h, Indents->LowestFloatBottom() - TopY);
}

void TCell::GetWidthRange(TCanvas* canvas, int& min, int& max) {
    min = 0;
    max = 0;
    for (int i = 0; i < Count(); ++i) {
        int bmin = 0;
        int bmax = 0;
        Section(i)->GetWidthRange(canvas, bmin, bmax);
        min = std::max(min, bmin);
        max = std::max(max, bmax);
    }
}

int TCell::Draw(TCanvas* canvas, const TRect& clipRect, int clipWidth, int x, int y) {
    // The bands of the last layout stay; only the edges move to X.
    Indents->Reset(x, x + Indents->Width);
    Indents->ClipWidth = clipWidth;
    for (int i = 0; i < Count(); ++i) y = Section(i)->Draw(canvas, clipRect, *Indents, x, y);
    return y;
}

TSectionBase* TCell::SectionAtY(int y, int& top, int& index) const {
    int t = 0;
    for (int i = 0; i < Count(); ++i) {
        TSectionBase* block = Section(i);
        // A block of height 0 ends where it starts and is never found.
        if (y < AddPixels(t, block->SectionHeight)) {
            top = t;
            index = i;
            return block;
        }
        t = AddPixels(t, block->SectionHeight);
    }
    return nullptr;
}

bool TCell::FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                       TFormControlObj*& formControl) {
    urlTarget.reset();
    formControl = nullptr;
    int t = 0;
    for (int i = 0; i < Count(); ++i) {
        TSectionBase* block = Section(i);
        // Painting may reach below the block (floats): the band is the drawn
        // one, while the next block still starts below the block's height.
        if (t <= y && y < AddPixels(t, block->DrawHeight) &&
            block->FindLinkAt(canvas, x, y - t, urlTarget, formControl))
            return true;
        t = AddPixels(t, block->SectionHeight);
    }
    return false;
}

bool TCell::FindObjectAt(int x, int y, TObject*& obj, int& ix, int& iy) {
    obj = nullptr;
    int t = 0;
    for (int i = 0; i < Count(); ++i) {
        TSectionBase* block = Section(i);
        if (t <= y && y < AddPixels(t, block->DrawHeight) &&
            block->FindObjectAt(x, y - t, obj, ix, iy))
            return true;
        t = AddPixels(t, block->SectionHeight);
    }
    return false;
}

int TCell::FindCursorAt(TCanvas* canvas, int x, int y, int& xr, int& yr, int& caretHeight,
                        TCell*& cell, bool& inText) {
    int top = 0;
    int index = 0;
    TSectionBase* block = SectionAtY(y, top, index);
    if (!block) return -1;
    const int result = block->FindCursorAt(canvas, x, y - top, xr, yr, caretHeight, cell, inText);
    yr += top;
    if (result >= 0 && !cell) cell = this;
    return result;
}

int TCell::FindText(int from, const std::string& toFind, bool matchCase) {
    for (int i = 0; i < Count(); ++i) {
        const int result = Section(i)->FindText(from, toFind, matchCase);
        if (result >= 0) return result;
    }
    return -1;
}

int TCell::CursorToSourcePos(int cursor) {
    for (int i = 0; i < Count(); ++i) {
        const int result = Section(i)->CursorToSourcePos(cursor);
        if (result >= 0) return result;
    }
    return -1;
}

int TCell::SourcePosToCursor(int sourcePos, bool prev) {
    // Backwards the last block that knows the position answers first.
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        const int i = prev ? n - 1 - k : k;
        const int result = Section(i)->SourcePosToCursor(sourcePos, prev);
        if (result >= 0) return result;
    }
    return -1;
}

bool TCell::CursorToPoint(TCanvas* canvas, int cursor, int& x, int& y) {
    for (int i = 0; i < Count(); ++i)
        if (Section(i)->CursorToPoint(canvas, cursor, x, y)) return true;
    return false;
}

bool TCell::CharAtCursor(int cursor, char& ch, TObject*& obj) {
    if (cursor < FirstCursor || cursor > FirstCursor + CursorCount) return false;
    for (int i = 0; i < Count(); ++i)
        if (Section(i)->CharAtCursor(cursor, ch, obj)) return true;
    return false;
}

void TCell::CopyToClipBuffer() {
    if (!Owner) return;
    const int sb = Owner->SelBegin;
    const int se = Owner->SelEnd;
    if (sb >= se) return;
    for (int i = 0; i < Count(); ++i) {
        TSectionBase* block = Section(i);
        if (sb < block->FirstCursor + block->CursorCount) {
            if (block->FirstCursor >= se) break;
            block->CopyToClipBuffer();
        }
    }
}
