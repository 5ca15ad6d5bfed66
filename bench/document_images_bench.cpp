// A page of 200 small images and 20 animated GIFs, all promised for later by
// the host: the first layout (every image a placeholder), the layout after
// every image has arrived, and one animation step of the painted page. The
// step reports the area it asks to repaint: only the GIFs' rectangles.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/document/section_list.h"
#include "images/display_setup.h"
#include "images/gif_image.h"
#include "images/image_cache.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/windowing/timer.h"

namespace {

constexpr int Width = 1000;
constexpr int PageHeight = 4000;
constexpr int SmallImages = 200;
constexpr int AnimatedImages = 20;

std::unique_ptr<TMemoryStream> FileStream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return stream;
}

std::string PageText() {
    std::string html = "<html><body><p>";
    for (int i = 0; i < SmallImages; ++i) {
        html += "Entry " + std::to_string(i) + " <img src=\"small" + std::to_string(i) + ".gif\"> ";
        if (i % 10 == 9) html += "</p><p>";
    }
    for (int i = 0; i < AnimatedImages; ++i)
        html += "<img src=\"anim" + std::to_string(i) + ".gif\"> ";
    return html + "</p></body></html>";
}

// The page with every image waiting for its data.
class Page {
  public:
    Page() {
        EnsureGuiApplication();
        DisplayGlobals();
        FreeImageCache();
        small = FileStream(std::string(LEX_TESTDATA_DIR) + "/images/gif/treescap.gif");
        animated = FileStream(std::string(LEX_TESTDATA_DIR) + "/images/gif/welcome2.gif");
        doc.ShowImages = true;
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, false);
        doc.OnImageRequest = [](TObject*, const std::string&, TMemoryStream*& stream) {
            stream = DisplayGlobals().DelayedImageStream.get();
        };
        const std::string html = PageText();
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    ~Page() {
        doc.Clear();
        FreeImageCache();
    }
    int LayOut() {
        int maxWidth = 0, cursor = 0;
        return doc.Layout(&canvas.Canvas(), 0, Width, maxWidth, cursor);
    }
    void InsertAll() {
        bool reformat = false;
        for (int i = 0; i < SmallImages; ++i) {
            doc.InsertImage("small" + std::to_string(i) + ".gif", small.get(), reformat);
        }
        for (int i = 0; i < AnimatedImages; ++i)
            doc.InsertImage("anim" + std::to_string(i) + ".gif", animated.get(), reformat);
    }
    // The whole document in one bitmap, so every GIF counts as drawn.
    void Paint(TBitmap& page) {
        page.Canvas().FillRect(Rect(0, 0, Width, PageHeight));
        doc.Draw(&page.Canvas(), Rect(0, 0, Width, PageHeight), Width, 0, 0);
    }

    TStringList anchors;
    TSectionList doc{nullptr, nullptr};
    // Layout only measures.
    TBitmap canvas{8, 8};
    std::unique_ptr<TMemoryStream> small;
    std::unique_ptr<TMemoryStream> animated;
};

// A new page for every iteration, made and freed while the clock stands.
void BM_FirstLayout(benchmark::State& state) {
    std::unique_ptr<Page> page;
    for (auto _ : state) {
        state.PauseTiming();
        page.reset();
        page = std::make_unique<Page>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(page->LayOut());
    }
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterImagesArrive(benchmark::State& state) {
    std::unique_ptr<Page> page;
    for (auto _ : state) {
        state.PauseTiming();
        page.reset();
        page = std::make_unique<Page>();
        page->LayOut();
        page->InsertAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(page->LayOut());
    }
}
BENCHMARK(BM_RelayoutAfterImagesArrive)->Unit(benchmark::kMillisecond);

void BM_AnimationStep(benchmark::State& state) {
    Page page;
    page.LayOut();
    page.InsertAll();
    page.LayOut();
    TBitmap painted(Width, PageHeight);
    page.Paint(painted);
    // Every tick is late enough for the next frame of every GIF.
    uint32_t now = 1000000;
    SetTickCountSource([&] { return now; });
    int64_t area = 0, rects = 0;
    for (auto _ : state) {
        now += 1000;
        area = rects = 0;
        for (TAnimatedImage* gif : page.doc.GIFs)
            if (gif->Drawn)
                gif->StepAnimation([&](const TRect& r) {
                    area += static_cast<int64_t>(r.Width()) * r.Height();
                    ++rects;
                });
    }
    SetTickCountSource(nullptr);
    state.counters["gifs"] = static_cast<double>(page.doc.GIFs.size());
    state.counters["rects"] = static_cast<double>(rects);
    // The share of the page the step asks to repaint.
    state.counters["repaint%"] = 100.0 * static_cast<double>(area) / (Width * PageHeight);
}
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMicrosecond);

}  // namespace
