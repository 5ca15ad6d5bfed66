// Images in running text: alignment and floats, placeholder boxes and link
// frames, hover frames, image maps, the point hit in the picture, animation and
// the print copy; painted into bitmaps and read back.

#include <chrono>
#include <thread>

#include "engine/builder/parse_entry.h"
#include "engine/objects/image_map.h"
#include "engine/text/text_section.h"
#include "image_fixture.h"
#include "images/gif_builder.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"
#include "platform/windowing/timer.h"

using namespace docimg;

namespace {

// The page that Paint draws on. The width is also LayOut's default, so a float flush right ends
// exactly at the bitmap's edge.
constexpr int kW = 400;
constexpr int kH = 300;

// Drives a document through Parse, LayOut and Paint, in that order. The layout fetches and sizes
// the pictures, and the tests paint before they read DrawX and DrawY or look at pixels. LayOut and
// Paint take the document as an argument so that a print copy can go through the same steps.
class ImageInText : public ImageFixture {
  protected:
    // Adds to what the document already holds: a second call leaves the earlier blocks and their
    // images in place.
    void Parse(const std::string& html) {
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    int LayOut(TSectionList& d, int width = kW) {
        int maxWidth = 0, cursor = 0;
        // Text is measured on the small bitmap's canvas, not on the one painted later. The two
        // output arguments are required by the call and dropped here.
        return d.Layout(&measure.Canvas(), 0, width, maxWidth, cursor);
    }
    void Paint(TSectionList& d, TBitmap& bmp, TColor paper = clWhite) {
        // The paper is filled first, so a pixel the document leaves alone has a known colour to
        // compare with.
        bmp.SetSize(kW, kH);
        bmp.Canvas().Brush().SetColor(paper);
        bmp.Canvas().FillRect(Rect(0, 0, kW, kH));
        d.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    }
    // Every image of the document's top-level text blocks, in order.
    static std::vector<TImageObj*> Images(const TSectionList& d) {
        // The casts skip sections that are not text and floating objects that are not images. The
        // pointers are borrowed from the document and must not be used after it is cleared.
        std::vector<TImageObj*> out;
        for (int i = 0; i < d.Count(); ++i)
            if (auto* text = dynamic_cast<TSection*>(d.Section(i)))
                for (int j = 0; j < text->Images().Count(); ++j)
                    if (auto* image = dynamic_cast<TImageObj*>(text->Images().Object(j)))
                        out.push_back(image);
        return out;
    }
    // The text block that holds image.
    static TSection* BlockOf(const TSectionList& d, const TImageObj* image) {
        // Compares addresses, so an image of another document, such as the print copy's original,
        // gives null.
        for (int i = 0; i < d.Count(); ++i)
            if (auto* text = dynamic_cast<TSection*>(d.Section(i)))
                for (int j = 0; j < text->Images().Count(); ++j)
                    if (text->Images().Object(j) == image) return text;
        return nullptr;
    }
    TStringList anchors;
};

// A GIF of frameCount frames, each a 4 x 4 square of its own colour.
std::vector<uint8_t> FramesGif(int frameCount) {
    GifBuilder b;
    b.Header(4, 4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    b.Loop(0);
    for (int f = 0; f < frameCount; ++f) {
        // Called before each image, so that every frame has a control block of its own.
        b.Control(1, 10);
        // Sixteen equal indexes fill the 4 x 4 frame. The remainder keeps the index inside the
        // table of four colours, so a fifth frame would repeat the first one's colour.
        b.Image(0, 0, 4, 4, std::vector<int>(16, f % 4));
    }
    b.Trailer();
    return b.bytes;
}

}  // namespace

TEST_F(ImageInText, AlignmentPlacesThePictureOnTheLineAndFloatsAtTheEdges) {
    // All five pictures are red and 40 x 30, so a single pixel check tells whether one was painted
    // where its fields say.
    ServeBitmaps(40, 30, clRed);
    Parse(
        "<p>Top <img src=a.bmp align=top> middle <img src=b.bmp align=middle> bottom "
        "<img src=c.bmp> end</p>"
        "<p><img src=l.bmp align=left>Beside the left float</p>"
        "<p><img src=r.bmp align=right>Beside the right float</p>");
    LayOut(doc);
    TBitmap bmp;
    Paint(doc, bmp);
    // The order is that of the source: top, middle, bottom, then the left and the right float.
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 5u);
    const TSection* line = BlockOf(doc, images[0]);
    ASSERT_NE(line, nullptr);
    const LineRec* first = line->Line(0);
    // The line's box runs from DrawY down over LineHt, and its last Descent pixels lie below the
    // baseline. With DrawY 10, LineHt 34 and Descent 4, the baseline is at 40.
    const int baseline = first->DrawY + first->LineHt - first->Descent;
    // Top: the picture's top on the line's text top. Bottom: on the baseline.
    EXPECT_EQ(images[0]->DrawY, first->DrawY);
    EXPECT_EQ(images[2]->DrawY + images[2]->ObjHeight, baseline);
    // Middle: centred on the middle of the text, within a pixel or two.
    const int middle = images[1]->DrawY + images[1]->ObjHeight / 2;
    // This is DrawY plus half of LineHt. Halving whole numbers here and for the picture loses up
    // to a pixel each, hence the tolerance below.
    const int textMiddle = (first->DrawY + first->DrawY + first->LineHt) / 2;
    EXPECT_NEAR(middle, textMiddle, 2);
    // The three stand left to right on the one line.
    EXPECT_LT(images[0]->DrawX, images[1]->DrawX);
    EXPECT_LT(images[1]->DrawX, images[2]->DrawX);
    for (const TImageObj* image : images)
        EXPECT_EQ(bmp.Pixel(image->DrawX + 1, image->DrawY + 1), clRed)
            << image->DrawX << "," << image->DrawY;
    // The left float stands at the left edge and the text starts beside it;
    // the right one is flush with the right edge.
    const TSection* leftBlock = BlockOf(doc, images[3]);
    ASSERT_NE(leftBlock, nullptr);
    EXPECT_EQ(images[3]->DrawX, 0);
    // The float starts at the top of the block, above the space before the first line, whereas the
    // line's own DrawY lies below that space.
    EXPECT_EQ(images[3]->DrawY, leftBlock->Line(0)->DrawY - leftBlock->Line(0)->SpaceBefore);
    // The text clears the float's 40 pixels and its HSpace; with the default of 5 the indent is
    // 45.
    EXPECT_EQ(leftBlock->Line(0)->LineIndent, 40 + images[3]->HSpace);
    // No HSpace is left between the float and the page edge: 40 pixels wide on a page of 400, it
    // starts at 360.
    EXPECT_EQ(images[4]->DrawX + images[4]->ObjWidth, kW);
    EXPECT_EQ(bmp.Pixel(kW - 1, images[4]->DrawY + 1), clRed);
}

TEST_F(ImageInText, APercentWidthFollowsTheDocumentWidth) {
    ServeBitmaps(10, 10, clRed);
    Parse("<p><img src=a.bmp width=\"50%\" height=12></p>");
    LayOut(doc, 300);
    // The same image object is looked at after both layouts, so a new layout must resize it in
    // place.
    TImageObj* image = Images(doc).at(0);
    const int first = image->ImageWidth;
    LayOut(doc, 200);
    EXPECT_LT(image->ImageWidth, first);
    // Half of 300 less half of 200. Testing the difference leaves out any margin that is taken off
    // both widths alike.
    EXPECT_EQ(first - image->ImageWidth, 50);
    // The given height must not follow the width.
    EXPECT_EQ(image->ImageHeight, 12);
}

// ---- Painting real pictures ---------------------------------------------------------

TEST_F(ImageInText, RealPicturesPaintAsDecoded) {
    // No request handler is set in this test, so the pictures are loaded from these file paths.
    const std::string bmpFile = TestImage("bmp/rgb24.bmp");
    const std::string jpeg = TestImage("jpeg/testorig.jpg");
    const std::string gif = TestImage("gif/sample_1_trans.gif");
    // Yellow is set for the document and for the page, so a transparent pixel shows yellow
    // whichever of the two it comes from.
    doc.SetBackgroundColor(clYellow);
    Parse("<p><img src=\"" + bmpFile + "\" align=top><img src=\"" + jpeg +
          "\" width=60 height=40 align=top><img src=\"" + gif + "\" align=top></p>");
    LayOut(doc);
    TBitmap page;
    Paint(doc, page, clYellow);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    // The BMP at its own size: pixel for pixel.
    auto* bmp = dynamic_cast<TBitmap*>(images[0]->Image());
    ASSERT_NE(bmp, nullptr);
    // Steps of 7 and 9 sample the picture across its whole area without reading every pixel.
    for (int y = 0; y < bmp->Height(); y += 7)
        for (int x = 0; x < bmp->Width(); x += 9)
            ASSERT_EQ(page.Pixel(images[0]->DrawX + x, images[0]->DrawY + y), bmp->Pixel(x, y))
                << x << "," << y;
    // The JPEG stretched to 60 x 40 with its corners from the picture's.
    auto* jpg = dynamic_cast<TBitmap*>(images[1]->Image());
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(images[1]->ImageWidth, 60);
    EXPECT_EQ(page.Pixel(images[1]->DrawX, images[1]->DrawY), jpg->Pixel(0, 0));
    // Row 39 is the last of the 40, so a picture stretched too short would leave yellow here.
    EXPECT_NE(page.Pixel(images[1]->DrawX + 30, images[1]->DrawY + 39), clYellow);
    // The transparent GIF: the page shows where its mask is set.
    auto* pic = dynamic_cast<TBitmap*>(images[2]->Image());
    // White in the mask marks a transparent pixel, and any other value an opaque one. The GIF is
    // shown at its own size, so page and mask can be compared at the same offsets.
    TBitmap* mask = images[2]->Mask();
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(mask, nullptr);
    int seenThrough = 0, opaque = 0;
    for (int y = 0; y < pic->Height(); ++y)
        for (int x = 0; x < pic->Width(); ++x) {
            const TColor shown = page.Pixel(images[2]->DrawX + x, images[2]->DrawY + y);
            if (mask->Pixel(x, y) == clWhite) {
                EXPECT_EQ(shown, clYellow) << x << "," << y;
                ++seenThrough;
            } else {
                EXPECT_EQ(shown, pic->Pixel(x, y)) << x << "," << y;
                ++opaque;
            }
        }
    // Both kinds of pixel must occur, or the loop would have tested one branch only.
    EXPECT_GT(seenThrough, 0);
    EXPECT_GT(opaque, 0);
}

TEST_F(ImageInText, AMissingPictureShowsALoweredBoxWithItsAltText) {
    // The handler answers without setting a bitmap, which counts as a picture that cannot be had.
    doc.OnBitmapRequest = [](TObject*, const std::string&, TBitmap*&, TColor&) {};
    Parse("<p><img src=gone.bmp alt=\"Gone missing\" align=top></p>");
    LayOut(doc);
    TBitmap page;
    Paint(doc, page);
    TImageObj* image = Images(doc).at(0);
    ASSERT_TRUE(image->IsPlaceholder());
    const int x = image->DrawX, y = image->DrawY;
    // The frame's bottom-right is lighter than its top-left (lowered), the
    // ALT text is inked right of the small picture.
    EXPECT_NE(page.Pixel(x, y + 10), clWhite);
    int ink = 0;
    // The scan leaves out 2 pixels at the frame and starts at 26, past the 24 pixels of the small
    // picture and the gap of 2, so what it counts is text.
    for (int yy = y + 2; yy < y + image->ImageHeight - 2; ++yy)
        for (int xx = x + 26; xx < x + image->ImageWidth - 2; ++xx)
            if (page.Pixel(xx, yy) != clWhite) ++ink;
    EXPECT_GT(ink, 10);
}

TEST_F(ImageInText, AnImageInALinkIsFramedInTheLinkColour) {
    // Lime differs from the blue link colour and from the white page, so picture, frame and paper
    // can be told apart.
    ServeBitmaps(20, 20, clLime);
    Parse(
        "<p><a href=\"x.htm\"><img src=a.bmp align=top></a>"
        "<a href=\"y.htm\"><img src=b.bmp border=0 align=top></a></p>");
    LayOut(doc);
    TBitmap page;
    Paint(doc, page);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 2u);
    const TImageObj& framed = *images[0];
    ASSERT_TRUE(framed.BorderShown);
    // 20 pixels of picture and one of frame on either side.
    EXPECT_EQ(framed.ObjWidth, 22);
    // The picture sits inside the frame; the frame takes the link's colour.
    EXPECT_EQ(page.Pixel(framed.DrawX, framed.DrawY), clLime);
    // DrawX and DrawY name the picture's corner, not the frame's. The frame is therefore one pixel
    // before it and, the picture being 20 wide and high, at offset 20 behind it.
    EXPECT_EQ(ColorToRGB(page.Pixel(framed.DrawX - 1, framed.DrawY - 1)), ColorToRGB(clBlue));
    EXPECT_EQ(ColorToRGB(page.Pixel(framed.DrawX + 20, framed.DrawY + 20)), ColorToRGB(clBlue));
    EXPECT_FALSE(images[1]->BorderShown);
    EXPECT_EQ(images[1]->ObjWidth, 20);
}

