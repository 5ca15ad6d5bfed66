#pragma once

// Documents built by hand for the cell, document root, preformatted and list
// item tests: a document root with the viewer's usual fonts, blocks made
// through their content operations, and stand-in blocks whose layout and
// answers a test sets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/cell.h"
#include "engine/blocks/indent_manager_floats.h"
#include "engine/blocks/section_base.h"
#include "engine/document/section_list.h"
#include "engine/parse/token_obj.h"
#include "engine/support/process_error.h"
#include "engine/text/text_section.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/windowing/application.h"

// A block with a fixed height that records how the cell uses it.
class StandInBlock : public TSectionBase {
  public:
    StandInBlock(TSectionList* doc, int height, int cursors = 0) : TSectionBase(doc) {
        SectionHeight = height;
        DrawHeight = height;
        Cursors = cursors;
    }

    int Layout(TCanvas*, int y, IndentManager& indents, int& maxWidth, int& cursor) override {
        // Counted before the possible throw, so failed attempts are recorded as well; the position
        // and cursor fields then keep their earlier values.
        ++Layouts;
        LaidOutAt = y;
        // The callback runs before Fails and the heights are read, so it can change them for this
        // same pass.
        if (OnLayout) OnLayout(*this);
        if (Fails) throw EProcessError("Table has too many Columns");
        YPosition = y;
        FirstCursor = cursor;
        // The block takes Cursors positions from the running counter: from 5 with 3 cursors it
        // owns 5 to 7, and the next block starts at 8.
        CursorCount = Cursors;
        cursor += Cursors;
        // Overhang enlarges only the drawn height: height 20 with Overhang 5 gives DrawHeight 25,
        // while the caller is told 20.
        DrawHeight = SectionHeight + Overhang;
        // The float starts at the block's top and reaches FloatBelow pixels past its end, into the
        // space of the blocks that follow.
        if (FloatBelow > 0) indents.AddFloat(y, 10, SectionHeight + FloatBelow, 1);
        maxWidth = Width;
        return SectionHeight;
    }
    int Draw(TCanvas* canvas, const TRect&, IndentManager& indents, int x, int y) override {
        if (OnDraw) OnDraw(*canvas);
        // Each call adds an entry, so a test can tell a block drawn twice from one that was
        // skipped.
        DrawnAt.push_back(y);
        EdgeAtDraw = indents.LeftEdgeAt(y);
        ClipWidthAtDraw = indents.ClipWidth;
        DrawX = x;
        return y + SectionHeight;
    }
    bool FindLinkAt(TCanvas*, int, int y, std::unique_ptr<TUrlTarget>& url,
                    TFormControlObj*&) override {
        AskedY.push_back(y);
        if (OnFindLink) OnFindLink(*this);
        // Without a LinkAnswer the question is recorded but url stays untouched. With one, the
        // caller receives and owns a new target.
        if (LinkAnswer.empty()) return false;
        url = std::make_unique<TUrlTarget>();
        url->Url = LinkAnswer;
        return true;
    }
    int FindCursorAt(TCanvas*, int, int y, int&, int& yr, int& caretHeight, TCell*&,
                     bool& inText) override {
        AskedY.push_back(y);
        // Fixed values, set even when the answer is -1, so a test can recognise them in what the
        // cell passes on.
        yr = 2;
        caretHeight = 7;
        inText = true;
        return CursorAnswer;
    }
    int SourcePosToCursor(int, bool) override {
        ++Asked;
        return CursorAnswer;
    }
    int FindText(int, const std::string&, bool) override {
        ++Asked;
        return CursorAnswer;
    }
    bool CharAtCursor(int, char& ch, TObject*& obj) override {
        ++Asked;
        ch = 'x';
        obj = this;
        return true;
    }
    void CopyToClipBuffer() override { ++Copies; }
    void GetWidthRange(TCanvas*, int& min, int& max) override {
        min = MinWidth;
        max = Width;
    }

    int Cursors = 0;
    // Serves both as the width that Layout reports and as the maximum of GetWidthRange.
    int Width = 0;
    int MinWidth = 0;
    int FloatBelow = 0;
    int Overhang = 0;
    bool Fails = false;
    std::string LinkAnswer;
    int CursorAnswer = -1;
    std::function<void(StandInBlock&)> OnLayout;
    std::function<void(StandInBlock&)> OnFindLink;
    std::function<void(TCanvas&)> OnDraw;

    int Layouts = 0;
    // -1 stands for not yet called, since 0 is a valid position; EdgeAtDraw, ClipWidthAtDraw and
    // DrawX start the same way.
    int LaidOutAt = -1;
    std::vector<int> DrawnAt;
    std::vector<int> AskedY;
    int EdgeAtDraw = -1;
    int ClipWidthAtDraw = -1;
    int DrawX = -1;
    int Asked = 0;
    int Copies = 0;
};

class CellFixture : public ::testing::Test {
  public:
    void SetUp() override {
        EnsureGuiApplication();
        ResetSysColors();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        font.ApplyDocument(&doc, clBlack);
        preFont.FixedPitch = true;
        preFont.RelativeSize = 10;
        preFont.ApplyDocument(&doc, clBlack);
        // The hook holds this, so TearDown must remove it before the fixture is destroyed. The
        // text is stored first, so OnMessage can already see it.
        SetMessageBoxHook([this](const TMessageBoxRequest& r) {
            messages.push_back(r.Text);
            if (OnMessage) OnMessage();
            return mrOk;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        ResetSysColors();
    }

    static void AddText(TSection& block, const std::string& text) {
        TokenObj token;
        // Each character is passed with its index in text, and the count starts at 0 again with
        // each call.
        for (size_t i = 0; i < text.size(); ++i) token.AddChar(text[i], static_cast<int>(i));
        block.AddTokenObj(token);
    }
    template <class Block>
    Block* Join(std::unique_ptr<Block> block, TCell* cell = nullptr) {
        // The pointer is taken before the move, which leaves block empty. The cell owns the block
        // from then on, and the pointer holds only as long as the block lives.
        Block* raw = block.get();
        (cell ? *cell : static_cast<TCell&>(doc)).AddSection(std::move(block));
        return raw;
    }
    StandInBlock* StandIn(int height, int cursors = 0, TCell* cell = nullptr) {
        return Join(std::make_unique<StandInBlock>(&doc, height, cursors), cell);
    }
    int LayOut(int width) {
        // Blocks add to the running cursor, so a second layout without this reset would start
        // numbering where the first one ended.
        cursor = 0;
        maxWidth = 0;
        return doc.Layout(&canvas, 0, width, maxWidth, cursor);
    }
    // The layer's own measurement of text in a font.
    static int W(const std::string& text, const TFont& f) {
        // A canvas of its own keeps the measurement from changing the font of the fixture's
        // canvas.
        TCanvas c;
        c.SetFont(f);
        return c.TextWidth(text);
    }

    TSectionList doc;
    TMyFont font;
    TMyFont preFont;
    TCanvas canvas;
    int maxWidth = 0;
    int cursor = 0;
    std::vector<std::string> messages;
    std::function<void()> OnMessage;
};
