/*
 * Times two GIF decoders over the same byte vectors. Files() reads the files on its first call and
 * keeps them, and each iteration of either benchmark goes through the whole set once, so the byte
 * rates worked out from TotalBytes() compare directly. Giflib pulls its input through ReadMemory,
 * which copies from a MemoryInput cursor.
 */
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/gif_decoder.h"

// GIF decoding of the animated test files, ours against giflib's DGifSlurp
// over the same bytes in memory: every frame's indices, no drawing.

namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(std::string(LEX_TESTDATA_DIR) + "/images/gif/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<std::vector<uint8_t>>& Files() {
    static const std::vector<std::vector<uint8_t>> files = {
        ReadFile("fire.gif"), ReadFile("welcome2.gif"), ReadFile("sample_2_animation.gif")};
    return files;
}

int64_t TotalBytes() {
    int64_t n = 0;
    for (const auto& f : Files()) n += static_cast<int64_t>(f.size());
    return n;
}

void BM_GifOurs(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& file : Files()) {
            ParsedGIF gif;
            ParseGIF(file.data(), file.size(), false, gif);
            benchmark::DoNotOptimize(gif.Frames.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_GifOurs);

struct MemoryInput {
    const std::vector<uint8_t>* data;
    size_t position;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // Near the end a read is cut to what is left: with 10 bytes remaining and 255 asked for, it
    // copies and returns 10, and 0 after that. The position never passes the size, so the unsigned
    // subtraction cannot wrap.
    size_t n = std::min(static_cast<size_t>(count), in->data->size() - in->position);
    std::memcpy(buffer, in->data->data() + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}

void BM_GifGiflib(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& file : Files()) {
            // A new cursor for each file starts at its first byte; it must outlive the handle,
            // which keeps only its address.
            MemoryInput input{&file, 0};
            int error = 0;
            GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
            if (!gif) continue;
            DGifSlurp(gif);
            benchmark::DoNotOptimize(gif->SavedImages);
            DGifCloseFile(gif, &error);
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_GifGiflib);

}  // namespace