TEST_F(ImageInText, AnAnimatedGifIsDrawnThroughTheDocumentsAnimation) {
    Parse("<p><img src=\"" + TestImage("gif/fire.gif") + "\"></p>");
    LayOut(doc);
    TImageObj* image = Images(doc).at(0);
    ASSERT_NE(image->Gif(), nullptr);
    // The layout enters the GIF in the document's list and starts the shared timer, before
    // anything is painted.
    ASSERT_EQ(doc.GIFs.size(), 1u);
    EXPECT_EQ(doc.GIFs[0]->Holder, image);
    EXPECT_TRUE(image->Gif()->Animate);
    EXPECT_TRUE(doc.AnimationTimer && doc.AnimationTimer->Enabled());
    TBitmap page;
    Paint(doc, page);
    // Set by painting. The timer steps the GIFs that carry this mark.
    EXPECT_TRUE(doc.GIFs[0]->Drawn);
    EXPECT_EQ(image->ImageWidth, 30);
    EXPECT_EQ(image->ImageHeight, 60);
    // Another image of the same GIF animates a copy of its own.
    Parse("<p><img src=\"" + TestImage("gif/fire.gif") + "\"></p>");
    LayOut(doc);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 2u);
    // With a shared GIF, the two images could not keep frames of their own.
    EXPECT_NE(images[0]->Gif(), images[1]->Gif());
    EXPECT_EQ(doc.GIFs.size(), 2u);
}

