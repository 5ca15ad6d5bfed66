#include "images/gif_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <map>

#include "images/gif_builder.h"
#include "images/image_cache.h"
#include "platform/graphics/screen.h"
#include "platform/windowing/application.h"
#include "platform/windowing/timer.h"

namespace {

constexpr TColor Red = RGB(255, 0, 0), Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255),
                 White = RGB(255, 255, 255), Black = 0;
// The palette for the built files: index 0 is red, 1 green, 2 blue and 3 white. Tests with
// transparency mostly use index 3, so white in a result tells a shown transparent colour from
// black, which is a cleared pixel.
const std::vector<uint32_t> Colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

class GifImage : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();  // display setup registers cursors: a widget application
        // The lambda holds a pointer to the fixture, which gtest makes anew for each test.
        // TearDown has to take the source away again, or later clock reads would go through a dead
        // object.
        SetTickCountSource([this] { return now; });
    }
    void TearDown() override { SetTickCountSource({}); }

    // Gives null when the bytes hold no usable image, so callers check the result first.
    // nonAnimated receives the loader's flag for a single picture and is written even when loading
    // fails.
    static std::unique_ptr<TGIFImage> Load(const std::vector<uint8_t>& bytes,
                                           bool* nonAnimated = nullptr) {
        TMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        bool single = false;
        auto gif = LoadGIFFromStream(single, stream);
        if (nonAnimated) *nonAnimated = single;
        return gif;
    }
    // Reads one row over the bitmap's full width, so comparing it with a list also checks how wide
    // the bitmap is.
    static std::vector<TColor> Row(TBitmap* bitmap, int y = 0) {
        std::vector<TColor> row;
        for (int x = 0; x < bitmap->Width(); ++x) row.push_back(bitmap->Pixel(x, y));
        return row;
    }
    uint32_t now = 0;
};

TEST_F(GifImage, DisposalMethodsComposeAndDispose) {
    // Frame 1 fills the 4 x 1 screen; frame 2 covers (0..1) with disposal d;
    // frame 3 covers pixel 3. Read after frame 3 is composed.
    struct Case {
        int disposal;
        std::vector<TColor> image;
    };
    const Case cases[] = {
        {0, {Blue, Blue, Blue, Green}},  // left in place
        {1, {Blue, Blue, Blue, Green}},
        {2, {Black, Black, Blue, Green}},  // background: black without transparency
        {3, {Red, Green, Blue, Green}},    // restored to what frame 1 left
        {5, {Black, Black, Blue, Green}},  // undefined methods act as 2
    };
    for (const Case& c : cases) {
        GifBuilder b;
        b.Header(4, 1, 2, Colors).Loop(0);
        b.Control(0, 10).Image(0, 0, 4, 1, {0, 1, 2, 3});
        b.Control(c.disposal, 10).Image(0, 0, 2, 1, {2, 2});
        b.Control(0, 10).Image(3, 0, 1, 1, {1}).Trailer();
        auto gif = Load(b.bytes);
        ASSERT_NE(gif, nullptr);
        // Loading already composes frame 1; no SetCurrentFrame call is needed before ImageDC is
        // read.
        EXPECT_EQ(Row(gif->ImageDC()), (std::vector<TColor>{Red, Green, Blue, White}))
            << c.disposal;
        gif->SetCurrentFrame(2);
        // A frame is disposed of when the next one is composed, not when it is shown itself, so
        // the row is the same here for each disposal.
        EXPECT_EQ(Row(gif->ImageDC()), (std::vector<TColor>{Blue, Blue, Blue, White}))
            << c.disposal;
        gif->SetCurrentFrame(3);
        // With disposal 3 the first two pixels go from blue back to red and green, and only then
        // is pixel 3 painted green. With disposal 2 they are cleared to black, while pixel 2,
        // outside the disposed frame, stays blue.
        EXPECT_EQ(Row(gif->ImageDC()), c.image) << c.disposal;
        EXPECT_EQ(gif->MaskDC(), nullptr);
    }
}

