// Pages with hostile sizes: attributes at the edges of 32 bits, pictures
// stretched far beyond any screen and image-map areas beyond any picture.
// Layout keeps every height sane and the text after a huge object below it;
// painting makes no bitmap larger than the part of the page it paints.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/document/layout_dump.h"
#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/objects/image_map.h"
#include "image_fixture.h"
#include "images/gif_builder.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/runtime/string_list.h"

using namespace docimg;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

struct DumpItem {
    std::string kind;  // "block" or "line"
    std::string text;  // the line's text, empty for a block
    long long y;
    long long h;
};

// The blocks and lines of the layout dump with their Y and height.
std::vector<DumpItem> Items(const std::string& dump) {
    static const std::regex block(R"(^\s*block \S+.* y=(-?\d+) h=(-?\d+))");
    static const std::regex line(R"(^\s*line x=-?\d+ y=(-?\d+) h=(-?\d+) "(.*)\"$)");
    std::vector<DumpItem> items;
    size_t from = 0;
    while (from < dump.size()) {
        size_t end = dump.find('\n', from);
        if (end == std::string::npos) end = dump.size();
        const std::string text = dump.substr(from, end - from);
        std::smatch m;
        if (std::regex_search(text, m, line))
            items.push_back({"line", m[3], std::stoll(m[1]), std::stoll(m[2])});
        else if (std::regex_search(text, m, block))
            items.push_back({"block", "", std::stoll(m[1]), std::stoll(m[2])});
        from = end + 1;
    }
    return items;
}

// What the host answers for every picture.
enum class Picture { Bitmap, TransparentGif };

// A 2 x 2 GIF of two frames with a transparent pixel: it stays a GIF and
// composes over the page through its buffer.
std::vector<uint8_t> TransparentGif() {
    GifBuilder gif;
    gif.Header(2, 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
        .Control(1, 10, 3)
        .Image(0, 0, 2, 2, {0, 1, 2, 3})
        .Control(1, 10, 3)
        .Image(0, 0, 2, 2, {3, 2, 1, 0})
        .Trailer();
    return gif.bytes;
}

class HostilePages : public ImageFixture {
  protected:
    // Every picture the page asks for is a w x h bitmap, or the transparent GIF.
    void Parse(const std::string& page, int w = 1, int h = 1, Picture picture = Picture::Bitmap) {
        if (picture == Picture::Bitmap) {
            ServeBitmaps(w, h, clRed);
        } else {
            gif_ = StreamOf(TransparentGif());
            doc.OnImageRequest = [this](TObject*, const std::string&, TMemoryStream*& stream) {
                gif_->SetPosition(0);
                stream = gif_.get();
            };
        }
        TStringList anchors;
        ParseDocumentFromBuffer(
            &doc, &anchors, page.data(), static_cast<int>(page.size()), nullptr,
            [](TObject*, const std::string&, int, bool) {},
            [](TObject*, const std::string&, const std::string&, const std::string&) {});
    }
    int LayOut() {
        TCanvas canvas;
        int maxWidth = 0;
        int cursor = 0;
        return doc.Layout(&canvas, 0, kWidth, maxWidth, cursor);
    }
    // Paints the page's top into a bitmap of the window's size; answers the
    // largest bitmap any drawing made meanwhile, in pixels, and how many
    // pixels of the window show the picture's red.
    int64_t Paint(int& red) {
        TBitmap window(kWidth, kHeight);
        window.Canvas().Brush().SetColor(clWhite);
        window.Canvas().FillRect(Rect(0, 0, kWidth, kHeight));
        ResetLargestBitmapMade();
        doc.Draw(&window.Canvas(), Rect(0, 0, kWidth, kHeight), kWidth, 0, 0);
        const int64_t largest = LargestBitmapMade();
        red = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) red += window.Pixel(x, y) == clRed;
        return largest;
    }

  private:
    std::unique_ptr<TMemoryStream> gif_;
};