// ---- Hover ----------------------------------------------------------------------------

TEST_F(ImageInText, ActiveGifsAnimateOnlyUnderTheMouse) {
    const std::vector<uint8_t> two = FramesGif(2), three = FramesGif(3);
    doc.OnImageRequest = [&](TObject*, const std::string& src, TMemoryStream*& stream) {
        static std::unique_ptr<TMemoryStream> held;
        held = StreamOf(src == "two.gif" ? two : three);
        stream = held.get();
    };
    Parse("<p><img src=two.gif active><img src=three.gif active><img src=three.gif></p>");
    LayOut(doc);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    TImageObj& twoFrames = *images[0];
    TImageObj& animated = *images[1];
    ASSERT_NE(twoFrames.Gif(), nullptr);
    ASSERT_NE(animated.Gif(), nullptr);
    // Only the plain GIF animates by itself.
    ASSERT_EQ(doc.GIFs.size(), 1u);
    EXPECT_EQ(doc.GIFs[0]->Holder, images[2]);
    EXPECT_FALSE(twoFrames.Gif()->Animate);

    twoFrames.SetHover(true);
    EXPECT_EQ(twoFrames.Gif()->CurrentFrame, 2);
    EXPECT_FALSE(twoFrames.Gif()->Animate);
    EXPECT_EQ(doc.GIFs.size(), 1u);
    twoFrames.SetHover(false);
    EXPECT_EQ(twoFrames.Gif()->CurrentFrame, 1);

    animated.SetHover(true);
    EXPECT_TRUE(animated.Gif()->Animate);
    EXPECT_EQ(doc.GIFs.size(), 2u);
    animated.SetHover(true);  // no change: entered once
    EXPECT_EQ(doc.GIFs.size(), 2u);
    animated.SetHover(false);
    EXPECT_FALSE(animated.Gif()->Animate);
    EXPECT_EQ(animated.Gif()->CurrentFrame, 1);
    EXPECT_EQ(doc.GIFs.size(), 1u);
    // Having left, it enters again on the next visit of the mouse.
    animated.SetHover(true);
    ASSERT_EQ(doc.GIFs.size(), 2u);
    EXPECT_EQ(doc.GIFs[1]->Holder, &animated);
    animated.SetHover(false);
    EXPECT_EQ(doc.GIFs.size(), 1u);

    // Without ACTIVE the mouse changes nothing.
    images[2]->SetHover(true);
    EXPECT_FALSE(images[2]->Hover);
}