TEST_F(GifImage, TransparentFramesComposeThroughTheirMasks) {
    // Frame 1 transparent at index 3, disposal d; frame 2 opaque at pixel 3.
    struct Case {
        int disposal;
        std::vector<TColor> image, mask;
    };
    // Disposal 3 on the first frame restores what was there before it, an empty transparent
    // screen, and so ends up like disposal 2.
    const Case cases[] = {
        {1, {Red, Green, Black, Blue}, {Black, Black, White, Black}},
        {2, {Black, Black, Black, Blue}, {White, White, White, Black}},  // area left transparent
        {3, {Black, Black, Black, Blue}, {White, White, White, Black}},
    };
    for (const Case& c : cases) {
        GifBuilder b;
        b.Header(4, 1, 2, Colors);
        b.Control(c.disposal, 10, 3).Image(0, 0, 3, 1, {0, 1, 3});
        b.Control(0, 10).Image(3, 0, 1, 1, {2}).Trailer();
        auto gif = Load(b.bytes);
        ASSERT_NE(gif, nullptr);
        ASSERT_TRUE(gif->HasTransparency);
        TFrame* first = gif->Frames(1);
        // The frame's own bitmaps are 3 pixels wide, as the frame is, and hold black under the
        // transparent pixel. The colour itself, index 3 of the palette, is kept apart in
        // TransparentColor.
        EXPECT_EQ(Row(first->ImageBitmap.get()), (std::vector<TColor>{Red, Green, Black}));
        EXPECT_EQ(Row(first->MaskBitmap.get()), (std::vector<TColor>{Black, Black, White}));
        EXPECT_EQ(first->TransparentColor, (TGIFColor{255, 255, 255}));
        // The screen is 4 pixels wide and no frame has covered pixel 3 yet, so the mask counts it
        // as transparent.
        EXPECT_EQ(Row(gif->MaskDC()), (std::vector<TColor>{Black, Black, White, White}));
        gif->SetCurrentFrame(2);
        EXPECT_EQ(Row(gif->ImageDC()), c.image) << c.disposal;
        EXPECT_EQ(Row(gif->MaskDC()), c.mask) << c.disposal;
        // The still picture of frame 1 shows its transparent colour.
        EXPECT_EQ(Row(gif->GetComposedBitmap()), (std::vector<TColor>{Red, Green, White}));
        ASSERT_NE(gif->GetFirstFrameMask(), nullptr);
        EXPECT_EQ(Row(gif->GetFirstFrameMask()), (std::vector<TColor>{Black, Black, White}));
    }
}

// Each frame fills the 2 x 1 screen with one colour: red, green, then blue, so a row names the
// frame on show. The delays are in hundredths of a second; a negative loop leaves the loop block
// out.
std::vector<uint8_t> ThreeFrames(int loop, int d1, int d2, int d3) {
    GifBuilder b;
    b.Header(2, 1, 2, Colors);
    if (loop >= 0) b.Loop(loop);
    b.Control(0, d1).Image(0, 0, 2, 1, {0, 0});
    b.Control(0, d2).Image(0, 0, 2, 1, {1, 1});
    b.Control(0, d3).Image(0, 0, 2, 1, {2, 2});
    b.Trailer();
    return b.bytes;
}

TEST_F(GifImage, AnimationStepsByDelayAndSpeed) {
    struct Case {
        const char* name;
        int loop, speed;
        std::vector<std::pair<uint32_t, int>> ticks;  // time, frame on show afterwards (0: stopped)
    };
    // Delays 50, 100 and 20 hundredths.
    const Case cases[] = {
        {"once through and stop",
         -1,
         100,
         {{499, 1},
          {500, 1},
          {999, 1},
          {1000, 2},
          {1999, 2},
          {2000, 3},
          {2199, 3},
          {2200, 0},
          {9000, 0}}},
        {"speed 200 halves the delays",
         -1,
         200,
         {{250, 1}, {500, 2}, {999, 2}, {1000, 3}, {1100, 0}}},
        {"two passes",
         2,
         100,
         {{500, 1}, {1000, 2}, {2000, 3}, {2200, 1}, {2700, 2}, {3700, 3}, {3900, 0}}},
        {"endless",
         0,
         100,
         {{500, 1}, {1000, 2}, {2000, 3}, {2200, 1}, {2700, 2}, {3700, 3}, {3900, 1}}},
        {"speed 0 runs at the timer's pace", -1, 0, {{1, 1}, {2, 2}, {3, 3}, {4, 0}}},
    };
    for (const Case& c : cases) {
        // The case before left now at its last tick, up to 9000. It must be back at 0 before the
        // image is loaded and started, as the tick times count from there.
        now = 0;
        auto gif = Load(ThreeFrames(c.loop, 50, 100, 20));
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(gif->Frames(1)->Delay, 500);
        // LoopCount is the total number of passes, not of repeats: 2 shows the frames twice and
        // then stops, and 0 never stops.
        EXPECT_EQ(gif->LoopCount, c.loop < 0 ? 1 : c.loop);
        gif->Speed = c.speed;
        gif->SetAnimate(true);
        int invalidated = 0;
        for (auto [time, frame] : c.ticks) {
            now = time;
            gif->StepAnimation([&](const TRect&) { ++invalidated; });
            // A frame of 0 in the table only says that the animation has ended; which frame is
            // left on show is not checked.
            if (frame == 0) {
                EXPECT_FALSE(gif->Animate) << c.name << " at " << time;
            } else {
                EXPECT_TRUE(gif->Animate) << c.name << " at " << time;
                EXPECT_EQ(gif->CurrentFrame, frame) << c.name << " at " << time;
            }
        }
        EXPECT_GT(invalidated, 0) << c.name;
    }
}

