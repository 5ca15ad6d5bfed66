/*
 * Sorts images by their leading bytes and picks the transparent colour out of a GIF89a without
 * decoding it. The file functions open a stream and pass on its bytes or the stream itself; the
 * colour search asks GetImageKind first, so other data is turned down before any offset is worked
 * out from it.
 */
#include "images/image_kind.h"

#include <cstring>

TImageKind GetImageKind(const uint8_t* bytes, size_t size) {
    uint8_t b[5] = {};
    if (bytes) std::memcpy(b, bytes, size < 5 ? size : 5);
    if (std::memcmp(b, "GIF8", 4) == 0) return b[4] == '9' ? ikGif89a : ikGif;
    if (b[0] == 'B' && b[1] == 'M') return ikBmp;
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return ikPng;
    if (b[0] == 0xFF && b[1] == 0xD8) return ikJpeg;
    return ikUnknown;
}

TImageKind GetFileImageKind(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    uint8_t head[11] = {};
    file.Read(head, sizeof head);
    return GetImageKind(head, sizeof head);
}

bool GIFTransparentColorOfStream(TStream& stream, TColor& color) {
    // 790 bytes hold the screen, the largest global table and the extension.
    uint8_t b[790] = {};
    const int64_t position = stream.Position();
    stream.SetPosition(0);
    stream.Read(b, sizeof b);
    stream.SetPosition(position);
    if (GetImageKind(b, sizeof b) != ikGif89a) return false;
    // Low bits of 7 in byte 10 mean 256 entries: the extension then starts at 13 + 768 = 781, and
    // the last byte looked at, p + 6, is 787, still inside b.
    const size_t entries = size_t(1) << ((b[10] & 7) + 1);
    const size_t p = 13 + 3 * entries;  // at most 781
    if (b[p] != 0x21 || b[p + 1] != 0xF9 || (b[p + 3] & 1) == 0) return false;
    const size_t at = 13 + 3 * size_t(b[p + 6]);
    color = RGB(b[at], b[at + 1], b[at + 2]);
    return true;
}

bool GIFTransparentColorOfFile(const std::string& fileName, TColor& color) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        return GIFTransparentColorOfStream(file, color);
    } catch (const std::exception&) {
        return false;
    }
}