// ---- Image maps and points ------------------------------------------------------------

TEST_F(ImageInText, UseMapFindsTheMapByItsUpperCaseName) {
    ServeBitmaps(50, 40);
    // The document takes ownership of the map; the returned pointer is borrowed and serves to
    // compare results. Names are given in upper case because USEMAP names are stored that way.
    auto addMap = [&](const std::string& name) {
        auto map = std::make_unique<TMapItem>();
        map->MapName = name;
        return static_cast<TMapItem*>(doc.Maps.Items(doc.Maps.Add(std::move(map))));
    };
    addMap("OTHER");
    // MAP1 stands between two others, so the search has to go past a wrong name and stop before
    // the last.
    TMapItem* map1 = addMap("MAP1");
    TMapItem* last = addMap("LAST");
    Parse(
        "<p><img src=a.bmp usemap=\"#map1\" align=top><img src=b.bmp usemap=\"#nomap\" "
        "align=top><img src=c.bmp ismap align=top></p>");
    LayOut(doc);
    TBitmap page;
    Paint(doc, page);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    const TSection* block = BlockOf(doc, images[0]);
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* label;
        const TImageObj* image;
        // Has to be looked at before map: for an unknown name the search still leaves the last map
        // it tried in map.
        bool useMapFound;
        TMapItem* map;
        bool isMap;
    } cases[] = {
        {"found", images[0], true, map1, false},
        {"not found: the last map tried", images[1], false, last, false},
        {"ismap, no usemap", images[2], false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Start values that no correct answer equals, so an output left unset is noticed.
        int ix = -1, iy = -1, objPos = -1;
        bool isMap = false, found = false;
        TMapItem* map = nullptr;
        TImageObj* obj = nullptr;
        // The point lies 7 right of and 9 below the picture's corner, and the same 7 and 9 must
        // come back as picture coordinates.
        ASSERT_TRUE(block->Images().FindImageAt(c.image->DrawX + 7, c.image->DrawY + 9, ix, iy,
                                                objPos, isMap, found, map, obj));
        EXPECT_EQ(obj, c.image);
        EXPECT_EQ(objPos, c.image->Pos);
        EXPECT_EQ(ix, 7);
        EXPECT_EQ(iy, 9);
        EXPECT_EQ(found, c.useMapFound);
        EXPECT_EQ(map, c.map);
        EXPECT_EQ(isMap, c.isMap);
    }
}