TEST_F(GifImage, ClonesAnimateIndependentlyAndOutliveTheirSource) {
    auto source = Load(ThreeFrames(0, 1, 1, 1));
    ASSERT_NE(source, nullptr);
    auto a = TGIFImage::CreateClone(*source);
    auto b = TGIFImage::CreateClone(*source);
    EXPECT_TRUE(a->IsCopy);
    EXPECT_EQ(a->CurrentFrame, 1);
    source.reset();  // nothing of the clones points into it
    a->SetAnimate(true);
    // The delays of one hundredth are 10 ms, so ticks at 10 and 20 are two due steps. They move
    // the clone from frame 1 to 3, while b, which was never started, stays at frame 1.
    for (uint32_t t = 10; t <= 20; t += 10) {
        now = t;
        a->StepAnimation({});
    }
    EXPECT_EQ(a->CurrentFrame, 3);  // a clone starts without the clock-only first step
    EXPECT_EQ(Row(a->ImageDC()), (std::vector<TColor>{Blue, Blue}));
    EXPECT_EQ(b->CurrentFrame, 1);
    EXPECT_EQ(Row(b->ImageDC()), (std::vector<TColor>{Red, Red}));
    // The colour table is read after the source was destroyed, so it must still be alive through
    // the clone.
    EXPECT_EQ(a->Frames(2)->ColorTable()[1], (TGIFColor{0, 255, 0}));
}

TEST_F(GifImage, EmptyImagesNeverCrash) {
    TGIFImage empty;
    empty.SetCurrentFrame(0);
    empty.SetCurrentFrame(5);
    empty.SetAnimate(true);
    empty.StepAnimation({});
    TBitmap target(4, 4);
    empty.Draw(target.Canvas(), {}, 0, 0, 4, 4);
    EXPECT_EQ(empty.GetComposedBitmap(), nullptr);
    EXPECT_EQ(empty.GetFirstFrameBitmap(), nullptr);
    EXPECT_EQ(empty.GetFirstFrameMask(), nullptr);
    auto clone = TGIFImage::CreateClone(empty);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->Empty);
    clone->SetCurrentFrame(2);
    clone->Draw(target.Canvas(), {}, 0, 0, 4, 4);
    // A new bitmap is white, and neither of the two Draw calls may have changed that.
    EXPECT_EQ(target.Pixel(1, 1), White);
}

TEST_F(GifImage, SetCurrentFrameWrapsAndOpaqueFramesHaveNoMask) {
    auto gif = Load(ThreeFrames(-1, 1, 1, 1));
    ASSERT_NE(gif, nullptr);
    // Frame numbers run from 1 to 3. Going below 1 lands on the last frame, and going past the
    // last lands on the first.
    gif->SetCurrentFrame(0);
    EXPECT_EQ(gif->CurrentFrame, 3);
    gif->SetCurrentFrame(4);
    EXPECT_EQ(gif->CurrentFrame, 1);
    EXPECT_EQ(gif->GetFirstFrameMask(), nullptr);
    EXPECT_EQ(Row(gif->GetFirstFrameBitmap()), (std::vector<TColor>{Red, Red}));
    EXPECT_FALSE(gif->Visible);  // the loaders leave it invisible
}

