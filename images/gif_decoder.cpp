#include "images/gif_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounded reading of the file's bytes: running out inside a block fails the pass.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }
    size_t Position() const { return pos_; }
    size_t Left() const { return size_ - pos_; }
    const uint8_t* Here() const { return data_ + pos_; }

    uint8_t Byte() {
        Need(1);
        return data_[pos_++];
    }
    uint8_t Peek(size_t offset) const { return data_[pos_ + offset]; }
    int Word() {
        Need(2);
        int value = data_[pos_] | (data_[pos_ + 1] << 8);
        pos_ += 2;
        return value;
    }
    void Read(void* target, size_t count) {
        Need(count);
        std::memcpy(target, data_ + pos_, count);
        pos_ += count;
    }
    void Skip(size_t count) {
        Need(count);
        pos_ += count;
    }
    void Need(size_t count) const {
        if (count > size_ - pos_) throw EGIFCorrupt();
    }
    // Sub-blocks up to and including the zero-length terminator.
    void SkipSubBlocks() {
        for (;;) {
            uint8_t length = Byte();
            if (length == 0) return;
            Skip(length);
        }
    }
    void AppendSubBlocks(std::string& text) {
        for (;;) {
            uint8_t length = Byte();
            if (length == 0) return;
            Need(length);
            text.append(reinterpret_cast<const char*>(data_ + pos_), length);
            pos_ += length;
        }
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Codes of the image data, least significant bit first, across sub-blocks
// of any length (one-byte sub-blocks included).
class CodeReader {
  public:
    explicit CodeReader(ByteReader& in) : in_(in) {}

    // The next code of size bits; -1 when the data's terminator comes first.
    int Read(int size) {
        while (bits_ < size) {
            if (blockLeft_ == 0) {
                if (finished_) return -1;
                blockLeft_ = in_.Byte();
                if (blockLeft_ == 0) {
                    finished_ = true;
                    return -1;
                }
                in_.Need(blockLeft_);
            }
            acc_ |= static_cast<uint32_t>(in_.Byte()) << bits_;
            bits_ += 8;
            --blockLeft_;
        }
        int code = static_cast<int>(acc_ & ((1u << size) - 1));
        acc_ >>= size;
        bits_ -= size;
        return code;
    }
    // Moves past the rest of the data, terminator included.
    void SkipRest() {
        if (finished_) return;
        in_.Skip(blockLeft_);
        blockLeft_ = 0;
        in_.SkipSubBlocks();
        finished_ = true;
    }

  private:
    ByteReader& in_;
    uint32_t acc_ = 0;
    int bits_ = 0;
    size_t blockLeft_ = 0;
    bool finished_ = false;
};

constexpr int InterlaceStart[4] = {0, 4, 2, 1};
constexpr int InterlaceStep[4] = {8, 8, 4, 2};

// Where the decoded indices go: row by row, in interlaced order when asked.
class PixelSink {
  public:
    explicit PixelSink(TGIFFrameData& frame)
        : width_(frame.Width),
          height_(frame.Height),
          interlaced_(frame.Interlaced),
          transparent_(frame.Transparent),
          transparentIndex_(frame.TransparentIndex),
          indices_(frame.Indices.data()),
          mask_(frame.Mask.data()) {
        done_ = width_ <= 0 || height_ <= 0;
    }

    bool Done() const { return done_; }

    // Stores count indices (given last first, as the code's string is built);
    // answers false once every row has been written.
    bool PutReversed(const uint16_t* top, int count) {
        while (count > 0) {
            int n = std::min(count, width_ - x_);
            size_t at =
                static_cast<size_t>(row_) * static_cast<size_t>(width_) + static_cast<size_t>(x_);
            uint8_t* out = indices_ + at;
            for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(top[-i]);
            if (transparent_) {
                uint8_t* m = mask_ + at;
                for (int i = 0; i < n; ++i) m[i] = out[i] == transparentIndex_;
            }
            top -= n;
            count -= n;
            x_ += n;
            if (x_ == width_ && !NextRow()) return false;
        }
        return true;
    }

  private:
    bool NextRow() {
        x_ = 0;
        if (!interlaced_) {
            if (++row_ >= height_) done_ = true;
            return !done_;
        }
        row_ += InterlaceStep[pass_];
        // A pass stepping past the last row, or one whose first row is not
        // inside the image, gives way to the next.
        while (row_ >= height_) {
            if (++pass_ >= 4) {
                done_ = true;
                return false;
            }
            row_ = InterlaceStart[pass_];
        }
        return true;
    }

    int width_, height_;
    bool interlaced_, transparent_;
    uint8_t transparentIndex_;
    uint8_t* indices_;
    uint8_t* mask_;
    int x_ = 0, row_ = 0, pass_ = 0;
    bool done_ = false;
};

constexpr int MaxCodes = 4096;

void DecodeLZW(ByteReader& in, TGIFFrameData& frame) {
    const int minCodeSize = in.Byte();
    if (minCodeSize > 11) throw EGIFCorrupt();
    CodeReader codes(in);
    PixelSink sink(frame);
    if (sink.Done()) {  // a frame without pixels: only its data is walked
        codes.SkipRest();
        return;
    }

    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    uint16_t prefix[MaxCodes];
    uint16_t suffix[MaxCodes];
    uint16_t stack[MaxCodes + 1];
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<uint16_t>(i);
    int codeSize = 0, limit = 0, freeCode = 0;
    auto reset = [&] {
        codeSize = minCodeSize + 1;
        limit = 2 * clear;
        freeCode = clear + 2;
    };
    reset();

    // The first code after a clear (repeated clears count as one) is a root
    // that is given out as it is. Answers false at the end of the pixels.
    int previous = 0, first = 0;
    auto startString = [&](int code) {
        while (code == clear) code = codes.Read(codeSize);
        // The end code, the terminator, or a code no table defines yet.
        if (code < 0 || code >= clear) return false;
        previous = first = code;
        uint16_t root = static_cast<uint16_t>(code);
        return sink.PutReversed(&root, 1);
    };

    bool more = startString(codes.Read(codeSize));
    while (more) {
        int code = codes.Read(codeSize);
        if (code < 0 || code == end) break;
        if (code == clear) {
            reset();
            more = startString(clear);
            continue;
        }
        // A code above the next free one is undefined: the data is broken
        // here and the pixels end, keeping those already decoded.
        if (code > freeCode) break;
        const int incoming = code;
        int sp = 0;
        if (code == freeCode) {
            stack[sp++] = static_cast<uint16_t>(first);
            code = previous;
        }
        // Each entry's prefix is an older code, so the chain ends; the bound
        // guards the stack all the same.
        while (code >= clear) {
            if (sp >= MaxCodes) throw EGIFCorrupt();
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[sp++] = static_cast<uint16_t>(first);
        if (freeCode < MaxCodes) {
            suffix[freeCode] = static_cast<uint16_t>(first);
            prefix[freeCode] = static_cast<uint16_t>(previous);
            ++freeCode;
            if (freeCode >= limit && limit < MaxCodes) {
                limit *= 2;
                ++codeSize;
            }
        }
        previous = incoming;
        more = sink.PutReversed(stack + sp - 1, sp);
    }
    codes.SkipRest();
}

void CheckArea(int64_t width, int64_t height, int64_t cap) {
    if (width * height > cap) throw EGIFCorrupt("GIF image too large");
}

void ReadImage(ByteReader& in, ParsedGIF& gif, const uint8_t graphicControl[6], bool scanOnly,
               int64_t& totalPixels, TGIFFrameData& frame) {
    frame.Left = in.Word();
    frame.Top = in.Word();
    frame.Width = in.Word();
    frame.Height = in.Word();
    const uint8_t packed = in.Byte();
    CheckArea(frame.Width, frame.Height, MaxGIFPixels);
    totalPixels += int64_t(frame.Width) * frame.Height;
    if (totalPixels > MaxGIFTotalPixels) throw EGIFCorrupt("GIF image too large");

    if (packed & 0x80) {
        frame.HasLocalTable = true;
        frame.ColorBits = (packed & 7) + 1;
        const size_t bytes = size_t(3) << frame.ColorBits;
        in.Need(bytes);
        if (!scanOnly) {
            frame.LocalTable = std::make_unique<TGIFColorTable>();
            std::memcpy(frame.LocalTable->data(), in.Here(), bytes);
        }
        in.Skip(bytes);
    }
    frame.Interlaced = (packed & 0x40) != 0;

    const uint8_t control = graphicControl[1];
    frame.Disposal = static_cast<uint8_t>((control & 0x1C) >> 2);
    if (frame.Disposal > 3) frame.Disposal = 2;  // undefined methods restore the background
    frame.Delay = (graphicControl[2] | (graphicControl[3] << 8)) * 10;
    frame.Transparent = (control & 1) != 0;
    frame.TransparentIndex = graphicControl[4];

    if (scanOnly) {
        in.Byte();  // code size
        in.SkipSubBlocks();
        while (!in.AtEnd() && in.Peek(0) == 0) in.Skip(1);
        return;
    }

    frame.UsedColors = 1 << (frame.HasLocalTable ? frame.ColorBits : gif.ColorBits);
    const size_t pixels = size_t(frame.Width) * size_t(frame.Height);
    frame.Indices.assign(pixels, 0);
    if (frame.Transparent) frame.Mask.assign(pixels, 0);
    DecodeLZW(in, frame);
}

}  // namespace

bool ParseGIF(const uint8_t* data, size_t size, bool scanOnly, ParsedGIF& gif) {
    gif = ParsedGIF{};
    if (!data || size < 3 || std::memcmp(data, "GIF", 3) != 0) return false;
    ByteReader in(data, size);
    in.Skip(6);

    gif.ScreenWidth = in.Word();
    gif.ScreenHeight = in.Word();
    const uint8_t packed = in.Byte();
    in.Skip(2);  // background index, aspect
    if (packed & 0x80) {
        gif.HasGlobalTable = true;
        gif.ColorBits = (packed & 7) + 1;
        in.Read(gif.GlobalColorTable.data(), size_t(3) << gif.ColorBits);
    }

    uint8_t graphicControl[6] = {};
    std::string comment;
    int64_t totalPixels = 0;
    bool more = true;
    while (more && !in.AtEnd()) {
        switch (in.Byte()) {
            case 0x21:
                switch (in.Byte()) {
                    case 0x01:  // plain text: header and text sub-blocks
                        in.SkipSubBlocks();
                        break;
                    case 0xF9:
                        in.Read(graphicControl, 6);
                        break;
                    case 0xFE:
                        in.AppendSubBlocks(comment);
                        break;
                    case 0xFF:
                        in.Need(12);
                        if (in.Peek(0) == 11 &&
                            std::memcmp(in.Here() + 1, "NETSCAPE2.0", 11) == 0) {
                            in.Need(17);
                            gif.LoopCount = in.Peek(14) | (in.Peek(15) << 8);
                            in.Skip(17);
                        } else {
                            in.SkipSubBlocks();
                        }
                        break;
                    default:
                        more = false;
                }
                break;
            case 0x2C: {
                if (gif.Frames.size() >= MaxGIFFrames) {
                    more = false;
                    break;
                }
                TGIFFrameData& frame = gif.Frames.emplace_back();
                ReadImage(in, gif, graphicControl, scanOnly, totalPixels, frame);
                gif.ColorBits = std::max(gif.ColorBits, frame.ColorBits);
                gif.HasTransparency = gif.HasTransparency || frame.Transparent;
                frame.Comment = std::move(comment);
                comment.clear();
                std::memset(graphicControl, 0, sizeof graphicControl);
                break;
            }
            default:  // the trailer, and any byte that starts no block we know
                more = false;
        }
    }

    int64_t width = gif.ScreenWidth, height = gif.ScreenHeight;
    for (const TGIFFrameData& frame : gif.Frames) {
        width = std::max<int64_t>(width, int64_t(frame.Left) + frame.Width);
        height = std::max<int64_t>(height, int64_t(frame.Top) + frame.Height);
    }
    CheckArea(width, height, MaxGIFPixels);
    gif.Width = static_cast<int>(width);
    gif.Height = static_cast<int>(height);
    if (!scanOnly && gif.Frames.empty()) throw EGIFCorrupt("GIF image has no frames");
    return true;
}

std::vector<int> GIFInterlacedRowOrder(int height) {
    std::vector<int> rows;
    for (int pass = 0; pass < 4; ++pass)
        for (int row = InterlaceStart[pass]; row < height; row += InterlaceStep[pass])
            rows.push_back(row);
    return rows;
}