TEST_F(ImageInText, IsMapCoordinatesCountFromThePictureInsideItsFrame) {
    ServeBitmaps(30, 20);
    Parse("<p>x<a href=\"m.cgi\"><img src=a.bmp ismap align=top></a></p>");
    LayOut(doc);
    // A scrolled document makes window and document Y differ by 3; with no offset a mix-up of the
    // two would go unnoticed.
    doc.SetYOffset(3);
    TBitmap page;
    Paint(doc, page);
    const TImageObj* image = Images(doc).at(0);
    const TSection* block = BlockOf(doc, image);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(image->BorderShown);
    // DrawX is a window X, DrawY a document Y; both inside the frame.
    const int x0 = image->DrawX, y0 = image->DrawY;
    // The bitmap is in window coordinates, so the offset is taken off the document's Y.
    EXPECT_EQ(page.Pixel(x0, y0 - 3), clRed);
    // The picture covers 0 to 29 across and 0 to 19 down. The four points one pixel outside fall
    // on the frame, which is no part of the picture.
    struct Point {
        int dx, dy;
        bool hit;
    } points[] = {{0, 0, true},   {29, 19, true}, {30, 0, false},
                  {0, 20, false}, {-1, 5, false}, {5, -1, false}};
    for (const Point& p : points) {
        TImageObj* obj = nullptr;
        int ix = -9, iy = -9;
        // Takes a window X but a document Y, so the scroll offset is not subtracted here.
        EXPECT_EQ(block->Images().FindObjectAt(x0 + p.dx, y0 + p.dy, obj, ix, iy), p.hit)
            << p.dx << "," << p.dy;
        if (p.hit) {
            EXPECT_EQ(ix, p.dx);
            EXPECT_EQ(iy, p.dy);
        }
    }
}