TEST_F(GifImage, DrawingOverThePage) {
    GifBuilder b;
    b.Header(2, 1, 2, Colors).Control(1, 10, 3).Image(0, 0, 2, 1, {0, 3}).Trailer();
    auto gif = Load(b.bytes);
    ASSERT_NE(gif, nullptr);
    TBitmap target(6, 2);
    TGIFPageBackground page;
    page.Color = Green;
    // Invisible: the rectangle is recorded, nothing drawn.
    gif->Draw(target.Canvas(), page, 1, 0, 4, 2);
    EXPECT_EQ(gif->DrawLeft, 1);
    EXPECT_EQ(gif->DrawWidth, 4);
    EXPECT_EQ(target.Pixel(1, 0), White);
    gif->SetVisible(true);
    gif->Draw(target.Canvas(), page, 1, 0, 4, 2);
    // Two pixels are stretched over four columns from x = 1: red fills columns 1 and 2, and the
    // transparent pixel lets the page's green through in 3 and 4. Columns 0 and 5 lie outside the
    // rectangle and stay white.
    EXPECT_EQ(Row(&target, 1), (std::vector<TColor>{White, Red, Red, Green, Green, White}));
    // A cell's own colour shows through; a background picture of no size
    // leaves the colour.
    TBitmap nothing;
    page.Image = &nothing;
    page.CellHasColor = true;
    page.CellColor = Blue;
    // The page has changed since the last draw, and BackgroundPending is set along with it before
    // the new background is expected. The same pair of steps comes before the tiled picture below.
    gif->BackgroundPending = true;
    gif->Draw(target.Canvas(), page, 0, 0, 2, 1);
    EXPECT_EQ(target.Pixel(1, 0), Blue);
    // A tiled background picture.
    TBitmap tile(1, 1);
    tile.SetPixel(0, 0, RGB(9, 8, 7));
    page.Image = &tile;
    page.CellHasColor = false;
    gif->BackgroundPending = true;
    // Drawn at its own size at (4, 1), so the opaque red pixel falls on x = 4 and the transparent
    // one, showing the tile, on x = 5.
    gif->Draw(target.Canvas(), page, 4, 1, 2, 1);
    EXPECT_EQ(target.Pixel(5, 1), RGB(9, 8, 7));
    EXPECT_EQ(target.Pixel(4, 1), Red);
}

// A background picture that keeps its own colour under its mask (a picture
// made transparent by its corner colour): the page colour shows where the
// mask is set, the picture elsewhere, never a mix of both. Both ways of
// drawing a transparent GIF, through the buffer and straight onto the target,
// show the same.
TEST_F(GifImage, ABackgroundPictureNotBlackUnderItsMaskShowsThePageThere) {
    TBitmap tile(2, 1);
    // Both tile pixels are red, also the one the mask will hide. Were that red combined with the
    // green page, the result would be yellow instead of green.
    tile.SetPixel(0, 0, Red);
    tile.SetPixel(1, 0, Red);
    TBitmap mask(2, 1);
    mask.SetMonochrome(true);
    mask.Canvas().Brush().SetColor(clBlack);
    // The fill has to come before the white pixel is set, as it covers the whole mask. Afterwards
    // pixel 0 shows the page and pixel 1 the tile.
    mask.Canvas().FillRect(Rect(0, 0, 2, 1));
    mask.SetPixel(0, 0, clWhite);
    TGIFPageBackground page;
    page.Color = Green;
    page.Image = &tile;
    page.Mask = &mask;
    // A GIF transparent but for its last pixel, which is blue.
    for (int disposal : {1, 2}) {
        GifBuilder b;
        b.Header(3, 1, 2, Colors).Control(disposal, 10, 3).Image(0, 0, 3, 1, {3, 3, 2}).Trailer();
        auto gif = Load(b.bytes);
        ASSERT_NE(gif, nullptr);
        gif->SetVisible(true);
        TBitmap target(3, 1);
        if (disposal == 2) {
            // Drawn straight onto the target: what lies there shows through.
            target.SetPixel(0, 0, Green);
            target.SetPixel(1, 0, Red);
        }
        gif->Draw(target.Canvas(), page, 0, 0, 3, 1);
        EXPECT_EQ(Row(&target), (std::vector<TColor>{Green, Red, Blue})) << disposal;
    }
}

TEST_F(GifImage, SingleAndAnimatedLoads) {
    bool single = false;
    GifBuilder one;
    one.Header(1, 1, 1, Colors, "GIF87a").Image(0, 0, 1, 1, {1}).Trailer();
    auto gif = Load(one.bytes, &single);
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(single);
    EXPECT_FALSE(gif->Animated);
    auto animation = Load(ThreeFrames(0, 1, 1, 1), &single);
    ASSERT_NE(animation, nullptr);
    // The same variable was true after the first load, so the loader's answer for the animation
    // has to replace it.
    EXPECT_FALSE(single);
    // Loading does not start the animation; that takes a call of SetAnimate.
    EXPECT_FALSE(animation->Animate);
}

