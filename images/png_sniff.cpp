/*
 * Steps through a PNG's chunks until tRNS gives a transparent colour or the search fails. Walk
 * does the work and needs the stream at its start; PNGTransparentColorOfStream rewinds, catches
 * what Walk raises and puts the position back, while the file and byte forms supply a stream.
 */
#include "images/png_sniff.h"

#include <cstdint>
#include <cstring>

#include "images/image_kind.h"

namespace {

uint32_t BigEndian(const uint8_t* b) {
    // Bytes 00 00 01 2C give 256 + 44 = 300.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// Chunk lengths above 2^31 - 1 are not PNG; the walk stops there.
constexpr uint32_t MaxChunkLength = 0x7FFFFFFF;

bool Walk(TStream& stream, TColor& color) {
    uint8_t signature[8] = {};
    if (stream.Read(signature, 8) != 8 || GetImageKind(signature, 8) != ikPng) return false;
    int colorType = -1;
    uint8_t palette[256 * 3] = {};
    unsigned paletteEntries = 0;
    const int64_t size = stream.Size();
    for (;;) {
        uint8_t head[8];
        if (stream.Read(head, 8) != 8) return false;
        const uint32_t length = BigEndian(head);
        if (length > MaxChunkLength) return false;
        const int64_t dataStart = stream.Position();
        // Data and CRC must lie inside the stream.
        if (int64_t(length) + 4 > size - dataStart) return false;
        const uint8_t* type = head + 4;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            uint8_t header[13];
            if (length < 13 || stream.Read(header, 13) != 13) return false;
            colorType = header[9];
            if (colorType != 2 && colorType != 3) return false;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            // The count stays 0 until a PLTE is read, so for an indexed picture a tRNS ahead of it
            // is refused below.
            paletteEntries = length / 3 < 256 ? length / 3 : 256;
            if (stream.Read(palette, paletteEntries * 3) != paletteEntries * 3) return false;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (colorType == 3) {
                if (length == 0 || length > paletteEntries) return false;  // alpha past the palette
                // A tRNS of 3 bytes picks entry 2, at offset 6 of the palette.
                const uint8_t* entry = palette + 3 * (length - 1);
                color = RGB(entry[0], entry[1], entry[2]);
                return true;
            }
            if (colorType == 2) {
                uint8_t samples[6];
                if (length < 6 || stream.Read(samples, 6) != 6) return false;
                // Samples are 16-bit, high byte first, so the low bytes sit at 1, 3 and 5: 00 C8
                // gives 200.
                color = RGB(samples[1], samples[3], samples[5]);
                return true;
            }
            return false;  // before IHDR
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            return false;
        }
        // Counted from dataStart, so it is right however much of the chunk was read; the 4 is the
        // CRC.
        stream.SetPosition(dataStart + int64_t(length) + 4);
    }
}

}  // namespace

bool PNGTransparentColorOfStream(TStream& stream, TColor& color) {
    const int64_t position = stream.Position();
    bool found = false;
    try {
        stream.SetPosition(0);
        found = Walk(stream, color);
    } catch (const std::exception&) {
        found = false;
    }
    stream.SetPosition(position);
    return found;
}

bool PNGTransparentColorOfFile(const std::string& fileName, TColor& color) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        return PNGTransparentColorOfStream(file, color);
    } catch (const std::exception&) {
        return false;
    }
}

bool PNGTransparentColorOfBytes(const uint8_t* data, size_t size, TColor& color) {
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.SetPosition(0);
    return PNGTransparentColorOfStream(stream, color);
}
