#include "images/image_loading.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "images/gif_builder.h"
#include "images/image_kind.h"
#include "images/jpeg_image.h"
#include "images/png_sniff.h"
#include "platform/windowing/application.h"
#include "test_temp.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(ImageKind, SniffedFromTheFirstBytes) {
    struct Case {
        std::string bytes;
        TImageKind kind;
    };
    // Four bytes are enough for a plain GIF, but ikGif89a needs the full version text. Data too
    // short to decide, down to no bytes at all, gives ikUnknown.
    const Case cases[] = {
        {"GIF87a", ikGif},      {"GIF89a", ikGif89a},     {"GIF8", ikGif},       {"BM6\0\0", ikBmp},
        {"\x89PNG\r\n", ikPng}, {"\xFF\xD8\xFF", ikJpeg}, {"<html>", ikUnknown}, {"", ikUnknown},
        {"GIF9", ikUnknown},    {"\xFF", ikUnknown},
    };
    for (const Case& c : cases) {
        auto b = Bytes(c.bytes);
        EXPECT_EQ(GetImageKind(b.data(), b.size()), c.kind) << c.bytes;
    }
    const std::string file = UniqueTempPath("kind_test.bin");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is read back.
    TFileStream(file, fmCreate).Write("\xFF\xD8\xFF", 3);
    EXPECT_EQ(GetFileImageKind(file), ikJpeg);
    std::filesystem::remove(file);
    EXPECT_THROW(GetFileImageKind(file), EFOpenError);
}

void Fill(TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Leaves the stream away from its start on purpose: the search must still find the signature
    // at offset 0, and must put the position back to 3 whether or not it finds a colour.
    stream.SetPosition(3);
}

TEST(TransparentColor, Gif89a) {
    // Red is in the high byte here, so entry 2, 0x0A0B0C, is expected as RGB(0x0A, 0x0B, 0x0C).
    const std::vector<uint32_t> colors = {0x010203, 0x040506, 0x0A0B0C, 0x0D0E0F};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool found;
    };
    std::vector<Case> cases;
    {
        GifBuilder b;
        b.Header(1, 1, 2, colors).Control(0, 0, 2).Image(0, 0, 1, 1, {2}).Trailer();
        cases.push_back({"index 2 of a 4-entry table", b.bytes, true});
    }
    {
        GifBuilder b;
        b.Header(1, 1, 2, colors).Control(0, 0).Image(0, 0, 1, 1, {2}).Trailer();
        cases.push_back({"transparency bit clear", b.bytes, false});
    }
    {
        GifBuilder b;
        // The comment block separates the colour table from the control block, and that alone is
        // enough for no colour to be found.
        b.Header(1, 1, 2, colors).Comment("x").Control(0, 0, 2).Image(0, 0, 1, 1, {2}).Trailer();
        cases.push_back({"not directly after the table", b.bytes, false});
    }
    {
        GifBuilder b;
        b.Header(1, 1, 2, colors, "GIF87a").Control(0, 0, 2).Image(0, 0, 1, 1, {2}).Trailer();
        cases.push_back({"GIF87a", b.bytes, false});
    }
    for (const Case& c : cases) {
        TMemoryStream stream;
        Fill(stream, c.bytes);
        TColor color = -1;
        EXPECT_EQ(GIFTransparentColorOfStream(stream, color), c.found) << c.name;
        // The colour means something only when the search succeeds, so it is not checked
        // otherwise.
        if (c.found) {
            EXPECT_EQ(color, RGB(0x0A, 0x0B, 0x0C)) << c.name;
        }
        EXPECT_EQ(stream.Position(), 3) << c.name;
    }
}

// PNG files written chunk by chunk; the CRCs are not checked by the walk.
std::vector<uint8_t> Chunk(const std::string& type, const std::vector<uint8_t>& data,
                           uint32_t length = ~0u) {
    // The default stands for the real data size; passing another length makes a chunk that lies
    // about itself.
    if (length == ~0u) length = static_cast<uint32_t>(data.size());
    // PNG lengths are big-endian: 15 bytes of data are written as 0, 0, 0, 15.
    std::vector<uint8_t> out = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                uint8_t(length)};
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), 4, 0);
    return out;
}

std::vector<uint8_t> Png(int colorType, std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header describes a picture 2 by 2 at 8 bits per sample; only the colour type varies
    // between cases. No end chunk is added, so the walk has to cope with data that just stops.
    auto ihdr = Chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, uint8_t(colorType), 0, 0, 0});
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

