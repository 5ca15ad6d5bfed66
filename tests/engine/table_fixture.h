#pragma once

// Tables built by hand through the model's operations for the table tests:
// a document root, attribute lists, cells holding blocks whose width range
// and height a test sets, and a text form of a laid-out table's grid.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/cell.h"
#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "engine/tables/table_structure.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/color.h"
#include "platform/windowing/application.h"

struct Attr {
    THtmlSymbol Symbol;
    int Value;
    std::string Text;
};

// Callers use the list as a temporary within one statement, so whatever receives it must not keep
// a pointer to it.
inline std::unique_ptr<TAttributeList> Attributes(const std::vector<Attr>& attrs) {
    auto list = std::make_unique<TAttributeList>();
    for (const Attr& a : attrs) list->Add(std::make_unique<TAttribute>(a.Symbol, a.Value, a.Text));
    return list;
}

// A block with a width range and a height of the test's choosing; it
// records the width it was laid out at and the queries it receives, and
// answers them as told.
class SizedBlock : public TSectionBase {
  public:
    // The document passed here is the owner given to the base class; it does not add the block to
    // any cell.
    SizedBlock(TSectionList* doc, int min, int max, int height, std::string name = "")
        : TSectionBase(doc), Min(min), Max(max), Height(height), Name(std::move(name)) {}

    void GetWidthRange(TCanvas*, int& min, int& max) override {
        min = Min;
        max = Max;
    }
    // Reports its fixed Max and Height whatever width is offered, and notes that width for the
    // test. It advances the cursor by its own count: with Cursors 3 and an incoming cursor of 5,
    // FirstCursor is 5 and the next block starts at 8.
    int Layout(TCanvas*, int y, IndentManager& indents, int& maxWidth, int& cursor) override {
        LaidOutWidth = indents.RightEdgeAt(y) - indents.LeftEdgeAt(y);
        YPosition = y;
        FirstCursor = cursor;
        CursorCount = Cursors;
        cursor += Cursors;
        SectionHeight = DrawHeight = Height;
        maxWidth = Max;
        return Height;
    }
    // Paints nothing. The result is the y just below the block, matching the height given by
    // Layout.
    int Draw(TCanvas*, const TRect&, IndentManager&, int x, int y) override {
        DrawnAt.push_back({x, y});
        return y + Height;
    }
    bool FindLinkAt(TCanvas*, int x, int y, std::unique_ptr<TUrlTarget>& url,
                    TFormControlObj*&) override {
        // The point is recorded before the link is looked at, so a miss still shows that the block
        // was asked.
        Asked.push_back({x, y});
        if (Link.empty()) return false;
        url = std::make_unique<TUrlTarget>();
        url->Url = Link;
        return true;
    }
    int FindCursorAt(TCanvas*, int x, int y, int& xr, int& yr, int& caretHeight, TCell*&,
                     bool& inText) override {
        // The out values are filled even when Answer is -1, so the return value alone tells
        // whether a position was found.
        Asked.push_back({x, y});
        xr = x;
        yr = y;
        caretHeight = 10;
        inText = true;
        return Answer;
    }
    int FindText(int, const std::string&, bool) override { return Log("find"); }
    int CursorToSourcePos(int) override { return Log("source"); }
    // The direction is part of the journal entry, so a test can tell a backward search from a
    // forward one.
    int SourcePosToCursor(int, bool prev) override { return Log(prev ? "prev" : "next"); }
    bool CharAtCursor(int, char& ch, TObject*&) override {
        ch = 'x';
        // The journal call also yields the answer; a negative one becomes false.
        return Log("char") >= 0;
    }
    bool CursorToPoint(TCanvas*, int, int& x, int& y) override {
        x = y = 1;
        return Log("point") >= 0;
    }
    void CopyToClipBuffer() override { Log("copy"); }

    // Writes entries such as "a:find". Blocks that share one journal reveal the order in which
    // they were asked; without a journal the answer is returned all the same.
    int Log(const char* what) {
        if (Journal) Journal->push_back(Name + ":" + what);
        return Answer;
    }

    int Min, Max, Height;
    std::string Name;
    int Cursors = 0;
    // The default of -1 stands for not found.
    int Answer = -1;
    std::string Link;
    // Borrowed from the test, which must keep the vector alive as long as the block is queried.
    std::vector<std::string>* Journal = nullptr;
    // Stays -1 until the block is laid out.
    int LaidOutWidth = -1;
    std::vector<TPoint> DrawnAt;
    std::vector<TPoint> Asked;
};

