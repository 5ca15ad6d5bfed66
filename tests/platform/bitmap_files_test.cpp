#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/system/resources.h"
#include "tests/platform/graphics_test_util.h"

namespace {

using BitmapFiles = GraphicsTest;

const std::string Dir = std::string(LEX_TESTDATA_DIR) + "/images/";

// Tests for a prefix, since `rfind` with position 0 can match only at the start. The 565 case must
// come before plain "rgb16", which would match it too and give pf15bit. A name that matches no
// prefix counts as 32 bits.
TPixelFormat FormatByName(const std::string& name) {
    if (name.rfind("pal1", 0) == 0) return pf1bit;
    if (name.rfind("pal4", 0) == 0) return pf4bit;
    if (name.rfind("pal8", 0) == 0) return pf8bit;
    if (name.rfind("rgb16-565", 0) == 0) return pf16bit;
    if (name.rfind("rgb16", 0) == 0) return pf15bit;
    if (name.rfind("rgb24", 0) == 0) return pf24bit;
    return pf32bit;
}

TEST_F(BitmapFiles, GoodFilesDecodeToTheReferencePixelsAndKeepTheirDepth) {
    std::ifstream map(Dir + "bmp/ref/MAP.txt");
    ASSERT_TRUE(map.good());
    std::string file, reference;
    int compared = 0;
    // Each pair in the map names a bitmap and its reference image; reading stops at the end of the
    // list.
    while (map >> file >> reference) {
        SCOPED_TRACE(file);
        TBitmap bitmap;
        try {
            bitmap.LoadFromFile(Dir + "bmp/" + file);
        } catch (const Exception& e) {
            FAIL() << e.Message;
        }
        EXPECT_EQ(bitmap.PixelFormat(), FormatByName(file));
        EXPECT_EQ(bitmap.HandleType(), bmDIB);
        // Skipped before the counter, so this file is not among the 26 below, but its format and
        // handle type have been checked.
        if (file == "pal8nonsquare.bmp") continue;  // its reference is drawn with tall pixels
        QImage ref(QString::fromStdString(Dir + "bmp/ref/" + reference));
        ASSERT_FALSE(ref.isNull());
        ref = ref.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(bitmap.Width(), ref.width());
        ASSERT_EQ(bitmap.Height(), ref.height());
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                QRgb c = ref.pixel(x, y);
                // The count goes up only for a mismatch, because && stops early on equal pixels.
                // The first three are printed, while all of them are counted for the check after
                // the loop.
                if (bitmap.Pixel(x, y) != RGB(qRed(c), qGreen(c), qBlue(c)) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " "
                                  << bitmap.Pixel(x, y) << " want " << (c & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0);
        ++compared;
    }
    // Catches a map that is cut short or read only in part, which would otherwise pass with fewer
    // comparisons.
    EXPECT_EQ(compared, 26);
}

TEST_F(BitmapFiles, PalettedFilesBringTheirColourTableAsPaletteAndRows) {
    TBitmap bitmap;
    bitmap.LoadFromFile(Dir + "bmp/pal8.bmp");
    ASSERT_NE(bitmap.Palette(), nullptr);
    EXPECT_EQ(bitmap.Palette()->Entries.size(), 252u);
    // In an 8-bit format the row holds palette indices, so the first byte leads through the table
    // to the colour that Pixel must return.
    const uint8_t index = static_cast<uint8_t*>(bitmap.ScanLine(0))[0];
    const PALETTEENTRY& e = bitmap.Palette()->Entries.at(index);
    EXPECT_EQ(bitmap.Pixel(0, 0), RGB(e.peRed, e.peGreen, e.peBlue));
    for (const char* name : {"pal1.bmp", "pal1wb.bmp"}) {
        TBitmap mono;
        mono.LoadFromFile(Dir + "bmp/" + name);
        EXPECT_TRUE(mono.Monochrome()) << name;
    }
    TBitmap coloured;
    coloured.LoadFromFile(Dir + "bmp/pal1bg.bmp");
    EXPECT_FALSE(coloured.Monochrome());  // one bit, but not black and white
}

TEST_F(BitmapFiles, BadFilesFailCleanlyAndLeaveTheBitmapAsItWas) {
    std::set<std::string> failed;
    for (const auto& entry : std::filesystem::directory_iterator(Dir + "bmp-bad")) {
        SCOPED_TRACE(entry.path().filename().string());
        // Two pixels with a red one serve as a marker: after a failed load, size and colour must
        // still be these.
        TBitmap bitmap(2, 1);
        bitmap.SetPixel(0, 0, clRed);
        try {
            bitmap.LoadFromFile(entry.path().string());
            // A clearly partial picture is allowed; it must be readable.
            EXPECT_GT(bitmap.Width(), 0);
            // Reading a pixel from every seventh row shows that a partial picture can be used over
            // its whole height.
            for (int y = 0; y < bitmap.Height(); y += 7) bitmap.Pixel(0, y);
        } catch (const EInvalidGraphic&) {
            failed.insert(entry.path().filename().string());
            EXPECT_EQ(bitmap.Width(), 2);
            EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
        } catch (const EOutOfMemory&) {
            failed.insert(entry.path().filename().string());
        }
    }
    // Only these five must fail. The other files in the directory may either fail or load in part.
    for (const char* name :
         {"badbitcount.bmp", "badheadersize.bmp", "badplanes.bmp", "badwidth.bmp", "reallybig.bmp"})
        EXPECT_TRUE(failed.count(name)) << name;
}

TEST_F(BitmapFiles, SavedBitmapsLoadAgainWithTheirFormat) {
    for (TPixelFormat format :
         {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        // A width of 7 makes rows need padding: at 24 bits, 21 bytes grow to 24, so a wrong row
        // length would shift the later rows.
        TBitmap b(7, 3);
        b.SetPixel(1, 1, clBlack);
        b.SetPixel(2, 2, clRed);
        // The format is set after drawing, so any loss of colour is already in `b`, and the
        // comparison below measures only saving and loading.
        b.SetPixelFormat(format);
        TMemoryStream stream;
        b.SaveToStream(stream);
        stream.SetPosition(0);
        TBitmap loaded;
        ASSERT_NO_THROW(loaded.LoadFromStream(stream)) << format;
        // pfDevice describes no file layout; such a bitmap is written with 24 bits and comes back
        // as that.
        EXPECT_EQ(loaded.PixelFormat(), format == pfDevice ? pf24bit : format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(loaded.Pixel(x, y), b.Pixel(x, y)) << format;
    }
    // Short and foreign data.
    TMemoryStream junk;
    // The length is passed because the literal contains NULs. The signature is right, but the data
    // ends before a header could be complete.
    junk.Write("BM\0\0", 4);
    junk.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(junk), EInvalidGraphic);
}

TEST_F(BitmapFiles, ResourceBitmapsAndCursorsMatchWhatTheyShow) {
    HBITMAP error = LoadBitmap(HInstance, 1001);
    HBITMAP globe = LoadBitmap(HInstance, 1002);
    HBITMAP mask = LoadBitmap(HInstance, 1005);
    ASSERT_TRUE(error && globe && mask);
    EXPECT_EQ(LoadBitmap(HInstance, 1004), nullptr);
    TBitmap e, g, m;
    // From here the TBitmaps hold the handles, so the test does not delete them.
    e.SetHandle(error);
    g.SetHandle(globe);
    m.SetHandle(mask);
    EXPECT_EQ(e.Width(), 16);
    EXPECT_EQ(g.Height(), 16);
    EXPECT_TRUE(m.Monochrome());
    EXPECT_FALSE(e.Monochrome());
    EXPECT_EQ(e.Pixel(7, 5), clBlack);   // the exclamation mark
    EXPECT_EQ(e.Pixel(4, 8), clYellow);  // the square
    EXPECT_EQ(g.Pixel(0, 0), clSilver);  // grey ground
    int blue = 0, green = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Adds 1 for a matching pixel, since the comparison converts to 0 or 1.
            blue += g.Pixel(x, y) == clBlue;
            green += g.Pixel(x, y) == clGreen;
            // The mask is white exactly outside the rounded square.
            EXPECT_EQ(m.Pixel(x, y) == clWhite, e.Pixel(x, y) == clWhite) << x << "," << y;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(green, 20);
    EXPECT_EQ(m.Pixel(0, 0), clWhite);
    EXPECT_EQ(m.Pixel(8, 8), clBlack);

    struct CursorCase {
        TResourceName name;
        int x, y;
    };
    const CursorCase cursors[] = {{1003, 13, 9},
                                  {1006, 15, 12},
                                  {"UPDOWNCURSOR", 15, 15},
                                  {"uponlycursor", 15, 15},
                                  {"DOWNONLYCURSOR", 15, 15}};
    for (const CursorCase& c : cursors) {
        TCursorPicture picture;
        ASSERT_TRUE(LoadCursorPicture(c.name, picture)) << c.name.Name << c.name.Id;
        EXPECT_EQ(picture.Width, 32);
        EXPECT_EQ(picture.Height, 32);
        EXPECT_EQ(picture.HotSpotX, c.x);
        EXPECT_EQ(picture.HotSpotY, c.y);
        // The hot spot is on the picture, not on a transparent pixel.
        size_t at = size_t(c.y) * 4 + c.x / 8;
        // A row of the AND plane has 32 bits, or 4 bytes, with the leftmost pixel in the highest
        // bit. For the hot spot 13,9 this is byte 9 * 4 + 1 = 37 and mask 0x80 >> 5 = 0x04. A
        // clear bit means the pixel is drawn, not transparent.
        EXPECT_EQ(picture.AndPlane[at] & (0x80 >> (c.x % 8)), 0) << c.name.Name << c.name.Id;
    }
    TCursorPicture none;
    EXPECT_FALSE(LoadCursorPicture("NOSUCHCURSOR", none));
}

}  // namespace
