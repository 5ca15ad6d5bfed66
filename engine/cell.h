#pragma once

#include <memory>

#include "engine/free_list.h"
#include "engine/indent_manager_floats.h"
#include "platform/color.h"

class TSectionBase;
class TSectionList;

// A vertical list of blocks with its own indent manager: the content of the
// document root and of every table cell. The cell owns its blocks.
//
// This holds what the blocks call; the cell's layout, painting and queries
// over its blocks are completed with the cell work.
class TCell : public TFreeList {
public:
    explicit TCell(TSectionList* owner);
    ~TCell() override;

    // Takes the block, lets a text block finish its text and lets the block
    // join the document (SetOwner). A null block is ignored.
    void AddSection(std::unique_ptr<TSectionBase> section);
    TSectionBase* Section(int index) const;

    // Every block refreshes its fonts after a change of the document's settings.
    void RefreshFonts();

    // The document root; for the root itself, the root.
    TSectionList* Owner;
    // The document's default font size in points; meaningful in the root only.
    int FontSize = 0;
    int TopY = 0;
    int FirstCursor = 0;
    int CursorCount = 0;
    std::unique_ptr<IndentManager> Indents;
    bool HasBackground = false;
    TColor BackgroundColor = 0;
};
