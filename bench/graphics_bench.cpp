#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/screen.h"

// Text measurement and drawing, the two graphics calls on the layout's and
// the painter's hot paths.

namespace {

// The literal is broken after some escapes because a hex escape takes in every hex digit that
// follows: unbroken, \xFC before "chse" would read the c as part of the number.
const char Paragraph[] =
    "Der Rotfuchs ist der einzige Vertreter der Echten F\xFC"
    "chse in Mitteleuropa. Er lebt in "
    "W\xE4ldern, auf Feldern und zunehmend auch in St\xE4"
    "dten, wo er in G\xE4rten, Parks und "
    "auf Friedh\xF6"
    "fen Nahrung und Unterschlupf findet. Sein Fell ist oberseits rostrot bis "
    "gelblich, die Kehle und die Spitze des buschigen Schwanzes sind meist wei\xDF, die "
    "R\xFC"
    "ckseiten der Ohren und die Beine schwarz. Er ern\xE4hrt sich vor allem von "
    "M\xE4usen, frisst aber auch Insekten, Regenw\xFCrmer, Fr\xFC"
    "chte und Aas.";

std::vector<std::string> Words() {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = Paragraph; *p; ++p) {
        if (*p == ' ') {
            // The space stays with its word, so lengths and widths include it; only the last word
            // has none. The empty check keeps a double space from adding a word of its own.
            if (!word.empty()) words.push_back(word + " ");
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

struct Setup {
    Setup() { EnsureGuiApplication(); }
};

// A word measured again, as line breaking measures it: from the cache.
void BM_GetTextExtentPoint32_Repeated(benchmark::State& state) {
    static Setup setup;
    std::vector<std::string> words = Words();
    TCanvas canvas;
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetSize(12);
    HDC dc = canvas.Handle();
    TSize size;
    // Every word is measured once before timing, in the font the loop uses, so the loop meets only
    // repeats.
    for (const std::string& w : words)
        GetTextExtentPoint32(dc, w.data(), static_cast<int>(w.size()), size);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& w = words[i++ % words.size()];
        GetTextExtentPoint32(dc, w.data(), static_cast<int>(w.size()), size);
        benchmark::DoNotOptimize(size);
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetTextExtentPoint32_Repeated);

// First measurement of each word: the cost of the text engine itself.
void BM_GetTextExtentPoint32_FirstTime(benchmark::State& state) {
    static Setup setup;
    std::vector<std::string> words = Words();
    TCanvas canvas;
    canvas.Font().SetName("Times New Roman");
    HDC dc = canvas.Handle();
    TSize size;
    int height = -10;
    size_t i = 0;
    for (auto _ : state) {
        if (i % words.size() == 0) {
            // A font not measured before, so that every word is new to it.
            state.PauseTiming();
            canvas.Font().SetHeight(--height);
            dc = canvas.Handle();
            // The heights run from -11 down to -201 and then start over at -11; clearing the cache
            // makes the repeated sizes count as new again.
            if (height < -200) {
                ClearFontCache();
                height = -10;
            }
            state.ResumeTiming();
        }
        const std::string& w = words[i++ % words.size()];
        GetTextExtentPoint32(dc, w.data(), static_cast<int>(w.size()), size);
        benchmark::DoNotOptimize(size);
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetTextExtentPoint32_FirstTime);

// Words drawn on the baseline into a 1000 x 1000 bitmap, line after line.
void BM_ExtTextOut(benchmark::State& state) {
    static Setup setup;
    std::vector<std::string> words = Words();
    TBitmap bitmap(1000, 1000);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetSize(12);
    canvas.Brush().SetStyle(bsClear);
    HDC dc = canvas.Handle();
    SetTextAlign(dc, TA_BASELINE);
    std::vector<int> widths;
    for (const std::string& w : words) widths.push_back(canvas.TextWidth(w));
    int x = 0, y = 20;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % words.size();
        // A word that would cross the right edge starts the next line: at x = 960 a width of 50
        // gives 1010, so x returns to 0 and y grows by 20. After the baseline at 980 drawing goes
        // back to 20, over the earlier words.
        if (x + widths[k] > 1000) {
            x = 0;
            y = y >= 980 ? 20 : y + 20;
        }
        ExtTextOut(dc, x, y, 0, nullptr, words[k].data(), static_cast<int>(words[k].size()),
                   nullptr);
        x += widths[k];
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtTextOut);

}  // namespace
