#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/jpeg_image.h"
#include "platform/graphics/screen.h"

// JPEG loading: our path (libjpeg through the wrapper into a 24-bit bitmap)
// against bare libjpeg-turbo decoding the same bytes into a plain buffer.

namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(std::string(LEX_TESTDATA_DIR) + "/images/jpeg/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<std::vector<uint8_t>>& Files() {
    static const std::vector<std::vector<uint8_t>> files = {
        ReadFile("testorig.jpg"), ReadFile("testimgint.jpg"), ReadFile("testimgari.jpg")};
    return files;
}

void BM_JpegOurs(benchmark::State& state) {
    EnsureGuiApplication();
    for (auto _ : state) {
        for (const auto& file : Files()) {
            TJpegMod jpeg;
            jpeg.LoadFromBytes(file.data(), file.size());
            auto bitmap = jpeg.TakeBitmap();
            benchmark::DoNotOptimize(bitmap.get());
        }
    }
}
BENCHMARK(BM_JpegOurs);

void BM_JpegLibjpeg(benchmark::State& state) {
    // Kept across files and iterations, so resize reuses the memory once it has grown to the
    // largest image.
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        for (const auto& file : Files()) {
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr errors;
            cinfo.err = jpeg_std_error(&errors);
            jpeg_create_decompress(&cinfo);
            jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
            jpeg_read_header(&cinfo, TRUE);
            // Gives three bytes per pixel in blue, green, red order; it must be set between
            // reading the header and starting.
            cinfo.out_color_space = JCS_EXT_BGR;
            jpeg_start_decompress(&cinfo);
            // The output size is settled by jpeg_start_decompress. Rows are packed without
            // padding, so a width of 227 takes 681 bytes.
            const size_t rowBytes = size_t(cinfo.output_width) * 3;
            pixels.resize(rowBytes * cinfo.output_height);
            // Each read advances output_scanline, which both picks the next row's address and ends
            // the loop.
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_decompress(&cinfo);
            jpeg_destroy_decompress(&cinfo);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
}
BENCHMARK(BM_JpegLibjpeg);

}  // namespace