TEST_F(GifImage, FailedDecodesGiveNothingAndPurgeTheCache) {
    // The cache is shared by the whole process, so it is emptied before the test and again at its
    // end.
    FreeImageCache();
    auto unused = std::make_unique<TBitmapItem>(std::make_unique<TBitmap>(1, 1), nullptr, trNone);
    auto used = std::make_unique<TBitmapItem>(std::make_unique<TBitmap>(1, 1), nullptr, trNone);
    ImageCache().AddObject("UNUSED", unused);
    // The entry stays in the cache but no longer counts as in use, which makes it one a purge may
    // drop. USED keeps its use and has to survive.
    ImageCache().DecUsage("UNUSED");
    ImageCache().AddObject("USED", used);

    GifBuilder b;
    b.Header(5, 4, 2, Colors).Loop(0).Comment("c");
    b.Control(1, 10, 3).Image(0, 0, 5, 4,
                              {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3});
    b.Control(2, 10).Image(1, 1, 3, 2, {1, 2, 3, 3, 2, 1}, 2, true, 1, {0x123456, 0x654321}, 1);
    b.Control(3, 10, 0).Image(2, 0, 3, 3, {0, 1, 0, 1, 0, 1, 0, 1, 0}).Trailer();
    // Every prefix gives an image or nothing, without a fault.
    int images = 0;
    // Stops one byte short of the whole file, which is loaded separately below. A prefix that ends
    // just after a complete image, before the trailer, already gives a picture, so images cannot
    // stay at 0.
    for (size_t n = 0; n < b.bytes.size(); ++n) {
        auto gif =
            Load(std::vector<uint8_t>(b.bytes.begin(), b.bytes.begin() + static_cast<long>(n)));
        if (gif) {
            ++images;
            gif->SetCurrentFrame(gif->FrameCount);
            auto clone = TGIFImage::CreateClone(*gif);
            // Some prefixes hold one frame only, and frame 2 then wraps round to frame 1.
            clone->SetCurrentFrame(2);
        }
    }
    EXPECT_GT(images, 0);
    auto full = Load(b.bytes);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->FrameCount, 3);
    for (int n = 1; n <= 3; ++n) full->SetCurrentFrame(n);

    int index;
    // The purge came from the prefixes that failed to load. The value in index is not used; only
    // whether the key is found matters.
    EXPECT_FALSE(ImageCache().Find("UNUSED", index));
    EXPECT_TRUE(ImageCache().Find("USED", index));
    FreeImageCache();
}

// Real files against the frames ImageMagick composes: exact colours where the
// reference is opaque, our mask transparent where it is transparent.
TEST_F(GifImage, RealFilesMatchTheirReferenceFrames) {
    const std::filesystem::path dir = std::filesystem::path(LEX_TESTDATA_DIR) / "images" / "gif";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".gif") continue;
        const std::string name = entry.path().stem().string();
        bool single = false;
        auto gif = LoadGIFFromFile(entry.path().string(), single);
        ASSERT_NE(gif, nullptr) << name;
        for (int frame = 1;; ++frame) {
            char ref[64];
            // References are numbered from 000, while frames count from 1: frame 1 belongs to the
            // picture ending in -000.png.
            std::snprintf(ref, sizeof ref, "%s-%03d.png", name.c_str(), frame - 1);
            QImage expected(QString::fromStdString((dir / "ref" / ref).string()));
            // The first number without a picture ends the file, and by then all its frames must
            // have been compared. A GIF with no references at all fails here too, because 0 is not
            // its frame count.
            if (expected.isNull()) {
                EXPECT_EQ(frame - 1, gif->FrameCount) << name;
                break;
            }
            ASSERT_LE(frame, gif->FrameCount) << name;
            gif->SetCurrentFrame(frame);
            expected = expected.convertToFormat(QImage::Format_ARGB32);
            int wrong = 0;
            for (int y = 0; y < expected.height() && y < gif->Height; ++y) {
                for (int x = 0; x < expected.width() && x < gif->Width; ++x) {
                    const QRgb p = expected.pixel(x, y);
                    // Pixels that are partly transparent in the reference are left out, since a
                    // GIF pixel is either opaque or transparent. Where the reference is fully
                    // transparent, an image without a mask counts as wrong.
                    if (qAlpha(p) == 255) {
                        wrong += gif->ImageDC()->Pixel(x, y) != RGB(qRed(p), qGreen(p), qBlue(p));
                        if (gif->MaskDC()) wrong += gif->MaskDC()->Pixel(x, y) != Black;
                    } else if (qAlpha(p) == 0) {
                        wrong += !gif->MaskDC() || gif->MaskDC()->Pixel(x, y) != White;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << name << " frame " << frame;
            ++compared;
        }
    }
    // Guards against a pass with nothing compared, for instance when the folder holds no GIF
    // files.
    EXPECT_GE(compared, 50);
}

}  // namespace
