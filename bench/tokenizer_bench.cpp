// Tokenizing speed of the HTML reader over generated documents of mixed
// text, tags with attributes, character references, comments and line ends.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/parse/tokenizer.h"

namespace {

// Repeats the pieces in order, then cuts the text to exactly size bytes, so the document may end
// in the middle of a tag or word.
std::string MakeDocument(size_t size) {
    static const char* const pieces[] = {
        "<p align=center>The lexicon entry describes a word and its uses, ",
        "with <b>bold</b> and <i>italic</i> words &amp; a few references like &nbsp;and &#65;.\r\n",
        "<a href=\"entries/word%20list.htm#top\" target=_top>see also</a> ",
        "<font color=#FF0000 size=+1 face=\"Times New Roman\">red text</font>\r\n",
        "<table border=1 cellpadding=2 width=\"90%\"><tr><td width=50% valign=top>cell one</td>",
        "<td bgcolor=silver>cell &lt;two&gt;</td></tr></table>\r\n",
        "<!-- a comment between blocks -->\r\n",
        "<img src=\"pics/map.gif\" alt=\"A &amp; B\" width=120 height=80 usemap=#m>\r\n",
        "Plain running text of the entry continues over several lines, as lexicon texts do,   \r\n",
        "with blanks, punctuation; numbers 1999 and 2024, and &copy; signs.</p>\r\n",
        "<h2>Heading of a section</h2><ul><li>first<li>second &hellip;</ul>\r\n",
    };
    std::string text;
    // The last piece overshoots size by less than its own length, which is below 256, so the
    // string never has to grow.
    text.reserve(size + 256);
    for (size_t i = 0; text.size() < size; ++i) text += pieces[i % std::size(pieces)];
    text.resize(size);
    return text;
}

// One reader serves all iterations, each a full pass from Start to Finish over the same buffer.
// The document must outlive the loop, as the reader is given a pointer to its data.
void TokenizeDocument(benchmark::State& state) {
    const std::string document = MakeDocument(static_cast<size_t>(state.range(0)));
    HtmlReader reader;
    size_t symbols = 0;
    for (auto _ : state) {
        reader.Start(skBuffer, document.data(), static_cast<int>(document.size()));
        reader.ReadCharSkipComments();
        // The end symbol stops the loop and is not counted. The count adds up over all iterations
        // and only keeps the work from being optimised away.
        for (reader.NextSymbol(); reader.CurrentSymbol != SymEof; reader.NextSymbol()) ++symbols;
        reader.Finish();
    }
    benchmark::DoNotOptimize(symbols);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document.size()));
}

}  // namespace

// Sizes of 1 MB and 10 MB: similar bytes per second for both mean the time grows linearly with
// length.
BENCHMARK(TokenizeDocument)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
