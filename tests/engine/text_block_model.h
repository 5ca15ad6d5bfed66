#pragma once

// Document models built by hand for the text layout and painting tests: a
// document root (which is also the outermost cell, with its indent manager)
// and text blocks filled through their content operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/section_list.h"
#include "engine/parse/token_obj.h"
#include "engine/text/text_section.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"

class TextBlockModel : public ::testing::Test {
  public:
    void SetUp() override {
        EnsureGuiApplication();
        ResetSysColors();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        font.ApplyDocument(&doc, clBlack);
    }
    void TearDown() override { ResetSysColors(); }

    // A block not yet in the document, so objects can be added before text.
    std::unique_ptr<TSection> NewBlock(int justify = 1, int level = 0) {
        return std::make_unique<TSection>(&doc, level, font, nullptr, justify);
    }
    static void AddText(TSection& block, const std::string& text) {
        TokenObj token;
        for (size_t i = 0; i < text.size(); ++i) token.AddChar(text[i], static_cast<int>(i));
        block.AddTokenObj(token);
    }
    static TImageObj* AddImage(TSection& block, int width, int height, int align) {
        TImageObj* image = block.AddImage(nullptr, nullptr, 0);
        // A size fixed as WIDTH and HEIGHT would fix it, so that the
        // layout's FetchAndSize keeps it.
        image->ImageWidth = image->ObjWidth = width;
        image->ImageHeight = image->ObjHeight = height;
        image->SizeFixed = true;
        image->ObjAlign = static_cast<uint8_t>(align);
        return image;
    }
    // The block joins the document; the document keeps it.
    template <class Block>
    Block* Join(std::unique_ptr<Block> block) {
        Block* raw = block.get();
        doc.AddSection(std::move(block));
        return raw;
    }
    TSection* Paragraph(const std::string& text, int justify = 1, int level = 0) {
        auto block = NewBlock(justify, level);
        AddText(*block, text);
        return Join(std::move(block));
    }

    // The cell starts a layout at a width: no bands, edges 0 and width.
    void StartCell(int width) {
        IndentManager& in = *doc.Indents;
        in.Clear();
        in.Reset(0, width);
        in.Width = width;
        in.ClipWidth = width;
    }
    int LayOut(TSection& block, int y = 0) {
        maxWidth = 0;
        return block.Layout(&canvas, y, *doc.Indents, maxWidth, cursor);
    }

    // The layer's own measurement of text in a font.
    int W(const std::string& text, const TFont& f) {
        TCanvas c;
        c.SetFont(f);
        return c.TextWidth(text);
    }
    int W(const std::string& text) { return W(text, font); }

    static std::string LineText(const TSection& block, int i) {
        const LineRec* line = block.Line(i);
        return std::string(block.Text() + line->Start, line->Ln);
    }
    static int HeightOfLines(const TSection& block) {
        int h = 0;
        for (int i = 0; i < block.Lines.Count(); ++i) {
            const LineRec* l = block.Line(i);
            h += l->SpaceBefore + l->LineHt + l->SpaceAfter;
        }
        return h;
    }

    TSectionList doc;
    TMyFont font;
    TCanvas canvas;
    int maxWidth = 0;
    int cursor = 0;
};