// ---- Printing ---------------------------------------------------------------------------

TEST_F(ImageInText, ThePrintCopyPaintsDeviceIndependentPicturesOnPaper) {
    // A coloured page makes sure that the white expected on paper does not simply come from the
    // document's background.
    doc.SetBackgroundColor(clYellow);
    const std::string gif = TestImage("gif/sample_1_trans.gif");
    const std::string fire = TestImage("gif/fire.gif");
    const std::string bmpFile = TestImage("bmp/rgb24.bmp");
    Parse("<p><img src=\"" + bmpFile + "\" align=top><img src=\"" + gif +
          "\" align=top><img src=\"" + fire + "\" align=top></p>");
    LayOut(doc);
    const std::vector<TImageObj*> originals = Images(doc);
    ASSERT_EQ(originals.size(), 3u);
    // The first count is needed to show that the copy adds one use and later gives it back.
    EXPECT_EQ(CacheUses(bmpFile), 1);
    {
        // The inner block ends the copy's life before the last check of the count.
        std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(doc);
        // Set before the layout and the painting, as both are to run as they would for a printer.
        copy->Printing = true;
        // Each copied image holds a use of its own.
        EXPECT_EQ(CacheUses(bmpFile), 2);
        LayOut(*copy);
        TBitmap paper;
        Paint(*copy, paper);
        const std::vector<TImageObj*> images = Images(*copy);
        ASSERT_EQ(images.size(), 3u);
        // The bitmap itself is shared through the cache; only its use count goes up.
        EXPECT_EQ(images[0]->Image(), originals[0]->Image());
        // A GIF is copied for the print copy, never shared.
        EXPECT_NE(images[2]->Gif(), originals[2]->Gif());
        EXPECT_FALSE(images[0]->UseMap || images[0]->Hover);
        auto* bmp = dynamic_cast<TBitmap*>(images[0]->Image());
        for (int y = 0; y < bmp->Height(); y += 5)
            for (int x = 0; x < bmp->Width(); x += 6)
                ASSERT_EQ(paper.Pixel(images[0]->DrawX + x, images[0]->DrawY + y),
                          bmp->Pixel(x, y));
        // On paper the transparent pixels are white, whatever the page colour.
        auto* pic = dynamic_cast<TBitmap*>(images[1]->Image());
        TBitmap* mask = images[1]->Mask();
        ASSERT_TRUE(pic && mask);
        for (int y = 0; y < pic->Height(); ++y)
            for (int x = 0; x < pic->Width(); ++x)
                ASSERT_EQ(paper.Pixel(images[1]->DrawX + x, images[1]->DrawY + y),
                          mask->Pixel(x, y) == clWhite ? clWhite : pic->Pixel(x, y))
                    << x << "," << y;
        // The animated GIF prints its first frame and joins no animation.
        TGIFImage* printed = images[2]->Gif();
        TBitmap* frame = printed->GetFirstFrameBitmap();
        ASSERT_NE(frame, nullptr);
        // One pixel of the 30 x 60 picture stands for the frame. A GIF without transparency has no
        // mask, so the mask is tested before it is read.
        EXPECT_EQ(
            paper.Pixel(images[2]->DrawX + 15, images[2]->DrawY + 50),
            printed->GetFirstFrameMask() && printed->GetFirstFrameMask()->Pixel(15, 50) == clWhite
                ? clWhite
                : frame->Pixel(15, 50));
        EXPECT_TRUE(copy->GIFs.empty() || !copy->AnimationTimer);
    }
    // Destroying the copy must give back its use, or the picture could never leave the cache.
    EXPECT_EQ(CacheUses(bmpFile), 1);
}

