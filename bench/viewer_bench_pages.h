#pragma once

// What the viewer benchmarks load: a generated page of lexicon entries, real
// pages read from files, and one viewer of one screen that every load goes
// into, as in the program.

#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics/bitmap.h"
#include "viewer/quellon.h"

namespace viewer_bench {

constexpr int ScreenWidth = 1000;
constexpr int ScreenHeight = 800;

// Paragraphs of mixed fonts and links, the way lexicon entries mix bold
// terms, italic examples and cross references, with a small list each, up
// to size bytes.
inline std::string GeneratedDocument(size_t size) {
    std::string html = "<HTML><HEAD><TITLE>Generated</TITLE></HEAD><BODY BGCOLOR=WHITE>\n";
    int n = 0;
    while (html.size() < size) {
        ++n;
        html += "<H2>Entry " + std::to_string(n) + "</H2>\n<P>The <B>entry " + std::to_string(n) +
                "</B> describes an animal of the lexicon, with <I>its Latin name</I> and a few "
                "words about where it lives and what it eats. See also <A HREF=\"e" +
                std::to_string(n + 1) +
                ".htm\">the next entry</A> and the <A HREF=\"index.htm\">index</A>. It lives in "
                "woods, fields and rivers, <FONT SIZE=+1>grows to a fair size</FONT> and is "
                "seen at dusk more often than by day.\n<UL><LI>Length: up to a metre<LI>Weight: "
                "a few kilograms<LI>Age: ten years and more</UL>\n";
    }
    return html + "</BODY></HTML>\n";
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window is made once, outside any timing.
struct Viewer {
    TPanel window{nullptr};
    TQuellon* viewer = nullptr;
    TBitmap bitmap{ScreenWidth, ScreenHeight};
    Viewer() {
        window.SetBevelOuter(bvNone);
        window.SetBounds(0, 0, ScreenWidth, ScreenHeight);
        viewer = new TQuellon(&window);
        viewer->SetParent(&window);
        viewer->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    }
};

}  // namespace viewer_bench
