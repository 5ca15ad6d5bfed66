#pragma once

// Builds GIF files in tests: the header, tables and blocks as given, and image
// data coded with literal codes only (the widths grow as a decoder's do), so
// every index sequence and sub-block size can be written down exactly.

#include <cstdint>
#include <string>
#include <vector>

struct GifBuilder {
    std::vector<uint8_t> bytes;

    void Byte(int b) { bytes.push_back(static_cast<uint8_t>(b)); }
    void Word(int w) {
        Byte(w & 0xFF);
        Byte((w >> 8) & 0xFF);
    }
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }

    // Header and logical screen with a global table of 2^bits colours (bits 0: none).
    GifBuilder& Header(int width, int height, int bits, const std::vector<uint32_t>& colors = {},
                       const char* version = "GIF89a") {
        Text(version);
        Word(width);
        Word(height);
        Byte(bits > 0 ? 0x80 | (bits - 1) : 0);
        Byte(0);
        Byte(0);
        if (bits > 0) Table(bits, colors);
        return *this;
    }
    // Colours as 0xRRGGBB; missing entries are black.
    void Table(int bits, const std::vector<uint32_t>& colors) {
        for (int i = 0; i < (1 << bits); ++i) {
            uint32_t c = i < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(i)] : 0;
            Byte((c >> 16) & 0xFF);
            Byte((c >> 8) & 0xFF);
            Byte(c & 0xFF);
        }
    }
    GifBuilder& Control(int disposal, int delay, int transparentIndex = -1) {
        Byte(0x21);
        Byte(0xF9);
        Byte(4);
        Byte((disposal << 2) | (transparentIndex >= 0 ? 1 : 0));
        Word(delay);
        Byte(transparentIndex >= 0 ? transparentIndex : 0);
        Byte(0);
        return *this;
    }
    GifBuilder& Loop(int count) {
        Byte(0x21);
        Byte(0xFF);
        Byte(11);
        Text("NETSCAPE2.0");
        Byte(3);
        Byte(1);
        Word(count);
        Byte(0);
        return *this;
    }
    GifBuilder& Comment(const std::string& text) {
        Byte(0x21);
        Byte(0xFE);
        Byte(static_cast<int>(text.size()));
        Text(text);
        Byte(0);
        return *this;
    }
    // An image; pixels row by row in the order the data carries them.
    GifBuilder& Image(int left, int top, int width, int height, const std::vector<int>& pixels,
                      int codeSize = 2, bool interlaced = false, int localBits = 0,
                      const std::vector<uint32_t>& local = {}, int subBlock = 255,
                      bool withEnd = true) {
        Byte(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        Byte((localBits > 0 ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
        if (localBits > 0) Table(localBits, local);
        Data(codeSize, pixels, subBlock, withEnd);
        return *this;
    }
    // Image data: clear, literal codes, end; sub-blocks of at most subBlock bytes.
    void Data(int codeSize, const std::vector<int>& pixels, int subBlock = 255, bool withEnd = true,
              int leadingClears = 1) {
        Byte(codeSize);
        std::vector<uint8_t> packed;
        uint32_t acc = 0;
        int bits = 0;
        int size = codeSize + 1, clear = 1 << codeSize, freeCode = clear + 2, limit = 2 * clear;
        auto put = [&](int code) {
            acc |= static_cast<uint32_t>(code) << bits;
            bits += size;
            while (bits >= 8) {
                packed.push_back(static_cast<uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < leadingClears; ++i) put(clear);
        for (size_t i = 0; i < pixels.size(); ++i) {
            put(pixels[i]);
            if (i > 0 && freeCode < 4096) {
                ++freeCode;
                if (freeCode >= limit && limit < 4096) {
                    limit *= 2;
                    ++size;
                }
            }
        }
        if (withEnd) put(clear + 1);
        if (bits > 0) packed.push_back(static_cast<uint8_t>(acc & 0xFF));
        for (size_t at = 0; at < packed.size(); at += static_cast<size_t>(subBlock)) {
            size_t n = std::min(packed.size() - at, static_cast<size_t>(subBlock));
            Byte(static_cast<int>(n));
            bytes.insert(bytes.end(), packed.begin() + static_cast<long>(at),
                         packed.begin() + static_cast<long>(at + n));
        }
        Byte(0);
    }
    GifBuilder& Trailer() {
        Byte(0x3B);
        return *this;
    }
};
