// Parse and layout speed of whole documents: a generated 1 MB lexicon-like
// page (headings, paragraphs with fonts and links, lists, preformatted
// blocks) and the largest page of the git-doc package. Parse alone, and
// parse followed by layout at 800 pixels, each from the HTML text in memory.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/builder/parse_entry.h"
#include "engine/document/section_list.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/string_list.h"

namespace {

// Read by RealPage alone; when the file is absent that benchmark is skipped, and Generated still
// runs.
const char* const kLargestRealPage = "/usr/share/doc/git-doc/git-config.html";

// Appends whole sections until the text reaches size, so the result overshoots by up to one
// section plus the closing tags. The word counter w runs on through the whole document, so link
// targets vary between paragraphs.
std::string GeneratedDocument(size_t size) {
    static const char* const words[] = {"lexicon", "entry", "describes", "a",     "word",
                                        "and",     "its",   "uses",      "with",  "examples",
                                        "of",      "the",   "language",  "1999,", "see"};
    std::string html = "<html><head><title>Generated</title></head><body bgcolor=white>\n";
    int w = 0;
    for (int section = 0; html.size() < size; ++section) {
        html += "<h2><a name=s" + std::to_string(section) + ">Section " + std::to_string(section) +
                "</a></h2>\n";
        for (int p = 0; p < 4; ++p) {
            html += "<p>";
            for (int k = 0; k < 90; ++k, ++w) {
                // Each cycle of 11 words opens and closes bold (3 to 5), a link (6 to 8) and a
                // font (9 to 10). The 90 words end at k = 89, where 89 % 11 is 1, so no tag stays
                // open past its paragraph. Another word count could break that.
                switch (k % 11) {
                    case 3:
                        html += "<b>";
                        break;
                    case 5:
                        html += "</b>";
                        break;
                    case 6:
                        html += "<a href=\"entry" + std::to_string(w % 97) + ".htm\">";
                        break;
                    case 8:
                        html += "</a>";
                        break;
                    case 9:
                        html += "<font size=+1 color=#804020>";
                        break;
                    case 10:
                        html += "</font>";
                        break;
                    default:
                        break;
                }
                html += words[w % std::size(words)];
                html += k % 17 == 16 ? "\n" : " ";
            }
            html += "\n";
        }
        html += "<ul><li>first item<li>second <i>item</i><ol><li>nested</ol></ul>\n";
        html += "<pre>\n  code line one\n  code &lt;two&gt;\n</pre>\n<hr>\n";
    }
    return html + "</body></html>\n";
}

// A file that can't be opened gives an empty string, not an error; RealPage relies on this.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Builds a fresh document per call and hands it to the caller. The anchor list lives only for the
// duration of the call.
std::unique_ptr<TSectionList> Parse(const std::string& html) {
    auto doc = std::make_unique<TSectionList>();
    doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed, clWhite,
                  true);
    TStringList anchors;
    ParseDocumentFromBuffer(doc.get(), &anchors, html.data(), static_cast<int>(html.size()),
                            nullptr, nullptr, nullptr);
    return doc;
}

// Both modes parse in every iteration, so the cost of layout is the difference between the two
// arguments.
void Run(benchmark::State& state, const std::string& html, bool layout) {
    EnsureGuiApplication();
    TCanvas canvas;
    int height = 0;
    for (auto _ : state) {
        auto doc = Parse(html);
        if (layout) {
            int maxWidth = 0;
            int cursor = 0;
            height = doc->Layout(&canvas, 0, 800, maxWidth, cursor);
        }
        benchmark::DoNotOptimize(doc.get());
        // Freeing the model is not part of the figure.
        state.PauseTiming();
        // Reset while the clock is paused; left to the end of the loop body, the destructor would
        // run after ResumeTiming and be timed.
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(html.size()));
    state.counters["bytes"] = static_cast<double>(html.size());
    if (layout) state.counters["height"] = height;
}

void Generated(benchmark::State& state) {
    // Static, because the library may call this function several times to settle the iteration
    // count; the text is built only once.
    static const std::string html = GeneratedDocument(1 << 20);
    Run(state, html, state.range(0) != 0);
}

void RealPage(benchmark::State& state) {
    static const std::string html = ReadFile(kLargestRealPage);
    // Returns before the timing loop, so a missing page shows as skipped and not as a very fast
    // parse.
    if (html.empty()) {
        state.SkipWithError("git-doc is not installed (scripts/install-deps)");
        return;
    }
    Run(state, html, state.range(0) != 0);
}

}  // namespace

// Argument 0: parse only; 1: parse and layout.
BENCHMARK(Generated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RealPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
