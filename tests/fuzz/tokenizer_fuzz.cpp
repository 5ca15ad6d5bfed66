// Any byte sequence is a document: the reader must reach SymEof (or the parse
// error of an open comment) without reading outside the data, looping or
// crashing, with and without an include handler.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/parse/tokenizer.h"

namespace {

void Tokenize(HtmlReader& reader, const uint8_t* data, size_t size, bool withInclude, bool pre) {
    static const std::string answer = "<b>included</b> &amp; <!--#nested --> text <p align=x";
    TIncludeType include = nullptr;
    if (withInclude) {
        include = [](TObject*, const std::string&, std::unique_ptr<TStrings>, const char*& buffer,
                     int& buffSize) {
            buffer = answer.data();
            buffSize = static_cast<int>(answer.size());
        };
    }
    reader.Start(skBuffer, reinterpret_cast<const char*>(data), static_cast<int>(size),
                 std::move(include));
    reader.PreMode = pre;
    try {
        reader.ReadCharSkipComments();
        // Every symbol consumes at least one character of the data or of an
        // included answer, so the two bound the loop.
        const size_t limit = (size + 1) * (answer.size() + 1);
        for (size_t steps = 0; steps <= limit; ++steps) {
            reader.NextSymbol();
            if (reader.CurrentSymbol == SymEof) break;
        }
        if (reader.CurrentSymbol != SymEof) __builtin_trap();
    } catch (const EParseError&) {
    }
    reader.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    HtmlReader reader;
    Tokenize(reader, data, size, false, false);
    Tokenize(reader, data, size, true, false);
    Tokenize(reader, data, size, true, true);
    return 0;
}
