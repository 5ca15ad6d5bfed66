// How the cost of one page grows with the count of one thing in it: each
// kind of page is built with n and with 4n of its items, loaded into one
// viewer (parse, layout, first screen painted), and the benchmark reports the
// median time of both over three rounds and their ratio; linear growth is 4.
// A second group loads long pages of lines (plain text, PRE, paragraphs) and
// reports the peak resident size the load needed beyond what the process
// held before, in bytes per line.
//
// Run all:   build/bench/page_growth_bench
// One kind:  build/bench/page_growth_bench --benchmark_filter=PageGrowth/floats
// Smaller pages: PAGE_GROWTH_DIVISOR=10 divides every n by ten.
// The cost of 20,000 distinct face names over an empty page:
//            build/bench/page_growth_bench --benchmark_filter=DistinctFaces

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "images/display_setup.h"
#include "platform/windowing/application.h"
#include "process_memory.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::Viewer;

std::string Page(const std::string& body) {
    return "<HTML><HEAD><TITLE>Growth</TITLE></HEAD><BODY>\n" + body + "\n</BODY></HTML>\n";
}

std::string Repeat(const std::string& piece, int n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// The kinds of page, each made of n items.
std::string FloatsAmongWords(int n) {
    return Page(Repeat("word <IMG ALIGN=RIGHT WIDTH=4 HEIGHT=4> ", n));
}
// A page of thumbnails: nothing but floating pictures.
std::string FloatsOnly(int n) {
    return Page(Repeat("<IMG ALIGN=LEFT WIDTH=4 HEIGHT=4> ", n));
}
std::string InlinePictures(int n) {
    return Page("<P>" + Repeat("<IMG WIDTH=2 HEIGHT=2>", n));
}
std::string PicturesWithoutSrc(int n) {
    return Page(Repeat("<IMG WIDTH=1 HEIGHT=1>\n", n));
}
std::string SelfNamingLinks(int n) {
    std::string body;
    for (int k = 0; k < n; ++k) {
        const std::string name = "a" + std::to_string(k);
        body += "<A NAME=" + name + " HREF=#" + name + ">x</A>\n";
    }
    return Page(body);
}
// An index of entries: one link a line.
std::string LinkIndex(int n) {
    std::string body;
    for (int k = 0; k < n; ++k) {
        const std::string entry = std::to_string(k);
        body += "<A HREF=e" + entry + ".htm>Entry " + entry + "</A><BR>\n";
    }
    return Page(body);
}
// Pictures the host delivers later, each of its own name; and the same
// picture many times, all waiting for it.
std::string DelayedPictures(int n) {
    std::string body;
    for (int k = 0; k < n; ++k) body += "<IMG SRC=p" + std::to_string(k) + ".gif>\n";
    return Page(body);
}
std::string OneDelayedPicture(int n) {
    return Page(Repeat("<IMG SRC=late.gif>\n", n));
}
// One animated picture many times: each joins the document's animations.
std::string AnimatedPictures(int n) {
    const std::string gif = (std::filesystem::path(__FILE__).parent_path().parent_path() /
                             "tests/data/images/gif/sample_2_animation.gif")
                                .string();
    return Page(Repeat("<IMG SRC=\"" + gif + "\" WIDTH=4 HEIGHT=4>\n", n));
}
std::string InputFields(int n) {
    return Page("<FORM>" + Repeat("<INPUT SIZE=5>\n", n) + "</FORM>");
}
std::string NestedTablesWithFloats(int n) {
    return Page(Repeat("<IMG ALIGN=LEFT WIDTH=4 HEIGHT=4><TABLE><TR><TD>x\n", n) +
                Repeat("</TD></TR></TABLE>\n", n));
}
std::string LongAlt(int n) {
    return Page("<IMG ALT=\"" + Repeat("x ", n) + "\">");
}
std::string UnclosedNestedTables(int n) {
    return Page(Repeat("<TABLE><TR><TD>\n", n) + "x");
}
// Names of their own for each page: a face once matched may stay matched,
// so no page meets the faces of another.
std::string FacesNamed(const std::string& tag, int n) {
    std::string body;
    for (int k = 0; k < n; ++k)
        body += "<FONT FACE=\"Growth Face " + tag + "-" + std::to_string(k) + "\">x</FONT>\n";
    return Page(body);
}
std::string DistinctFaces(int n) {
    return FacesNamed(std::to_string(n), n);
}

// The lines of the memory group: short lines of text.
std::string TextLines(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "Line " + std::to_string(k) + " of a plain text file.\n";
    return s;
}
std::string PreLines(int n) {
    return Page("<PRE>\n" + Repeat("x\n", n) + "</PRE>");
}
std::string Paragraphs(int n) {
    std::string body;
    for (int k = 0; k < n; ++k) body += "<P>Paragraph " + std::to_string(k) + " of a long page.\n";
    return Page(body);
}

double LoadSeconds(Viewer& v, const std::string& html) {
    const auto start = std::chrono::steady_clock::now();
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    v.window.PaintTo(v.bitmap.DC(), 0, 0);
    benchmark::DoNotOptimize(v.bitmap.Pixel(10, 10));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::string& EmptyPage() {
    static const std::string empty = Page("");
    return empty;
}

void Clear(Viewer& v) {
    LoadSeconds(v, EmptyPage());
}

void ShowPictures(Viewer& v) {
    v.viewer->SetViewImages(true);
}

// The host that answers every picture with the word that it comes later.
void DelayEveryPicture(Viewer& v) {
    v.viewer->SetViewImages(true);
    v.viewer->SetOnImageRequest([](TObject*, const std::string&, TMemoryStream*& stream) {
        stream = DisplayGlobals().DelayedImageStream.get();
    });
}

// Loads the page of n items and the page of 4n; the time counted is both.
// Timed rounds of each pair of pages; the median of each is reported, as one
// load of a page can meet the machine busy elsewhere.
constexpr int GrowthRounds = 3;

double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Growth(benchmark::State& state, std::function<std::string(int)> make, void (*setUp)(Viewer&)) {
    TApplication::Initialize();
    const int n = static_cast<int>(state.range(0));
    const std::string small = make(n);
    const std::string large = make(4 * n);
    Viewer v;
    if (setUp) setUp(v);
    // The first load makes the default fonts; an untimed round of both pages
    // lets the heap grow to what they need, so that neither timed load pays
    // for the process's first touch of that memory.
    Clear(v);
    LoadSeconds(v, small);
    Clear(v);
    LoadSeconds(v, large);
    Clear(v);
    std::vector<double> smallRuns;
    std::vector<double> largeRuns;
    for (auto _ : state) {
        for (int round = 0; round < GrowthRounds; ++round) {
            smallRuns.push_back(LoadSeconds(v, small));
            Clear(v);
            largeRuns.push_back(LoadSeconds(v, large));
            Clear(v);
        }
        state.SetIterationTime(0);
    }
    const double smallMedian = Median(smallRuns);
    const double largeMedian = Median(largeRuns);
    state.counters["n_ms"] = 1000 * smallMedian;
    state.counters["4n_ms"] = 1000 * largeMedian;
    state.counters["ratio"] = smallMedian > 0 ? largeMedian / smallMedian : 0;
}

// What 20,000 face names cost a page: a page of that many distinct names
// (new ones each load) against an empty page, each loaded over an empty
// page in one viewer; the medians' difference is the figure.
void DistinctFacesOverEmpty(benchmark::State& state) {
    TApplication::Initialize();
    const int n = static_cast<int>(state.range(0));
    Viewer v;
    Clear(v);
    std::vector<double> empty;
    std::vector<double> faces;
    int load = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k) {
            const std::string page = FacesNamed("load" + std::to_string(load++), n);
            Clear(v);
            empty.push_back(LoadSeconds(v, EmptyPage()));
            faces.push_back(LoadSeconds(v, page));
        }
        state.SetIterationTime(0);
    }
    Clear(v);
    state.counters["empty_ms"] = 1000 * Median(empty);
    state.counters["faces_ms"] = 1000 * Median(faces);
    state.counters["faces_minus_empty_ms"] = 1000 * (Median(faces) - Median(empty));
}

