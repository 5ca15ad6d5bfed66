#include "images/gif_decoder.h"

#include <gtest/gtest.h>

#include "images/gif_builder.h"
#include "images/gif_image.h"
#include "platform/runtime/streams.h"
#include "platform/windowing/application.h"

namespace {

// A false return is recorded as a failure but does not stop the test, and the gif comes back as
// far as it was filled. A test should therefore check the frame count with ASSERT_EQ before it
// indexes Frames. EGIFCorrupt is not caught here and ends the calling test.
ParsedGIF Parse(const std::vector<uint8_t>& bytes, bool scanOnly = false) {
    ParsedGIF gif;
    EXPECT_TRUE(ParseGIF(bytes.data(), bytes.size(), scanOnly, gif));
    return gif;
}

// Copies into ints, so the result compares directly with braced lists and with the pixel vectors
// handed to GifBuilder.
std::vector<int> Indices(const TGIFFrameData& frame) {
    return std::vector<int>(frame.Indices.begin(), frame.Indices.end());
}

// Gives 0 to n - 1, so a pixel's value is also its position in the data; empty when n is 0.
std::vector<int> Iota(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

TEST(GifInterlace, RowOrders) {
    struct Case {
        int height;
        std::vector<int> rows;
    };
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1. Height 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9. The small
    // heights are the ones where a pass has no row at all.
    const Case cases[] = {
        {1, {0}},          {2, {0, 1}},          {3, {0, 2, 1}},  // the pass from row 4 is skipped
        {4, {0, 2, 1, 3}}, {5, {0, 4, 2, 1, 3}}, {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GIFInterlacedRowOrder(c.height), c.rows) << c.height;
        // The decoder fills the rows in that order: the data's n-th row holds the value n.
        std::vector<int> pixels;
        // With height 5 the data carries 0, 1, 2, 3, 4 and the row order is 0, 4, 2, 1, 3, so
        // value 1 has to land in row 4 and value 3 in row 1. The image is one pixel wide, which
        // makes a row a single index.
        for (int i = 0; i < c.height; ++i) pixels.push_back(i);
        GifBuilder b;
        // Code size 4 puts the clear code at 16, leaving 0 to 15 as literals; the largest value
        // used here is 9.
        b.Header(1, c.height, 4).Image(0, 0, 1, c.height, pixels, 4, true).Trailer();
        ParsedGIF gif = Parse(b.bytes);
        ASSERT_EQ(gif.Frames.size(), 1u);
        for (int n = 0; n < c.height; ++n)
            EXPECT_EQ(gif.Frames[0].Indices[static_cast<size_t>(c.rows[static_cast<size_t>(n)])], n)
                << "height " << c.height << " data row " << n;
    }
}

TEST(GifBlocks, LoopCountsDelaysAndDisposals) {
    struct Case {
        int loopExtension;  // -1: none
        int loopCount;
    };
    // Without a loop block the count is 1, which differs from a block that carries 0. The scan has
    // to report the same counts, as it passes over the same blocks.
    for (Case c : {Case{-1, 1}, Case{0, 0}, Case{5, 5}, Case{65535, 65535}}) {
        GifBuilder b;
        b.Header(1, 1, 1);
        if (c.loopExtension >= 0) b.Loop(c.loopExtension);
        b.Image(0, 0, 1, 1, {1}).Trailer();
        EXPECT_EQ(Parse(b.bytes).LoopCount, c.loopCount);
        EXPECT_EQ(Parse(b.bytes, true).LoopCount, c.loopCount);
    }

    // Methods 4 to 7 are undefined and read as 2 (restore to background).
    const int expected[8] = {0, 1, 2, 3, 2, 2, 2, 2};
    GifBuilder b;
    b.Header(2, 2, 1);
    // Disposal and delay both change with d, so a control block applied to the wrong image would
    // show. Delays are written in hundredths of a second and read back in milliseconds: d = 3
    // writes 10 and gives 100.
    for (int d = 0; d < 8; ++d) b.Control(d, d + 7).Image(0, 0, 1, 1, {1});
    b.Image(0, 0, 1, 1, {0});  // no control block: all zero
    b.Trailer();
    ParsedGIF gif = Parse(b.bytes);
    ASSERT_EQ(gif.Frames.size(), 9u);
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(gif.Frames[static_cast<size_t>(d)].Disposal, expected[d]) << d;
        EXPECT_EQ(gif.Frames[static_cast<size_t>(d)].Delay, (d + 7) * 10) << d;
    }
    // A control block holds for one image only. The image before this one had disposal 7 and delay
    // 14, and neither may carry over.
    EXPECT_EQ(gif.Frames[8].Disposal, 0);
    EXPECT_EQ(gif.Frames[8].Delay, 0);
    EXPECT_FALSE(gif.Frames[8].Transparent);
}

TEST(GifBlocks, CommentsTransparencyAndSizes) {
    GifBuilder b;
    b.Header(3, 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
        .Comment("first")
        .Comment(" image")
        .Control(0, 0, 2)
        .Image(0, 0, 3, 2, {0, 1, 2, 2, 3, 0})
        .Image(4, 5, 2, 1, {1, 1})
        .Trailer();
    ParsedGIF gif = Parse(b.bytes);
    ASSERT_EQ(gif.Frames.size(), 2u);
    // Comment blocks are joined without a separator and go to the image that follows them; the
    // space comes from the second text. The next image starts again with an empty comment.
    EXPECT_EQ(gif.Frames[0].Comment, "first image");
    EXPECT_EQ(gif.Frames[1].Comment, "");
    EXPECT_TRUE(gif.HasTransparency);
    EXPECT_EQ(Indices(gif.Frames[0]), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    // The mask has one byte per pixel, 1 where the index equals the transparent index 2. A frame
    // without transparency has no mask at all, rather than one full of zeros.
    EXPECT_EQ(gif.Frames[0].Mask, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0}));
    EXPECT_TRUE(gif.Frames[1].Mask.empty());
    // The animation grows to hold the second frame at (4, 5).
    EXPECT_EQ(gif.ScreenWidth, 3);
    // The second frame reaches 4 + 2 = 6 across and 5 + 1 = 6 down. ScreenWidth keeps the header's
    // value, so the two widths can differ.
    EXPECT_EQ(gif.Width, 6);
    EXPECT_EQ(gif.Height, 6);
}

// The same pixels coded in different legal ways decode alike.
TEST(GifLzw, CodingVariantsDecodeAlike) {
    // The 600 literals push the free code from 18 to 617, so the code width climbs from 5 to 10
    // bits within one image. A decoder that widens one code too early or too late loses step and
    // gives other indices.
    std::vector<int> pixels;
    for (int i = 0; i < 600; ++i) pixels.push_back((i * 7) % 16);
    struct Case {
        const char* name;
        int subBlock;
        int leadingClears;
    };
    // One-byte sub-blocks make codes run across sub-block borders, 7-byte ones do so at shifting
    // offsets, and repeated clear codes must reset the table without giving a pixel.
    for (Case c : {Case{"plain", 255, 1}, Case{"one-byte sub-blocks", 1, 1},
                   Case{"two clears", 255, 2}, Case{"odd sub-blocks", 7, 3}}) {
        GifBuilder b;
        b.Header(20, 30, 4);
        // The image block is written out here because GifBuilder::Image does not pass on a number
        // of leading clear codes.
        b.Byte(0x2C);
        b.Word(0);
        b.Word(0);
        b.Word(20);
        b.Word(30);
        b.Byte(0);
        b.Data(4, pixels, c.subBlock, true, c.leadingClears);
        b.Trailer();
        ParsedGIF gif = Parse(b.bytes);
        ASSERT_EQ(gif.Frames.size(), 1u) << c.name;
        EXPECT_EQ(Indices(gif.Frames[0]), pixels) << c.name;
    }
}

TEST(GifLzw, StringCodesAndTheCodeBeingDefined) {
    // Hand-coded data, code size 2 (clear 4, end 5): clear, 1, 6 (= "1 1", the
    // code being defined), 6, 7 (= "1 1 1"), end. Codes are 3 bits wide until
    // the free code reaches 8.
    const int codes[] = {4, 1, 6, 6, 7, 5};
    // The width belongs to the code about to be read. The first 6 defines entry 6, the second 6
    // defines entry 7, and the free code is then 8, so 7 and the end code 5 take 4 bits each.
    const int widths[] = {3, 3, 3, 3, 4, 4};
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0;
    for (int i = 0; i < 6; ++i) {
        acc |= static_cast<uint32_t>(codes[i]) << bits;
        bits += widths[i];
    }
    // Codes are packed from the low bit up. The 20 bits give three bytes, the last one filled up
    // with zero bits.
    for (; bits > 0; bits -= 8, acc >>= 8) data.push_back(static_cast<uint8_t>(acc));
    GifBuilder b;
    b.Header(8, 1, 2);
    b.Byte(0x2C);
    b.Word(0);
    b.Word(0);
    b.Word(8);
    b.Word(1);
    b.Byte(0);
    b.Byte(2);
    b.Byte(static_cast<int>(data.size()));
    for (uint8_t d : data) b.Byte(d);
    b.Byte(0);
    b.Trailer();
    ParsedGIF gif = Parse(b.bytes);
    ASSERT_EQ(gif.Frames.size(), 1u);
    // The strings add up to 1 + 2 + 2 + 3 = 8 pixels, exactly the width of the image.
    EXPECT_EQ(Indices(gif.Frames[0]), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(GifLzw, DamagedDataKeepsWhatWasDecoded) {
    struct Case {
        const char* name;
        std::vector<int> codes;  // after the clear; 3-bit codes
        std::vector<int> expected;
    };
    // Code size 2: clear 4, end 5, first free 6.
    const Case cases[] = {
        {"code being defined", {2, 1, 7}, {2, 1, 1, 1}},  // free is 7 after two codes
        {"code above free", {2, 7}, {2, 0, 0, 0}},        // free is 6
        {"first code undefined", {6, 1}, {0, 0, 0, 0}},  {"end code first", {5, 1}, {0, 0, 0, 0}},
        {"data ends early", {2}, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        // The clear code 4 already lies in the low three bits before the loop. For codes {2} the
        // accumulator becomes 4 + 2 * 8 = 20 in 6 bits, hence one byte, whose two spare bits are
        // too few for another code.
        uint32_t acc = 4;
        int bits = 3;
        for (int code : c.codes) {
            acc |= static_cast<uint32_t>(code) << bits;
            bits += 3;
        }
        for (; bits > 0; bits -= 8, acc >>= 8) data.push_back(static_cast<uint8_t>(acc));
        GifBuilder b;
        b.Header(4, 1, 2);
        b.Byte(0x2C);
        for (int w : {0, 0, 4, 1}) b.Word(w);
        b.Byte(0);
        b.Byte(2);
        b.Byte(static_cast<int>(data.size()));
        for (uint8_t d : data) b.Byte(d);
        b.Byte(0);
        b.Control(0, 0).Image(0, 0, 1, 1, {3}).Trailer();  // the next image is still read
        ParsedGIF gif = Parse(b.bytes);
        ASSERT_EQ(gif.Frames.size(), 2u) << c.name;
        // Indices has its full size whatever the data held: pixels that no code reached read as 0,
        // and nothing is thrown.
        EXPECT_EQ(Indices(gif.Frames[0]), c.expected) << c.name;
        EXPECT_EQ(Indices(gif.Frames[1]), std::vector<int>{3}) << c.name;
    }
}

TEST(GifColors, TablesSmallerThanTheIndices) {
    // A 2-entry global table; index 3 lies past it and reads as black.
    GifBuilder b;
    // The default code size 2 can carry indices up to 3, although the global table has only two
    // entries.
    b.Header(4, 1, 1, {0x102030, 0x405060})
        .Image(0, 0, 4, 1, {0, 1, 2, 3})
        .Image(0, 0, 2, 1, {0, 3}, 2, false, 2, {0x111111, 0x222222, 0x333333, 0x444444})
        .Image(0, 0, 4, 1, {0, 1, 2, 3})  // the depth met so far counts: 4 entries
        .Trailer();
    ParsedGIF gif = Parse(b.bytes);
    ASSERT_EQ(gif.Frames.size(), 3u);
    EXPECT_EQ(gif.Frames[0].UsedColors, 2);
    EXPECT_EQ(GIFFrameColor(gif.Frames[0], gif.GlobalColorTable, 1), (TGIFColor{0x40, 0x50, 0x60}));
    EXPECT_EQ(GIFFrameColor(gif.Frames[0], gif.GlobalColorTable, 3), TGIFColor{});
    EXPECT_EQ(GIFFrameColor(gif.Frames[1], gif.GlobalColorTable, 3), (TGIFColor{0x44, 0x44, 0x44}));
    // The local table of the second image raised the depth to 2 bits, and the third image, which
    // uses the global table again, counts 4 colours from then on. Index 2 still has no entry there
    // and gives TGIFColor{}.
    EXPECT_EQ(gif.Frames[2].UsedColors, 4);
    EXPECT_EQ(GIFFrameColor(gif.Frames[2], gif.GlobalColorTable, 2), TGIFColor{});
    EXPECT_EQ(gif.ColorBits, 2);

    GifBuilder none;  // neither a global nor a local table
    none.Header(1, 1, 0).Image(0, 0, 1, 1, {1}).Trailer();
    ParsedGIF bare = Parse(none.bytes);
    EXPECT_FALSE(bare.HasGlobalTable);
    EXPECT_EQ(GIFFrameColor(bare.Frames[0], bare.GlobalColorTable, 1), TGIFColor{});
}

TEST(GifBlocks, EndsOfTheParse) {
    {  // 300 images keep the first 256
        GifBuilder b;
        b.Header(1, 1, 1);
        // Images past the limit are dropped without an error, in the scan as well as in the
        // decode.
        for (int i = 0; i < 300; ++i) b.Image(0, 0, 1, 1, {i & 1});
        b.Trailer();
        EXPECT_EQ(Parse(b.bytes).Frames.size(), 256u);
        EXPECT_EQ(Parse(b.bytes, true).Frames.size(), 256u);
    }
    {  // zero bytes after an image: the scan passes over them, the decode stops there
        GifBuilder b;
        b.Header(1, 1, 1).Image(0, 0, 1, 1, {1});
        b.Byte(0);
        b.Byte(0);
        b.Image(0, 0, 1, 1, {0}).Trailer();
        EXPECT_EQ(Parse(b.bytes, true).Frames.size(), 2u);
        EXPECT_EQ(Parse(b.bytes).Frames.size(), 1u);
    }
    {  // unknown extension labels and block bytes end quietly
        // With 0x21 the byte 0x42 is an unknown extension label; with 0x99 the introducer itself
        // is unknown. Either way the first image is kept and the valid one behind is not reached.
        for (int introducer : {0x21, 0x99}) {
            GifBuilder b;
            b.Header(1, 1, 1).Image(0, 0, 1, 1, {1});
            b.Byte(introducer);
            b.Byte(0x42);
            b.Image(0, 0, 1, 1, {0}).Trailer();
            EXPECT_EQ(Parse(b.bytes).Frames.size(), 1u) << introducer;
        }
    }
    {  // data ending where a block would start ends like the trailer; plain text and other
       // applications skipped
        GifBuilder b;
        b.Header(2, 2, 1);
        b.Byte(0x21);
        b.Byte(0x01);
        b.Byte(12);
        for (int i = 0; i < 12; ++i) b.Byte(1);
        b.Byte(2);
        b.Text("hi");
        b.Byte(0);
        b.Byte(0x21);
        b.Byte(0xFF);
        b.Byte(11);
        b.Text("XMP DataXMP");
        b.Byte(3);
        b.Text("abc");
        b.Byte(0);
        b.Image(0, 0, 2, 2, {1, 0, 0, 1});
        ParsedGIF gif = Parse(b.bytes);
        ASSERT_EQ(gif.Frames.size(), 1u);
        EXPECT_EQ(Indices(gif.Frames[0]), (std::vector<int>{1, 0, 0, 1}));
        // The application block has a sub-block of 3 bytes, the length a loop block uses too, yet
        // its name differs and the loop count stays at 1.
        EXPECT_EQ(gif.LoopCount, 1);
    }
    {  // zero-size frames walk their data and the next frame is read
        GifBuilder b;
        b.Header(2, 2, 1)
            .Image(0, 0, 0, 5, {1, 1})
            .Image(0, 0, 7, 0, {1})
            .Image(0, 0, 1, 1, {1})
            .Trailer();
        ParsedGIF gif = Parse(b.bytes);
        ASSERT_EQ(gif.Frames.size(), 3u);
        EXPECT_TRUE(gif.Frames[0].Indices.empty());
        // A frame without height still counts towards the size: 7 wide at left 0 gives a width of
        // 7.
        EXPECT_EQ(gif.Width, 7);
        EXPECT_EQ(Indices(gif.Frames[2]), std::vector<int>{1});
    }
}

TEST(GifBlocks, Failures) {
    GifBuilder good;
    good.Header(2, 2, 1).Image(0, 0, 2, 2, {1, 0, 0, 1}).Trailer();
    ParsedGIF gif;
    // A wrong signature, too few bytes for one, or no data at all gives false. The cases below
    // begin with a proper signature and throw instead.
    EXPECT_FALSE(ParseGIF(reinterpret_cast<const uint8_t*>("GIX89a"), 6, false, gif));
    EXPECT_FALSE(ParseGIF(good.bytes.data(), 2, false, gif));
    EXPECT_FALSE(ParseGIF(nullptr, 0, false, gif));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Tells whether the scan throws as well. It is false where only decoding can object: to a
        // file without an image, or to a code size whose data the scan can pass over.
        bool scanFails;
    };
    std::vector<Case> cases;
    {
        GifBuilder b;
        b.Header(2, 2, 1).Trailer();
        cases.push_back({"no image", b.bytes, false});
    }
    {
        GifBuilder b;
        b.Header(2, 2, 1);
        b.Byte(0x2C);
        for (int w : {0, 0, 2, 2}) b.Word(w);
        b.Byte(0);
        b.Byte(12);  // code size above 11
        b.Byte(1);
        b.Byte(0);
        b.Byte(0);
        cases.push_back({"code size 12", b.bytes, false});
    }
    {
        // The data ends with the length 3, three bytes, a terminator and the trailer. Taking off
        // four bytes leaves one of the three announced.
        std::vector<uint8_t> cut(good.bytes.begin(), good.bytes.end() - 4);
        cases.push_back({"cut in the data", cut, true});
    }
    {
        GifBuilder b;
        b.Header(2, 2, 1);
        // One row more than 8192 x 8192, which still passes in the size test below.
        b.Image(0, 0, 8192, 8193, {1});
        cases.push_back({"frame too large", b.bytes, true});
    }
    {
        GifBuilder b;
        b.Header(2, 2, 1);
        // The frame is a single pixel, but a picture reaching it would measure 60001 x 60001.
        b.Image(60000, 60000, 1, 1, {1});
        cases.push_back({"placed too far", b.bytes, true});
    }
    {
        GifBuilder b;
        b.Text("GIF89a");
        b.Word(2);
        cases.push_back({"cut in the screen", b.bytes, true});
    }
    {
        GifBuilder b;
        b.Header(2, 2, 3);
        // Eight colours take 24 bytes, of which 19 are left.
        b.bytes.resize(b.bytes.size() - 5);
        cases.push_back({"cut in the table", b.bytes, true});
    }
    {
        GifBuilder b;
        b.Header(2, 2, 1);
        b.Byte(0x21);
        b.Byte(0xF9);
        b.Byte(4);
        cases.push_back({"cut in an extension", b.bytes, true});
    }
    for (const Case& c : cases) {
        EXPECT_THROW(ParseGIF(c.bytes.data(), c.bytes.size(), false, gif), EGIFCorrupt) << c.name;
        if (c.scanFails)
            EXPECT_THROW(ParseGIF(c.bytes.data(), c.bytes.size(), true, gif), EGIFCorrupt)
                << c.name;
        else
            EXPECT_NO_THROW(ParseGIF(c.bytes.data(), c.bytes.size(), true, gif)) << c.name;
    }
}

// The caps lie beyond real pictures: a 5000 x 4000 photograph and an
// animation of 150 frames of 800 x 600 pass; a frame, or all frames together,
// beyond them fail already in the scan, so nothing is decoded and the loaders
// give no image. Only the sizes are read, so the files stay small.
TEST(GifBlocks, SizeCapsLieBeyondRealPictures) {
    struct Case {
        const char* name;
        int frames, width, height;
        bool fails;
    };
    // The largest sum that passes is 256 * 1024 * 768 = 201,326,592 pixels, and four frames of
    // 8192 x 8192 make 268,435,456, so the cap on all frames lies between them. The cap on one
    // frame is tight: 8192 rows pass and 8193 do not. 65535 * 65535 no longer fits a signed 32-bit
    // int.
    const Case cases[] = {
        {"a large photograph", 1, 5000, 4000, false},
        {"a long animation", 150, 800, 600, false},
        {"the largest frame", 1, 8192, 8192, false},
        {"256 frames of 1024 x 768", 256, 1024, 768, false},
        {"one row more than the largest frame", 1, 8192, 8193, true},
        {"four of the largest frames", 4, 8192, 8192, true},
        {"a screen beyond the cap", 1, 65535, 65535, true},
    };
    Application->Initialize();
    for (const Case& c : cases) {
        GifBuilder b;
        b.Header(2, 2, 1);
        // A single literal stands for the whole picture. That is enough for the scan, which does
        // not compare the data with the size.
        for (int i = 0; i < c.frames; ++i) b.Image(0, 0, c.width, c.height, {1});
        b.Trailer();
        ParsedGIF gif;
        if (c.fails) {
            EXPECT_THROW(ParseGIF(b.bytes.data(), b.bytes.size(), true, gif), EGIFCorrupt)
                << c.name;
            TMemoryStream stream;
            stream.Write(b.bytes.data(), static_cast<int64_t>(b.bytes.size()));
            bool single = false;
            // The loader turns the exception into a null result, so its callers test the pointer.
            EXPECT_EQ(LoadGIFFromStream(single, stream), nullptr) << c.name;
        } else {
            ASSERT_NO_THROW(ParseGIF(b.bytes.data(), b.bytes.size(), true, gif)) << c.name;
            EXPECT_EQ(gif.Frames.size(), size_t(c.frames)) << c.name;
            EXPECT_EQ(gif.Width, c.width) << c.name;
        }
    }
}

TEST(GifBlocks, EveryPrefixParsesOrFailsCleanly) {
    GifBuilder b;
    b.Header(5, 4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}).Loop(0).Comment("c");
    // Code size 5 is needed for values up to 19. The three images between them bring in
    // transparency, interlacing, a local table and one-byte sub-blocks, so the cuts fall inside
    // many kinds of block.
    b.Control(1, 10, 3).Image(0, 0, 5, 4, Iota(20), 5);
    b.Control(2, 10).Image(1, 1, 3, 2, {1, 2, 3, 3, 2, 1}, 2, true, 1, {0x123456, 0x654321}, 1);
    b.Control(3, 10, 0).Image(2, 0, 3, 3, {0, 1, 0, 1, 0, 1, 0, 1, 0}).Trailer();
    // Runs from no bytes up to the whole file. A false return, a result and EGIFCorrupt are all
    // accepted; another exception type would end the test as a failure.
    for (size_t n = 0; n <= b.bytes.size(); ++n) {
        std::vector<uint8_t> prefix(b.bytes.begin(), b.bytes.begin() + static_cast<long>(n));
        for (bool scan : {true, false}) {
            ParsedGIF gif;
            try {
                ParseGIF(prefix.data(), prefix.size(), scan, gif);
            } catch (const EGIFCorrupt&) {
            }
        }
    }
    ParsedGIF full = Parse(b.bytes);
    EXPECT_EQ(full.Frames.size(), 3u);
}

}  // namespace