TEST_F(ImageInText, GetBitmapHandsOutACopyAndNothingForTheErrorPicture) {
    Parse("<p><img src=a.bmp><img src=\"" + TestImage("gif/fire.gif") + "\"></p>");
    // The handler can be set after parsing because pictures are asked for during the layout. It
    // serves the first request and refuses later ones, which turns the second image into the error
    // picture although its file exists.
    doc.OnBitmapRequest = [first = true](TObject*, const std::string&, TBitmap*& bitmap,
                                         TColor&) mutable {
        if (first) bitmap = SolidBitmap(8, 6, clRed).release();
        first = false;
    };
    LayOut(doc);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 2u);
    TBitmap* copy = images[0]->GetBitmap();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, images[0]->Image());
    EXPECT_EQ(copy->Width(), 8);
    EXPECT_EQ(copy->Pixel(3, 3), clRed);
    // A second call returns the same bitmap, so the image keeps its copy and the caller must not
    // delete it.
    EXPECT_EQ(images[0]->GetBitmap(), copy);
    // The second name was refused: the error picture gives nothing to save.
    EXPECT_TRUE(images[1]->IsPlaceholder());
    EXPECT_EQ(images[1]->GetBitmap(), nullptr);
}

// ---- Animation on the document's timer --------------------------------------------------

