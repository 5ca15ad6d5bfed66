// Any bytes as index.idx: the string-columns reader must give every column
// one item per line, whatever the line ends, commas and bytes.

#include <cstddef>
#include <cstdint>

#include "app/string_columns.h"
#include "platform/runtime/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int64_t>(size));
    stream.SetPosition(0);
    TBvstringcolums columns(nullptr, 2);
    columns.LoadColumnsFromStream(stream);
    if (columns.Columns(0).Count() != columns.Columns(1).Count()) __builtin_trap();
    TStringList lines;
    stream.SetPosition(0);
    lines.LoadFromStream(stream);
    if (columns.Columns(0).Count() != lines.Count()) __builtin_trap();
    return 0;
}
