// An image's attributes as the builder reads them, and the size it takes from
// its attributes and its picture, served, missing or with images off.

#include "engine/builder/parse_entry.h"
#include "engine/objects/image_obj.h"
#include "engine/text/text_section.h"
#include "image_fixture.h"
#include "platform/runtime/sysutils.h"

using namespace docimg;

namespace {

// ---- Attributes ---------------------------------------------------------------------

struct AttributeCase {
    const char* label;
    std::vector<Attr> attrs;
    uint8_t align;
    int hspace;
    int widthAttr;
    bool percent;
    int heightAttr;
    bool useMap;
    std::string mapName;
};

const AttributeCase AttributeCases[] = {
    {"Defaults", {}, TFloatingObj::AlignBottom, 5, 0, false, 0, false, ""},
    {"AlignTop", {{AttrAlign, 0, "top"}}, TFloatingObj::AlignTop, 5, 0, false, 0, false, ""},
    {"AlignAbsMiddle",
     {{AttrAlign, 0, "AbsMiddle"}},
     TFloatingObj::AlignMiddle,
     5,
     0,
     false,
     0,
     false,
     ""},
    {"AlignLeft", {{AttrAlign, 0, "LEFT"}}, TFloatingObj::AlignLeft, 5, 0, false, 0, false, ""},
    {"AlignRight", {{AttrAlign, 0, "right"}}, TFloatingObj::AlignRight, 5, 0, false, 0, false, ""},
    {"AlignUnknownIsBottom",
     {{AttrAlign, 0, "top"}, {AttrAlign, 0, "baseline"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     false,
     ""},
    {"HSpaceAbsoluteAndAtMost40",
     {{AttrHSpace, -12, "-12"}},
     TFloatingObj::AlignBottom,
     12,
     0,
     false,
     0,
     false,
     ""},
    {"HSpaceCapped",
     {{AttrHSpace, 90, "90"}},
     TFloatingObj::AlignBottom,
     40,
     0,
     false,
     0,
     false,
     ""},
    {"WidthPercent",
     {{AttrWidth, 50, "50%"}},
     TFloatingObj::AlignBottom,
     5,
     50,
     true,
     0,
     false,
     ""},
    {"LaterWidthOverwrites",
     {{AttrWidth, 50, "50%"}, {AttrWidth, 70, "70"}},
     TFloatingObj::AlignBottom,
     5,
     70,
     false,
     0,
     false,
     ""},
    {"PercentZeroIgnored",
     {{AttrWidth, 0, "0%"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     false,
     ""},
    {"NegativeWidthIsNone",
     {{AttrWidth, -30, "-30"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     false,
     ""},
    {"HeightZeroIsOne",
     {{AttrHeight, 0, "0"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     1,
     false,
     ""},
    {"NegativeHeightIsNone",
     {{AttrHeight, -4, "-4"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     false,
     ""},
    {"UseMapWithoutHash",
     {{AttrUseMap, 0, " #map1 "}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     true,
     "MAP1"},
    {"UseMapHashAloneStays",
     {{AttrUseMap, 0, "#"}},
     TFloatingObj::AlignBottom,
     5,
     0,
     false,
     0,
     true,
     "#"},
};

class ImageAttributes : public ::testing::TestWithParam<AttributeCase> {};

}  // namespace

TEST_P(ImageAttributes, AreRead) {
    const AttributeCase& c = GetParam();
    auto attributes = std::make_unique<TAttributeList>();
    for (const Attr& a : c.attrs)
        attributes->Add(std::make_unique<TAttribute>(a.symbol, a.value, a.text));
    TImageObj image(3, attributes.get());
    EXPECT_EQ(image.Pos, 3);
    EXPECT_EQ(image.ObjAlign, c.align);
    EXPECT_EQ(image.HSpace, c.hspace);
    EXPECT_EQ(image.WidthAttr, c.widthAttr);
    EXPECT_EQ(image.WidthIsPercent, c.percent);
    EXPECT_EQ(image.HeightAttr, c.heightAttr);
    EXPECT_EQ(image.UseMap, c.useMap);
    EXPECT_EQ(image.MapName, c.mapName);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageAttributes, ::testing::ValuesIn(AttributeCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImageAttributeFlags, TranspIsMapActiveBorderAltSrc) {
    auto attributes = Attrs({{AttrSrc, 0, "a.gif"},
                             {AttrAlt, 0, "A picture"},
                             {AttrTransp, 0, ""},
                             {AttrIsMap, 0, ""},
                             {AttrActive, 0, ""},
                             {AttrBorder, 0, "0"}});
    TImageObj image(0, attributes.get());
    EXPECT_EQ(image.Source, "a.gif");
    EXPECT_EQ(image.Alt, "A picture");
    EXPECT_EQ(image.Transparent, 1);
    EXPECT_TRUE(image.IsMap);
    EXPECT_TRUE(image.HoverOnly);
    EXPECT_TRUE(image.NoBorder);
    TImageObj bordered(0, Attrs({{AttrBorder, 2, "2"}}).get());
    EXPECT_FALSE(bordered.NoBorder);
}

// ---- Sizes --------------------------------------------------------------------------

namespace {

// The picture the host serves is 200 x 50.
enum class Picture { Served, Missing, ImagesOff };
// An expected size of AltBox: the placeholder picture's, grown to hold the
// ALT text beside the small picture.
constexpr int AltBox = -1;

struct SizeCase {
    const char* label;
    std::vector<Attr> attrs;
    Picture picture;
    bool link;
    int avail;
    int width, height;
    bool fixed;
    bool border;
    // A second layout at another available width, and the width it gives.
    int avail2 = 0;
    int width2 = 0;
};

const SizeCase SizeCases[] = {
    {"Natural", {}, Picture::Served, false, 600, 200, 50, true, false},
    {"WidthOnlyKeepsTheAspect",
     {{AttrWidth, 100, "100"}},
     Picture::Served,
     false,
     600,
     100,
     25,
     true,
     false},
    {"HeightOnlyKeepsTheAspect",
     {{AttrHeight, 100, "100"}},
     Picture::Served,
     false,
     600,
     400,
     100,
     true,
     false},
    {"BothGiven",
     {{AttrWidth, 60, "60"}, {AttrHeight, 70, "70"}},
     Picture::Served,
     false,
     600,
     60,
     70,
     true,
     false},
    {"HeightZeroCountsAsOne",
     {{AttrHeight, 0, "0"}},
     Picture::Served,
     false,
     600,
     4,
     1,
     true,
     false},
    {"NegativeWidthCountsAsNone",
     {{AttrWidth, -20, "-20"}},
     Picture::Served,
     false,
     600,
     200,
     50,
     true,
     false},
    {"NegativeHeightCountsAsNone",
     {{AttrHeight, -5, "-5"}},
     Picture::Served,
     false,
     600,
     200,
     50,
     true,
     false},
    {"PercentAboveHundredIgnored",
     {{AttrWidth, 150, "150%"}},
     Picture::Served,
     false,
     600,
     200,
     50,
     true,
     false},
    {"PercentFollowsTheWidthWhenItShrinks",
     {{AttrWidth, 50, "50%"}},
     Picture::Served,
     false,
     600,
     300,
     50,
     false,
     false,
     400,
     200},
    {"PercentWithHeight",
     {{AttrWidth, 50, "50%"}, {AttrHeight, 30, "30"}},
     Picture::Served,
     false,
     600,
     300,
     30,
     false,
     false},
    {"InsideALinkFramed", {}, Picture::Served, true, 600, 200, 50, true, true},
    {"InsideALinkBorderZero",
     {{AttrBorder, 0, "0"}},
     Picture::Served,
     true,
     600,
     200,
     50,
     true,
     false},
    {"MissingWithAlt",
     {{AttrAlt, 0, "No picture here"}},
     Picture::Missing,
     false,
     600,
     AltBox,
     AltBox,
     false,
     false},
    {"MissingWithBothSizes",
     {{AttrAlt, 0, "x"}, {AttrWidth, 80, "80"}, {AttrHeight, 60, "60"}},
     Picture::Missing,
     false,
     600,
     80,
     60,
     true,
     false},
    {"MissingIgnoresHeightAlone",
     {{AttrAlt, 0, "No picture"}, {AttrHeight, 100, "100"}},
     Picture::Missing,
     false,
     600,
     AltBox,
     AltBox,
     false,
     false},
    {"MissingInsideALink",
     {{AttrAlt, 0, "Linked"}},
     Picture::Missing,
     true,
     600,
     AltBox,
     AltBox,
     false,
     true},
    {"ImagesOffShowsThePlaceholder",
     {{AttrAlt, 0, "Off"}, {AttrWidth, 100, "100"}},
     Picture::ImagesOff,
     false,
     600,
     AltBox,
     AltBox,
     false,
     false},
};

class ImageSizes : public ImageFixture, public ::testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_P(ImageSizes, FollowAttributesAndPicture) {
    const SizeCase& c = GetParam();
    ServeBitmaps(200, 50);
    if (c.picture == Picture::Missing)
        doc.OnBitmapRequest = [](TObject*, const std::string&, TBitmap*&, TColor&) {};
    doc.ShowImages = c.picture != Picture::ImagesOff;
    auto attributes = Attrs({{AttrSrc, 0, "pic.bmp"}});
    for (const Attr& a : c.attrs)
        attributes->Add(std::make_unique<TAttribute>(a.symbol, a.value, a.text));
    TImageObj image(0, attributes.get());
    auto run = Run(c.link ? "target.htm" : "");
    image.FetchAndSize(&doc, measure.Canvas(), run.get(), c.avail);

    int width = c.width, height = c.height;
    if (width == AltBox) {
        TBitmap* placeholder = c.picture == Picture::Missing
                                   ? DisplayGlobals().ErrorImageBitmap.get()
                                   : DisplayGlobals().DefImageBitmap.get();
        TCanvas& canvas = measure.Canvas();
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(8);
        const std::string alt = image.Alt;
        width = std::max(placeholder->Width(), canvas.TextWidth(alt) + 2 + 24);
        height = std::max({placeholder->Height(), 24, canvas.TextHeight(alt)});
        EXPECT_TRUE(image.IsPlaceholder() || c.picture == Picture::ImagesOff);
    }
    EXPECT_EQ(image.ImageWidth, width);
    EXPECT_EQ(image.ImageHeight, height);
    EXPECT_EQ(image.SizeFixed, c.fixed);
    EXPECT_EQ(image.BorderShown, c.border);
    EXPECT_EQ(image.ObjWidth, width + (c.border ? 2 : 0));
    EXPECT_EQ(image.ObjHeight, height + (c.border ? 2 : 0));
    if (c.avail2 != 0) {
        image.FetchAndSize(&doc, measure.Canvas(), run.get(), c.avail2);
        EXPECT_EQ(image.ImageWidth, c.width2);
    }
    // One fetch, however often the image is laid out.
    image.FetchAndSize(&doc, measure.Canvas(), run.get(), c.avail);
    EXPECT_LE(requested.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageSizes, ::testing::ValuesIn(SizeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Alignment and floats -----------------------------------------------------------