TEST(TransparentColor, PngChunkWalk) {
    // Five palette entries of three bytes each; the last, index 4, is 50, 60, 70.
    const auto plte = Chunk("PLTE", {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 50, 60, 70});
    // One alpha value per palette entry: the first four are opaque and index 4 is fully
    // transparent, which selects the colour 50, 60, 70.
    const auto trns5 = Chunk("tRNS", {255, 255, 255, 255, 0});
    const auto idat = Chunk("IDAT", {1, 2, 3});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool found;
        TColor color;
    };
    // A tRNS chunk counts only before IDAT, and with a palette it may not be longer than that
    // palette: six values for five entries give nothing. In truecolour it holds three 16-bit
    // samples, so 0, 9, 0, 8, 0, 7 reads as 9, 8, 7. The two false lengths differ in kind:
    // 0x80000001 is above what PNG allows, while 0x7FFFFFFF is allowed but runs far past the data.
    std::vector<Case> cases = {
        {"indexed, tRNS of 5 before IDAT: entry 4",
         Png(3, {Chunk("tEXt", {'a'}), plte, trns5, idat}), true, RGB(50, 60, 70)},
        {"tRNS after IDAT", Png(3, {plte, idat, trns5}), false, 0},
        {"greyscale", Png(0, {trns5, idat}), false, 0},
        {"tRNS past the palette", Png(3, {plte, Chunk("tRNS", std::vector<uint8_t>(6, 0)), idat}),
         false, 0},
        {"empty tRNS", Png(3, {plte, Chunk("tRNS", {}), idat}), false, 0},
        {"truecolour: the chunk's colour", Png(2, {Chunk("tRNS", {0, 9, 0, 8, 0, 7}), idat}), true,
         RGB(9, 8, 7)},
        {"length above 2^31", Png(3, {plte, Chunk("tEXt", {1}, 0x80000001u), trns5}), false, 0},
        {"length past the end", Png(3, {plte, Chunk("tEXt", {1}, 0x7FFFFFFFu), trns5}), false, 0},
        {"not a PNG", Bytes("GIF89a and more bytes"), false, 0},
    };
    auto cut = Png(3, {plte, trns5});
    // The tRNS chunk takes 4 + 4 + 5 + 4 = 17 bytes, so 5 remain: its length and the first letter
    // of its type.
    cut.resize(cut.size() - 12);
    cases.push_back({"cut off in the chunks", cut, false, 0});
    for (const Case& c : cases) {
        TMemoryStream stream;
        Fill(stream, c.bytes);
        TColor color = -1;
        EXPECT_EQ(PNGTransparentColorOfStream(stream, color), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(color, c.color) << c.name;
        }
        EXPECT_EQ(stream.Position(), 3) << c.name;
    }
    TColor color;
    EXPECT_FALSE(PNGTransparentColorOfFile("/nonexistent/x.png", color));
}

class ImageLoading : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so Initialize is called repeatedly within one process.
    void SetUp() override { Application->Initialize(); }
};

TEST_F(ImageLoading, MasksFromColourAndMaskedStretchDrawing) {
    // Blue fills the top row and the middle column, which leaves red only at (0,1) and (2,1).
    TBitmap picture(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) picture.SetPixel(x, y, x == 1 || y == 0 ? clBlue : clRed);
    // Bottom-left pixel is red: set bits exactly where the picture is red.
    auto mask = MakeMaskFromColor(picture, false, 0);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->Monochrome());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(mask->Pixel(x, y), picture.Pixel(x, y) == clRed ? clWhite : clBlack)
                << x << "," << y;
    TBitmap empty;
    // A bitmap without pixels gives no mask, even when the colour is passed explicitly.
    EXPECT_EQ(MakeMaskFromColor(empty, true, clRed), nullptr);

    // Stretched to twice the size over a green page: red pixels leave the page.
    TBitmap page(8, 4);
    page.Canvas().Brush().SetColor(clLime);
    page.Canvas().FillRect(Rect(0, 0, 8, 4));
    // The 3 by 2 picture covers columns 1 to 6 and rows 0 to 3, two page pixels for each of its
    // own.
    StretchDrawMasked(page.DC(), picture, *mask, 1, 0, 6, 4);
    // Page row 3 shows picture row 1: red at columns 1-2 and 5-6 leaves the page green, and blue
    // lands on 3-4. Row 0 shows the all-blue top row, and columns 0 and 7 lie outside the target.
    const TColor row3[8] = {clLime, clLime, clLime, clBlue, clBlue, clLime, clLime, clLime};
    const TColor row0[8] = {clLime, clBlue, clBlue, clBlue, clBlue, clBlue, clBlue, clLime};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(page.Pixel(x, 3), row3[x]) << x;
        EXPECT_EQ(page.Pixel(x, 0), row0[x]) << x;
    }
    // A monochrome device is left alone.
    TBitmap mono(4, 4);
    mono.SetMonochrome(true);
    StretchDrawMasked(mono.DC(), picture, *mask, 0, 0, 4, 4);
    // The picture is blue at this corner and would have been drawn, so white shows that nothing
    // was.
    EXPECT_EQ(mono.Pixel(0, 0), clWhite);
}

