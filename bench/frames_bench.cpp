// A frameset page of three lexicon entries through the frame browser,
// against the same three entries loaded into three plain viewers of the same
// sizes; both painted into a bitmap as the screen would be. The browser's
// own work (the frameset parse, the panels, the requests) is the difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frames/corvessa.h"
#include "platform/graphics/bitmap.h"
#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::ScreenHeight;
using viewer_bench::ScreenWidth;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

const char* const Entries[] = {"aal.htm", "biber.htm", "dachs.htm"};

std::string LexiconUrl(const std::string& name) {
    return "file:///" + std::string(LEX_SOURCE_DIR).substr(1) + "/Lexikon/" + name;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& text) {
    auto s = std::make_unique<TMemoryStream>();
    s->Write(text.data(), static_cast<int64_t>(text.size()));
    s->SetPosition(0);
    return s;
}

// The documents, read once outside any timing.
struct Documents {
    std::map<std::string, std::unique_ptr<TMemoryStream>> byUrl;
    Documents() {
        std::string frameset = "<HTML><HEAD><TITLE>Drei</TITLE></HEAD><FRAMESET COLS=\"*,*,*\">";
        for (const char* e : Entries) {
            byUrl[LexiconUrl(e)] =
                StreamOf(viewer_bench::ReadFile(std::string(LEX_SOURCE_DIR) + "/Lexikon/" + e));
            frameset += std::string("<FRAME SRC=\"") + e + "\">";
        }
        frameset += "</FRAMESET></HTML>";
        // Two names for the page, so that every load builds a new page.
        byUrl[LexiconUrl("drei1.htm")] = StreamOf(frameset);
        byUrl[LexiconUrl("drei2.htm")] = StreamOf(frameset);
    }
};

Documents& Docs() {
    static Documents docs;
    return docs;
}

void FramesetThroughTheBrowser(benchmark::State& state) {
    TApplication::Initialize();
    Documents& docs = Docs();
    TPanel window(nullptr);
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, ScreenWidth, ScreenHeight);
    auto* browser = new TCorvessa(&window);
    browser->SetParent(&window);
    browser->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    browser->OnGetPostRequest = [&](TObject*, bool, const std::string& url, const std::string&,
                                    bool, std::string&, ThtmlFileType& kind,
                                    TMemoryStream*& stream) {
        auto it = docs.byUrl.find(url);
        stream = it == docs.byUrl.end() ? nullptr : it->second.get();
        kind = HTMLtype;
    };
    TBitmap bitmap(ScreenWidth, ScreenHeight);
    // The plain viewers are made before their timing starts; the browser
    // makes its viewers on its first two pages (the first stays in the
    // history), so both names are loaded once before the timing too.
    browser->LoadURL(LexiconUrl("drei1.htm"));
    browser->LoadURL(LexiconUrl("drei2.htm"));
    window.PaintTo(bitmap.DC(), 0, 0);
    int n = 0;
    double loadTime = 0, paintTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        browser->LoadURL(LexiconUrl(++n % 2 ? "drei1.htm" : "drei2.htm"));
        const auto t1 = Clock::now();
        window.PaintTo(bitmap.DC(), 0, 0);
        loadTime += Seconds(t1 - t0);
        paintTime += Seconds(Clock::now() - t1);
    }
    state.counters["load_ms"] = 1000 * loadTime / static_cast<double>(state.iterations());
    state.counters["paint_ms"] = 1000 * paintTime / static_cast<double>(state.iterations());
    if (browser->GetViewerCount() != 3) state.SkipWithError("the page did not make three frames");
    int layouts = 0;
    for (int i = 0; i < browser->GetViewerCount(); ++i)
        layouts += browser->GetViewers(i)->LayoutCount;
    state.counters["layouts"] = layouts;
}
BENCHMARK(FramesetThroughTheBrowser)->Unit(benchmark::kMillisecond);

void ThreePlainViewers(benchmark::State& state) {
    TApplication::Initialize();
    Documents& docs = Docs();
    TPanel window(nullptr);
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, ScreenWidth, ScreenHeight);
    std::vector<TQuellon*> viewers;
    for (int i = 0; i < 3; ++i) {
        auto* v = new TQuellon(&window);
        v->SetParent(&window);
        v->SetBounds(i * ScreenWidth / 3, 0, ScreenWidth / 3, ScreenHeight);
        viewers.push_back(v);
    }
    TBitmap bitmap(ScreenWidth, ScreenHeight);
    auto loadAll = [&] {
        for (int i = 0; i < 3; ++i) {
            const std::string url = LexiconUrl(Entries[i]);
            viewers[static_cast<size_t>(i)]->LoadFromStream(url, docs.byUrl[url].get(), HTMLtype);
        }
    };
    // Loaded and painted once before the timing, as the browser's pages are.
    loadAll();
    window.PaintTo(bitmap.DC(), 0, 0);
    double loadTime = 0, paintTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        loadAll();
        const auto t1 = Clock::now();
        window.PaintTo(bitmap.DC(), 0, 0);
        loadTime += Seconds(t1 - t0);
        paintTime += Seconds(Clock::now() - t1);
    }
    state.counters["load_ms"] = 1000 * loadTime / static_cast<double>(state.iterations());
    state.counters["paint_ms"] = 1000 * paintTime / static_cast<double>(state.iterations());
    state.counters["layouts"] =
        viewers[0]->LayoutCount + viewers[1]->LayoutCount + viewers[2]->LayoutCount;
}
BENCHMARK(ThreePlainViewers)->Unit(benchmark::kMillisecond);

}  // namespace
