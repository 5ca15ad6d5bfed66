// What the viewer paints, compared pixel for pixel with pictures of the same
// pages recorded by the render tool (tests/data/paint/ref): lexicon entries,
// cells of many colours, text over a tiled background picture, and one with
// transparent pixels. A change to how painting is done must leave every pixel
// as it was.
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>

#include "platform/graphics/bitmap.h"
#include "viewer_test_util.h"

namespace {

struct Reference {
    const char* page;  // from the source folder
    const char* picture;
    int width;
    int height;
    int scroll;
};

const Reference references[] = {
    {"Lexikon/aal.htm", "aal.png", 1000, 800, 0},
    {"Lexikon/eule.htm", "eule.png", 1000, 800, 0},
    {"Lexikon/index.htm", "index.png", 1000, 800, 0},
    {"tests/data/paint/cells.htm", "cells.png", 1000, 800, 0},
    {"tests/data/paint/background.htm", "background.png", 1000, 800, 0},
    {"tests/data/paint/background.htm", "background-scrolled.png", 600, 200, 45},
    {"tests/data/paint/transparent.htm", "transparent.png", 1000, 800, 0},
};

class PaintReference : public ::testing::TestWithParam<Reference> {
  protected:
    void SetUp() override { TApplication::Initialize(); }
};

// As the render tool paints a page: a viewer in a window never shown,
// painted into a bitmap.
TEST_P(PaintReference, ThePagePaintsAsRecorded) {
    const Reference& r = GetParam();
    const std::filesystem::path source(LEX_SOURCE_DIR);
    const QImage expected(
        QString::fromStdString((source / "tests/data/paint/ref" / r.picture).string()));
    ASSERT_FALSE(expected.isNull()) << r.picture;
    ASSERT_EQ(expected.width(), r.width);
    ASSERT_EQ(expected.height(), r.height);
    TPanel window(nullptr);
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, r.width, r.height);
    auto* viewer = new TQuellon(&window);
    viewer->SetParent(&window);
    viewer->SetBounds(0, 0, r.width, r.height);
    viewer->SetViewImages(true);
    viewer->LoadFileOfType((source / r.page).string(), HTMLtype);
    viewer->SetScrollPos(r.scroll);
    TBitmap bitmap(r.width, r.height);
    window.PaintTo(bitmap.DC(), 0, 0);
    int differ = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const TColor c = bitmap.Pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            if ((c & 0xFF) != qRed(want) || ((c >> 8) & 0xFF) != qGreen(want) ||
                ((c >> 16) & 0xFF) != qBlue(want)) {
                if (differ++ == 0) firstX = x, firstY = y;
            }
        }
    EXPECT_EQ(differ, 0) << r.picture << ": first at " << firstX << "," << firstY;
}

INSTANTIATE_TEST_SUITE_P(Pages, PaintReference, ::testing::ValuesIn(references),
                         [](const ::testing::TestParamInfo<Reference>& info) {
                             std::string name = info.param.picture;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