TEST_F(ImageLoading, StreamsAndFilesByKind) {
    // Passed in as the wanted transparency and changed by the loader to what it applied, so it is
    // set again before each load whose result depends on it.
    TTransparency transparent = trCornerPixel;
    std::unique_ptr<TBitmap> mask;
    TMemoryStream tiny;
    tiny.Write("BM", 2);
    // Grows the stream to 19 bytes, so it begins like a bitmap but is too short to be loaded as
    // one.
    tiny.SetSize(19);
    EXPECT_EQ(LoadImageWithMaskFromStream(&tiny, transparent, mask), nullptr);
    EXPECT_EQ(LoadImageWithMaskFromStream(nullptr, transparent, mask), nullptr);

    const std::string dir = std::string(LEX_TESTDATA_DIR) + "/images/";
    TMemoryStream jpeg;
    jpeg.LoadFromFile(dir + "jpeg/testorig.jpg");
    auto fromStream = LoadImageWithMaskFromStream(&jpeg, transparent, mask);
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(transparent, trNone);  // JPEG data from a stream never gets a mask
    EXPECT_EQ(mask, nullptr);

    transparent = trCornerPixel;
    auto fromFile = LoadImageWithMaskFromFile(dir + "jpeg/testorig.jpg", transparent, mask);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_NE(mask, nullptr);  // a JPEG file with TRANSP does get one

    transparent = trNone;
    auto gif = LoadImageWithMaskFromFile(dir + "gif/sample_1_trans.gif", transparent, mask);
    ASSERT_NE(gif, nullptr);
    // Nothing was asked for, yet the GIF's own transparent colour switches the mode and produces a
    // mask.
    EXPECT_EQ(transparent, trColor);
    ASSERT_NE(mask, nullptr);

    // A PNG, even with a transparent colour, is not decoded.
    const std::string png = UniqueTempPath("test.png");
    // The signature alone is enough here, because the file is to be turned down by its kind.
    TFileStream(png, fmCreate).Write("\x89PNG\r\n\x1A\n", 8);
    transparent = trNone;
    EXPECT_EQ(LoadImageWithMaskFromFile(png, transparent, mask), nullptr);
    EXPECT_EQ(LoadImageFromFile(png, true), nullptr);
    std::filesystem::remove(png);
    // A missing file gives null here, whereas GetFileImageKind throws for one.
    EXPECT_EQ(LoadImageWithMaskFromFile(png, transparent, mask), nullptr);
}

// libjpeg's own decodes of the same files: ours within its rounding.
TEST_F(ImageLoading, RealJpegFilesMatchTheirReferences) {
    const std::filesystem::path dir = std::filesystem::path(LEX_TESTDATA_DIR) / "images" / "jpeg";
    // Counts the files compared, so that a directory without samples cannot pass.
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Also skips the ref directory, which holds the expected pictures as PNG files with the
        // same base names.
        if (entry.path().extension() != ".jpg") continue;
        QImage expected(QString::fromStdString(
            (dir / "ref" / (entry.path().stem().string() + ".png")).string()));
        ASSERT_FALSE(expected.isNull()) << entry.path();
        TJpegMod jpeg;
        ASSERT_TRUE(jpeg.LoadFromFile(entry.path().string())) << jpeg.LastError();
        auto bitmap = jpeg.TakeBitmap();
        ASSERT_EQ(bitmap->Width(), expected.width());
        ASSERT_EQ(bitmap->Height(), expected.height());
        // Keeps the largest difference in any channel over the whole picture, so a bad file gives
        // one failure and not one per pixel.
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                const TColor c = bitmap->Pixel(x, y);
                worst = std::max({worst, std::abs(GetRValue(c) - qRed(p)),
                                  std::abs(GetGValue(c) - qGreen(p)),
                                  std::abs(GetBValue(c) - qBlue(p))});
            }
        EXPECT_LE(worst, 1) << entry.path();
        ++compared;
    }
    // Has to change along with the number of sample files.
    EXPECT_EQ(compared, 3);
    // Damaged data fails without ending the process.
    TJpegMod broken;
    // A start-of-image marker, then a frame header whose length of 2 covers only the length field
    // itself, leaving no room for the picture's size.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x12, 0x34};
    EXPECT_FALSE(broken.LoadFromBytes(junk, sizeof junk));
    EXPECT_FALSE(broken.LastError().empty());
}

}  // namespace
