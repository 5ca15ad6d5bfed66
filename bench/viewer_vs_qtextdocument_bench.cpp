// Parse, layout and painting of one screen, side by side: a document through
// our viewer (LoadHTMLFromBuffer, then the window painted into a bitmap) and
// the same text through QTextDocument (setHtml, setTextWidth, drawContents
// into a QImage of the same size). Each SideBySide benchmark runs both and
// reports the milliseconds of each and their ratio, qt/ours: above 1 ours is
// faster. qt_full adds Qt's layout of the whole document, which ours always
// does. SideBySide runs five repetitions, each printed, then their mean,
// median, spread and least ("min": the ratio held in every repetition).
// OursOnly and QtOnly run one engine alone, for profiling.
//
// The 1 MB page alone: --benchmark_filter=SideBySide/generated

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::GeneratedDocument;
using viewer_bench::ReadFile;
using viewer_bench::ScreenHeight;
using viewer_bench::ScreenWidth;
using OurViewer = viewer_bench::Viewer;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double RunOurs(OurViewer& ours, const std::string& html) {
    const auto start = std::chrono::steady_clock::now();
    ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
    benchmark::DoNotOptimize(ours.bitmap.Pixel(10, 10));
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

double RunQt(const std::string& html, bool fullLayout) {
    const auto start = std::chrono::steady_clock::now();
    {
        QTextDocument doc;
        doc.setHtml(QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size())));
        doc.setTextWidth(ScreenWidth);
        QImage image(ScreenWidth, ScreenHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.drawContents(&painter, QRectF(0, 0, ScreenWidth, ScreenHeight));
        painter.end();
        benchmark::DoNotOptimize(image.pixel(10, 10));
        // Qt lays a document out only as far as it is drawn; its full height
        // asks for the rest, which ours has done before painting.
        if (fullLayout) benchmark::DoNotOptimize(doc.size().height());
    }
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

// The median time of one load, over loads of one engine in a row for a
// quarter of a second (three at least). The first loads after the other
// engine ran pay for the caches it filled with its own data; the median
// leaves them out, and stray slow loads too, the same way for both engines.
template <typename Run>
double MedianLoad(Run run) {
    std::vector<double> times;
    double spent = 0;
    while (times.size() < 3 || spent < 250) {
        times.push_back(run());
        spent += times.back();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One untimed load of each engine comes first, so that neither pays for its
// fonts being opened.
void SideBySide(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    OurViewer viewer;
    RunOurs(viewer, html);
    RunQt(html, true);
    double ours = 0;
    double qt = 0;
    double qtFull = 0;
    for (auto _ : state) {
        ours += MedianLoad([&] { return RunOurs(viewer, html); });
        qt += MedianLoad([&] { return RunQt(html, false); });
        qtFull += MedianLoad([&] { return RunQt(html, true); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["qt_ms"] = qt / n;
    state.counters["qt_full_ms"] = qtFull / n;
    state.counters["qt/ours"] = ours > 0 ? qt / ours : 0;
    state.counters["qt_full/ours"] = ours > 0 ? qtFull / ours : 0;
    state.counters["bytes"] = static_cast<double>(html.size());
}

// Ours alone, to profile our path without Qt's in the same samples; the
// clearing of the document before, the load (parse and layout) and the
// painting are timed apart, and clear_share is the clearing's part of all three.
void OursOnly(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    OurViewer ours;
    double clear = 0;
    double load = 0;
    double paint = 0;
    for (auto _ : state) {
        const auto cleared = std::chrono::steady_clock::now();
        ours.viewer->Clear();
        const auto start = std::chrono::steady_clock::now();
        clear += Milliseconds(start - cleared);
        ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        const auto loaded = std::chrono::steady_clock::now();
        ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(ours.bitmap.Pixel(10, 10));
        load += Milliseconds(loaded - start);
        paint += Milliseconds(std::chrono::steady_clock::now() - loaded);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["clear_ms"] = clear / n;
    state.counters["load_ms"] = load / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["clear_share"] = clear > 0 ? clear / (clear + load + paint) : 0;
    state.counters["bytes"] = static_cast<double>(html.size());
}

// Qt alone, for the same reason.
void QtOnly(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    for (auto _ : state) RunQt(html, true);
    state.counters["bytes"] = static_cast<double>(html.size());
}

// The generated document and the real pages: the lexicon's entries and,
// where the git documentation is installed, a few of its long pages.
int RegisterDocuments() {
    static std::vector<std::pair<std::string, std::string>> documents;
    documents.emplace_back("generated_1MB", GeneratedDocument(1 << 20));
    std::vector<std::string> files;
    const std::filesystem::path lexicon =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "Lexikon";
    for (const char* page : {"aal.htm", "eule.htm", "index.htm"})
        files.push_back((lexicon / page).string());
    for (const char* page : {"git-commit.html", "git-rebase.html", "git-config.html"})
        files.push_back(std::string("/usr/share/doc/git/html/") + page);
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file)) continue;
        documents.emplace_back(std::filesystem::path(file).filename().string(), ReadFile(file));
    }
    // Each repetition prints its own ratios, and the "min" row the least of
    // each figure over the repetitions: the ratio the engine holds every time.
    const auto least = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    };
    for (const auto& [name, html] : documents)
        benchmark::RegisterBenchmark(("SideBySide/" + name).c_str(), SideBySide, html)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->Repetitions(5)
            ->ComputeStatistics("min", least);
    for (const auto& [name, html] : documents)
        benchmark::RegisterBenchmark(("OursOnly/" + name).c_str(), OursOnly, html)
            ->Unit(benchmark::kMillisecond);
    for (const auto& [name, html] : documents)
        benchmark::RegisterBenchmark(("QtOnly/" + name).c_str(), QtOnly, html)
            ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = RegisterDocuments();

}  // namespace