struct PageCase {
    const char* label;
    std::string page;
    int pictureWidth = 1;
    int pictureHeight = 1;
    Picture picture = Picture::Bitmap;
    // The picture fills most of the window.
    bool shown = false;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.page.substr(0, 100);
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Enough objects at the ceiling that their sizes add up beyond 32 bits.
constexpr int ManyObjects = 600;

const PageCase PageCases[] = {
    {"ManyHugeImagesBelowEachOther",
     "<p>a" + Repeated("<img src=x width=2147483647 height=2147483647><br>", ManyObjects) +
         "b<p>c"},
    {"ManyHugeImagesInOneLine",
     "<p>a<nobr>" + Repeated("<img src=x width=2147483647 height=20>", ManyObjects) +
         "</nobr>b<p>c"},
    {"ManyHugePanels",
     "<p>a" + Repeated("<panel width=2147483647 height=2147483647>", ManyObjects) + "b<p>c"},
    {"ManyHugeRows",
     "<p>a<table>" + Repeated("<tr><td height=2147483647>x", ManyObjects) + "</table>b<p>c"},
    {"ManyHugeFloats",
     "<p>a" + Repeated("<img src=x align=left width=20 height=2147483647>", ManyObjects) +
         "b<br clear=all>b<p>c"},
    {"HugeImage", "<p>a<img src=x width=2147483647 height=2147483647>b<p>c"},
    {"HugeImageFromABigPicture", "<p>a<img src=x width=2147483647 height=2147483647>b<p>c", 3000,
     2000},
    {"StretchedPicture", "<p>a<img src=x width=30000 height=30000>b<p>c", 50, 50, Picture::Bitmap,
     true},
    {"OnePixelShownHuge", "<p>a<img src=x width=60000 height=60000>b<p>c", 1, 1, Picture::Bitmap,
     true},
    {"NegativeSizes", "<p>a<img src=x width=-2147483648 height=-2147483648>b<p>c"},
    {"HugeSpaces", "<p>a<img src=x width=10 height=10 hspace=2147483647 vspace=2147483647>b<p>c"},
    {"HugeTransparentImage", "<p>a<img src=x transp width=2147483647 height=2147483647>b<p>c"},
    {"HugeGif", "<p>a<img src=x width=2147483647 height=2147483647>b<p>c", 1, 1,
     Picture::TransparentGif},
    {"GifShownHuge", "<p>a<img src=x width=60000 height=60000>b<p>c", 1, 1, Picture::TransparentGif,
     true},
    {"HugeLinkedImage",
     "<p><a href=y>a<img src=x border=2147483647 width=2147483647 height=2147483647>b</a><p>c"},
    {"HugePercentImage", "<p>a<img src=x width=100% height=2147483647>b<p>c"},
    {"HugeImages",
     "<p>a<img src=x width=2000000000 height=2000000000><img src=x width=2000000000 "
     "height=2000000000><br><img src=x width=2000000000 height=2000000000>b<p>c"},
    {"HugeFloats",
     "<p><img src=x align=left width=2147483647 height=2147483647><img src=x "
     "align=right width=2147483647 height=2147483647>a b<br clear=all>b<p>c"},
    {"HugePanel", "<p>a<panel width=2147483647 height=2147483647>b<p>c"},
    {"NegativePanel", "<p>a<panel width=-2147483648 height=-2147483648>b<p>c"},
    {"HugeTable",
     "<p>a<table width=2147483647 border=2147483647 cellpadding=2147483647 "
     "cellspacing=2147483647><tr><td width=2147483647 height=2147483647>x<td "
     "width=4>y</table>b<p>c"},
    {"HugeImageInCell",
     "<table><tr><td><img src=x width=2147483647 height=2147483647>x</td><td><img src=x "
     "width=2147483647 height=2147483647></table><p>c"},
    {"HugeRule", "<p>a<hr width=2147483647 size=2147483647>b<p>c"},
    {"HugeSpans",
     "<p>a<table><tr><td colspan=2147483647 rowspan=2147483647 height=2147483647>x<td>y<tr><td "
     "height=-2147483648>z</table>b<p>c"},
    {"NestedHugeTables",
     "<p>a<table width=2147483647><tr><td><table width=2147483647 cellspacing=40 "
     "cellpadding=50><tr><td width=2147483647>x<td width=2147483647>y</table></table>b<p>c"},
    {"ManyHugeColumns",
     "<p>a<table><tr>" + Repeated("<td width=2147483647>x", 200) + "</table>b<p>c"},
    {"HugePercents",
     "<p>a<table width=2147483647%><tr><td width=2147483647%>x<td width=100%>y</table><img "
     "src=x width=2147483647% height=2147483647%>b<p>c"},
    {"HugeMapCircle",
     "<map name=m><area href=a shape=circle coords=\"5,5,10000000\"></map><p>a<img src=x "
     "usemap=#m width=100 height=100>b<p>c"},
    {"HugeMapPoly",
     "<map name=m><area href=a shape=poly coords=\"0,-50000000,10,0,0,50000000\"></map><p>a<img "
     "src=x usemap=#m width=100 height=100>b<p>c"},
    {"MapAtTheEdges",
     "<map name=m><area href=a coords=\"-2147483648,-2147483648,2147483647,2147483647\"><area "
     "href=b shape=circle coords=\"2147483647,2147483647,2147483647\"><area href=c shape=poly "
     "coords=\"-2147483648,-2147483648,2147483647,0,0,2147483647\"></map><p>a<img src=x "
     "usemap=#m width=100 height=100>b<p>c"},
};

class HostilePageCases : public HostilePages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HostilePageCases, LayOutSanelyAndPaintWithinTheWindow) {
    const PageCase& c = GetParam();
    Parse(c.page, c.pictureWidth, c.pictureHeight, c.picture);
    const int height = LayOut();
    EXPECT_GE(height, 0);
    const std::vector<DumpItem> items = Items(LayoutDump(doc));
    ASSERT_FALSE(items.empty());
    long long aY = -1, cY = -1, objectBottom = -1;
    for (const DumpItem& item : items) {
        EXPECT_GE(item.y, 0) << item.kind << " " << item.text;
        EXPECT_GE(item.h, 0) << item.kind << " " << item.text;
        if (item.kind != "line") continue;
        if (item.text.find("{object}") != std::string::npos)
            objectBottom = std::max(objectBottom, item.y + item.h);
        if (item.text.rfind("a", 0) == 0 && aY < 0) aY = item.y;
        if (item.text == "c") cY = item.y;
    }
    ASSERT_GE(cY, 0) << LayoutDump(doc);
    EXPECT_GE(cY, aY);
    // The text after a huge object stays below it.
    EXPECT_GE(cY, objectBottom) << LayoutDump(doc);
    EXPECT_LE(cY, height);
    // Painting the window's worth of page makes nothing larger than the window.
    int red = 0;
    EXPECT_LE(Paint(red), int64_t{kWidth} * kHeight);
    // A picture shown far larger than the window still fills what the window shows of it.
    if (c.shown) {
        EXPECT_GT(red, kWidth * kHeight / 4);
    }
    if (c.picture == Picture::TransparentGif) {
        EXPECT_FALSE(doc.GIFs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(, HostilePageCases, ::testing::ValuesIn(PageCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