// Peak resident size of one load beyond what the process held before it.
void PeakMemory(benchmark::State& state, std::function<std::string(int)> make, bool plainText) {
    TApplication::Initialize();
    const int n = static_cast<int>(state.range(0));
    const std::string source = make(n);
    const std::string file = std::filesystem::temp_directory_path() /
                             ("page_growth_" + std::to_string(getpid()) + ".txt");
    if (plainText) std::ofstream(file, std::ios::binary) << source;
    Viewer v;
    long extra = 0;
    for (auto _ : state) {
        Clear(v);
        // What an earlier load freed goes back to the system, or this load
        // would reuse it unseen.
        malloc_trim(0);
        const long before = bench_memory::StatusBytes("VmRSS");
        bench_memory::ResetPeak();
        if (plainText)
            v.viewer->LoadFileOfType(file, TEXTtype);
        else
            v.viewer->LoadHTMLFromBuffer(source.data(), static_cast<int>(source.size()));
        v.window.PaintTo(v.bitmap.DC(), 0, 0);
        extra = bench_memory::StatusBytes("VmHWM") - before;
        state.SetIterationTime(0);
    }
    Clear(v);
    if (plainText) std::filesystem::remove(file);
    state.counters["source_MB"] = static_cast<double>(source.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(extra) / 1e6;
    state.counters["bytes_per_line"] = static_cast<double>(extra) / n;
}

int RegisterPages() {
    struct Kind {
        const char* name;
        std::string (*make)(int);
        int n;
        // What the viewer needs besides the page; nil for nothing.
        void (*setUp)(Viewer&) = nullptr;
    };
    // The flat kinds go up to 4n = 100,000 items; the nested ones stop where
    // a table cell still holds a readable line.
    const Kind kinds[] = {
        {"floats", FloatsAmongWords, 25000},
        {"floats_only", FloatsOnly, 25000},
        {"inline_pictures", InlinePictures, 25000},
        {"pictures_without_src", PicturesWithoutSrc, 25000},
        {"self_naming_links", SelfNamingLinks, 25000},
        {"link_index", LinkIndex, 25000},
        {"delayed_pictures", DelayedPictures, 25000, DelayEveryPicture},
        {"one_delayed_picture", OneDelayedPicture, 25000, DelayEveryPicture},
        {"animated_pictures", AnimatedPictures, 25000, ShowPictures},
        {"input_fields", InputFields, 25000},
        {"nested_tables_with_floats", NestedTablesWithFloats, 800},
        {"long_alt", LongAlt, 25000},
        {"unclosed_nested_tables", UnclosedNestedTables, 2500},
        {"distinct_faces", DistinctFaces, 2500},
    };
    const char* divisorText = std::getenv("PAGE_GROWTH_DIVISOR");
    const int divisor = std::max(1, divisorText ? std::atoi(divisorText) : 1);
    for (const Kind& kind : kinds)
        benchmark::RegisterBenchmark((std::string("PageGrowth/") + kind.name).c_str(), Growth,
                                     kind.make, kind.setUp)
            ->Arg(std::max(1, kind.n / divisor))
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DistinctFaces/over_empty_page", DistinctFacesOverEmpty)
        ->Arg(std::max(1, 20000 / divisor))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PeakMemory/plain_text", PeakMemory, TextLines, true)
        ->Arg(std::max(1, 1000000 / divisor))
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("PeakMemory/pre", PeakMemory, PreLines, false)
        ->Arg(std::max(1, 1000000 / divisor))
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("PeakMemory/paragraphs", PeakMemory, Paragraphs, false)
        ->Arg(std::max(1, 200000 / divisor))
        ->UseManualTime()
        ->Iterations(1);
    return 0;
}

const int registered = RegisterPages();

}  // namespace