class TableFixture : public ::testing::Test {
  public:
    void SetUp() override {
        EnsureGuiApplication();
        ResetSysColors();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        // The hook holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed. Answering 1 lets layout carry on without a dialog.
        SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            Messages.push_back(request.Text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        ResetSysColors();
    }

    // A table not yet in the document; spacing and padding 0 unless the
    // attributes say otherwise, so widths are the blocks' own.
    std::unique_ptr<ThtmlTable> NewTable(std::vector<Attr> attrs = {}, int alignment = 1,
                                         bool bare = true) {
        if (bare) {
            // Inserting at the front puts the zeros ahead of the test's own attributes. Asking for
            // padding 3 gives spacing 0, padding 0, padding 3, and the last one is meant to win.
            attrs.insert(attrs.begin(), {AttrCellPadding, 0, "0"});
            attrs.insert(attrs.begin(), {AttrCellSpacing, 0, "0"});
        }
        return std::make_unique<ThtmlTable>(&doc, *Attributes(attrs), alignment, &doc, 0);
    }
    static TCellList* AddRow(ThtmlTable& table, std::vector<Attr> attrs = {}) {
        auto row = std::make_unique<TCellList>();
        row->ApplyRowAttributes(*Attributes(attrs));
        // Taken before the move, because the table owns the row afterwards.
        TCellList* raw = row.get();
        table.AddRow(std::move(row));
        return raw;
    }
    // A cell holding one sized block (none when height < 0: an empty cell).
    TCellObj* AddCell(TCellList& row, int min, int max, int height, std::vector<Attr> attrs = {},
                      int valign = 0, const std::string& name = "") {
        auto cell = std::make_unique<TCellObj>(&doc, valign, Attributes(attrs).get());
        TCellObj* raw = cell.get();
        // A height of 0 still creates a block; a negative one leaves the cell without content.
        if (height >= 0) {
            auto block = std::make_unique<SizedBlock>(&doc, min, max, height, name);
            // An unnamed block gets the current number of entries as its key, counting named ones:
            // after a block "a" the next unnamed one is "1". Reusing a name replaces the earlier
            // pointer here, though both blocks remain in their cells.
            blocks[name.empty() ? std::to_string(blocks.size()) : name] = block.get();
            cell->Cell->AddSection(std::move(block));
        }
        row.AddCell(std::move(cell));
        return raw;
    }
    ThtmlTable* Join(std::unique_ptr<ThtmlTable> table) {
        ThtmlTable* raw = table.get();
        doc.AddSection(std::move(table));
        return raw;
    }
    int LayOut(int width) {
        int maxWidth = 0;
        // Reset so that repeated layouts number from 0. Being a member, it holds the end position
        // for the test to read afterwards.
        cursor = 0;
        return doc.Layout(&canvas, 0, width, maxWidth, cursor);
    }

    // The grid of a laid-out table: one line for the table, one per row
    // with its height, one per entry with its span, width, height and where
    // its content stands ("-" a placeholder).
    static std::string GridDump(const ThtmlTable& t) {
        std::string out = "columns=" + std::to_string(t.ColumnCount) + " widths=";
        for (int k = 0; k < t.ColumnCount; ++k)
            out += (k ? "," : "") + std::to_string(t.ColumnWidths[k]);
        out += " table=" + std::to_string(t.TableWidth) + " box=" + std::to_string(t.BoxWidth) +
               " boxleft=" + std::to_string(t.BoxLeft) + " left=" + std::to_string(t.TableLeft) +
               " grid=" + std::to_string(t.GridHeight) + " h=" + std::to_string(t.SectionHeight) +
               "\n";
        for (int r = 0; r < t.Rows.Count(); ++r) {
            const TCellList& row = *t.Row(r);
            out += "row " + std::to_string(r) + " h=" + std::to_string(row.RowHeight) + ":";
            for (int c = 0; c < row.Count(); ++c) {
                const TCellObj& cell = *row.CellObj(c);
                // A column span of 0 marks a slot covered by a spanning cell. It has no size of
                // its own, so just its row span is printed.
                if (cell.ColSpan == 0) {
                    out += " -" + std::to_string(cell.RowSpan);
                    continue;
                }
                out += " [" + std::to_string(cell.ColSpan) + "x" + std::to_string(cell.RowSpan) +
                       " w=" + std::to_string(cell.CellWidth) +
                       " h=" + std::to_string(cell.CellHeight);
                // An empty cell has no content to place, so its position is left out.
                if (!cell.IsEmpty()) out += " y=" + std::to_string(cell.Cell->TopY);
                out += "]";
            }
            out += "\n";
        }
        return out;
    }
    // The grid's shape only: spans and placeholders.
    static std::string Shape(const ThtmlTable& t) {
        // A 2x2 cell followed by a single one reads "2x2 -2 1x1", and the row beneath it "-0 -0
        // 1x1": the slot beside the cell carries its row span, the covered ones below carry 0.
        std::string out;
        for (int r = 0; r < t.Rows.Count(); ++r) {
            const TCellList& row = *t.Row(r);
            for (int c = 0; c < row.Count(); ++c) {
                const TCellObj& cell = *row.CellObj(c);
                out += c ? " " : "";
                out += cell.ColSpan == 0
                           ? "-" + std::to_string(cell.RowSpan)
                           : std::to_string(cell.ColSpan) + "x" + std::to_string(cell.RowSpan);
            }
            out += "\n";
        }
        return out;
    }

    TSectionList doc;
    TCanvas canvas;
    int cursor = 0;
    // Borrowed pointers; the blocks belong to their cells, so an entry must not be used once its
    // table is gone.
    std::map<std::string, SizedBlock*> blocks;
    std::vector<std::string> Messages;
};
