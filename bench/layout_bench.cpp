// Layout and painting speed of text blocks over a generated document of
// paragraphs with mixed fonts and links: layout at widths 400 and 1000, and
// painting into a 1000-pixel-wide bitmap screen by screen. Layout should grow
// linearly with the text: compare the 1 MB and 4 MB figures per byte.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/parse/html_symbols.h"
#include "engine/parse/token_obj.h"
#include "engine/text/text_section.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"

namespace {

constexpr int ScreenHeight = 800;

// A document root filled with paragraphs of about 600 characters each, every
// few words in another font or inside a link, the way lexicon entries mix
// bold terms, italic examples and cross references.
class BenchDocument {
  public:
    explicit BenchDocument(size_t size) {
        EnsureGuiApplication();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        plain.ApplyDocument(&doc, clBlack);
        bold.Assign(plain);
        bold.SetStyle({fsBold});
        italic.Assign(plain);
        italic.SetStyle({fsItalic});
        big.Assign(plain);
        big.SetRelativeSize(&doc, 18);
        link.Assign("entries/other.htm", "");
        static const char* const words[] = {"lexicon", "entry", "describes", "a",     "word",
                                            "and",     "its",   "uses",      "with",  "examples",
                                            "of",      "the",   "language",  "1999,", "see"};
        size_t total = 0;
        int w = 0;
        while (total < size) {
            auto block = std::make_unique<TSection>(&doc, 0, plain, nullptr, 1);
            int length = 0;
            for (int k = 0; length < 600; ++k, ++w) {
                switch (k % 11) {
                    case 3:
                        block->StartFontRun(bold);
                        break;
                    case 4:
                        block->StartFontRun(plain);
                        break;
                    case 6:
                        block->SetLink(AttrHref, italic, &link);
                        break;
                    case 8:
                        block->SetLink(TagAEnd, plain, nullptr);
                        break;
                    case 9:
                        block->StartFontRun(big);
                        break;
                    case 10:
                        block->StartFontRun(plain);
                        break;
                    default:
                        break;
                }
                std::string text = words[w % std::size(words)];
                text += ' ';
                TokenObj token;
                for (char ch : text) token.AddChar(ch, 0);
                block->AddTokenObj(token);
                length += static_cast<int>(text.size());
            }
            total += static_cast<size_t>(length);
            blocks.push_back(block.get());
            doc.AddSection(std::move(block));
        }
    }

    // The blocks stacked from the top as the cell does it.
    int LayOut(int width) {
        IndentManager& in = *doc.Indents;
        in.Clear();
        in.Reset(0, width);
        in.Width = width;
        int y = 0;
        int cursor = 0;
        for (TSection* b : blocks) {
            int maxWidth = 0;
            y += b->Layout(&canvas, y, in, maxWidth, cursor);
        }
        return y;
    }

    TSectionList doc;
    TMyFont plain, bold, italic, big;
    TUrlTarget link;
    TCanvas canvas;
    std::vector<TSection*> blocks;
};

void LayoutDocument(benchmark::State& state) {
    BenchDocument d(static_cast<size_t>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    int height = 0;
    for (auto _ : state) height = d.LayOut(width);
    benchmark::DoNotOptimize(height);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["height"] = height;
}

// One screen of a laid-out document painted per iteration, moving down the
// document screen by screen.
void PaintScreens(benchmark::State& state) {
    BenchDocument d(static_cast<size_t>(state.range(0)));
    const int width = 1000;
    const int height = d.LayOut(width);
    TBitmap bitmap(width, ScreenHeight);
    TCanvas& c = bitmap.Canvas();
    IndentManager& in = *d.doc.Indents;
    in.ClipWidth = width;
    const TRect clip = Rect(0, 0, width, ScreenHeight);
    int top = 0;
    for (auto _ : state) {
        d.doc.YOffset = top;
        c.Brush().SetColor(clWhite);
        c.FillRect(clip);
        for (TSection* b : d.blocks) {
            const int y = b->YPosition;
            if (y + b->DrawHeight < top) continue;
            if (y >= top + ScreenHeight) break;
            b->Draw(&c, clip, in, 0, y);
        }
        top += ScreenHeight;
        if (top >= height) top = 0;
    }
    state.counters["screens"] = height / ScreenHeight;
}

}  // namespace

BENCHMARK(LayoutDocument)
    ->Args({1 << 20, 400})
    ->Args({1 << 20, 1000})
    ->Args({4 << 20, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PaintScreens)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