TEST_F(ImageInText, TheTimerStepsOnlyTheGifsDrawnByTheLastPaint) {
    const std::string fire = TestImage("gif/fire.gif");
    // The second picture is 900 pixels high and pushes the third one below the 300 pixels that are
    // painted.
    Parse("<p><img src=\"" + fire + "\" align=top></p><p><img src=\"" + fire +
          "\" width=30 height=900></p><p><img src=\"" + fire + "\"></p>");
    LayOut(doc);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    TBitmap page;
    Paint(doc, page);  // kH pixels: the third image lies below
    // All three GIFs are in the list, drawn or not; the Drawn mark alone sets them apart.
    ASSERT_EQ(doc.GIFs.size(), 3u);
    EXPECT_TRUE(images[0]->Animation()->Drawn);
    EXPECT_FALSE(images[2]->Animation()->Drawn);
    // The replaced clock starts at the real time, so it does not jump back behind times already
    // noted.
    uint32_t now = GetTickCount();
    SetTickCountSource([&] { return now; });
    for (int tick = 0; tick < 3; ++tick) {
        // A second per tick is given so that a frame's delay has passed; the handler is called
        // directly, without waiting for the timer.
        now += 1000;
        doc.AnimationTimerTick();
    }
    // The clock function refers to the local variable now, so it has to be removed before the test
    // ends.
    SetTickCountSource(nullptr);
    EXPECT_GT(images[0]->Gif()->CurrentFrame, 1);
    EXPECT_EQ(images[2]->Gif()->CurrentFrame, 1);
}

TEST_F(ImageInText, AnAnimatedGifAdvancesOnTheLiveTimer) {
    Parse("<p><img src=\"" + TestImage("gif/fire.gif") + "\"></p>");
    LayOut(doc);
    TBitmap page;
    Paint(doc, page);
    TImageObj* image = Images(doc).at(0);
    ASSERT_TRUE(doc.AnimationTimer && doc.AnimationTimer->Enabled());
    const uint32_t start = GetTickCount();
    // Waits up to 2 seconds for the first step. The unsigned difference stays right even if the
    // tick count wraps round.
    while (image->Gif()->CurrentFrame == 1 && GetTickCount() - start < 2000) {
        // Timer events arrive through the message queue, so without this call the frame would
        // never change.
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(image->Gif()->CurrentFrame, 1);
}

TEST_F(ImageInText, OnAPaletteScreenPicturesPaintAndPrintThroughTheDisplayPalette) {
    // Switches to 8-bit colour for the length of the test. The destructor also runs when an ASSERT
    // leaves the test early, so later tests get the real screen back. In both directions the depth
    // changes first, as the display globals are built from it.
    struct Depth8 {
        Depth8() {
            SetScreenColorDepth(8);
            InitDisplayGlobals();
        }
        ~Depth8() {
            ResetScreenColorDepth();
            InitDisplayGlobals();
        }
    } depth;
    ASSERT_NE(DisplayPalette(), nullptr);
    // Must be set before the layout, which fetches the pictures.
    doc.Palette = DisplayPalette();
    const std::string gif = TestImage("gif/sample_1_trans.gif");
    const std::string fire = TestImage("gif/fire.gif");
    Parse("<p><img src=\"" + TestImage("bmp/rgb24.bmp") + "\" align=top><img src=\"" + gif +
          "\" align=top><img src=\"" + fire + "\" align=top></p>");
    LayOut(doc);
    TBitmap screen;
    Paint(doc, screen);
    const std::vector<TImageObj*> images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    auto* bmp = dynamic_cast<TBitmap*>(images[0]->Image());
    ASSERT_NE(bmp, nullptr);
    {
        // Laid out at the same width and painted on a page of the same size, the copy puts its
        // pictures where the originals are, so the originals' positions serve for both bitmaps
        // below.
        std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(doc);
        copy->Printing = true;
        LayOut(*copy);
        TBitmap paper;
        Paint(*copy, paper);
        // Screen and paper show the picture the same, pixel for pixel.
        for (int y = 0; y < bmp->Height(); y += 5)
            for (int x = 0; x < bmp->Width(); x += 6)
                ASSERT_EQ(paper.Pixel(images[0]->DrawX + x, images[0]->DrawY + y),
                          screen.Pixel(images[0]->DrawX + x, images[0]->DrawY + y))
                    << x << "," << y;
    }
    // The document lets go of its pictures while the 8-bit display globals still exist; the
    // fixture's TearDown would come after they have been rebuilt.
    doc.Clear();
}
