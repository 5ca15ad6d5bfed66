#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>
#include <string>

#include "graphics_test_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"

// Font names as pages and the program give them, and the installed family
// each is matched to. The families are those fontconfig's own matching picks
// on a machine with the project's fonts (Liberation, DejaVu, and the URW,
// Noto Mono and Droid fonts that come with the image tools); a row whose
// family is not installed is left out.

namespace {

using FontNames = GraphicsTest;

// The family without the foundry Qt adds where two foundries make it.
std::string PlainFamily(const std::string& family) {
    const auto bracket = family.find(" [");
    return bracket == std::string::npos ? family : family.substr(0, bracket);
}

bool Installed(const std::string& family) {
    const QString plain = QString::fromStdString(PlainFamily(family));
    for (const QString& listed : QFontDatabase::families())
        if (QString::compare(PlainFamily(listed.toStdString()).c_str(), plain,
                             Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct NameCase {
    const char* name;
    const char* family;
};

const NameCase NameCases[] = {
    // The names the program and the lexicon's pages use, in any case.
    {"Times New Roman", "Liberation Serif"},
    {"times new roman", "Liberation Serif"},
    {"TIMES NEW ROMAN", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"arial", "Liberation Sans"},
    {"ARIAL", "Liberation Sans"},
    {"  Arial  ", "Liberation Sans"},
    {"Arial ", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"COURIER NEW", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    // Quoted, as a style sheet would write it.
    {"\"Arial\"", "Liberation Sans"},
    {"'Arial'", "Liberation Sans"},
    // Lists of faces: the first installed family, else what the first
    // name matches.
    {"Arial, Helvetica", "Liberation Sans"},
    {"Courier New, monospace", "Liberation Mono"},
    {"Foo, Arial", "DejaVu Sans"},
    {"Foo, Liberation Serif", "Liberation Serif"},
    {"Foo, DejaVu Serif", "DejaVu Serif"},
    {"Liberation Serif, Foo", "Liberation Serif"},
    {"Foo, Times New Roman", "DejaVu Sans"},
    {"Foo, monospace", "DejaVu Sans"},
    {"Foo,Bar", "DejaVu Sans"},
    // Installed families: as written where the list has them so, else as
    // the font system names them.
    {"Liberation Sans", "Liberation Sans"},
    {"liberation serif", "liberation serif"},
    {"DEJAVU SANS MONO", "DEJAVU SANS MONO"},
    {"DejaVu Sans", "DejaVu Sans"},
    {"DejaVu Sans Condensed", "DejaVu Sans Condensed"},
    {" Liberation Sans", "Liberation Sans"},
    {"LiberationSans", "Liberation Sans"},
    {"Liberation  Sans", "Liberation Sans"},
    {"Liberation Sans [foo]", "Liberation Sans"},
    {"Nimbus Roman", "Nimbus Roman [urw]"},
    {"nimbus roman", "Nimbus Roman [urw]"},
    {"Nimbus Roman [foo]", "Nimbus Roman [urw]"},
    {"NIMBUS ROMAN [URW]", "NIMBUS ROMAN [URW]"},
    {"Nimbus Roman [UKWN]", "Nimbus Roman [UKWN]"},
    {"P052", "P052 [UKWN]"},
    {"Z003", "Z003 [urw]"},
    {"Noto Mono", "Noto Mono"},
    {"Droid Sans Fallback", "Droid Sans Fallback"},
    // Generic names.
    {"serif", "serif"},
    {"Serif", "Serif"},
    {"SERIF", "SERIF"},
    {"sans-serif", "DejaVu Sans"},
    {"Sans-Serif", "DejaVu Sans"},
    {"Sans Serif", "Sans Serif"},
    {"sans", "DejaVu Sans"},
    {"monospace", "monospace"},
    {"Monospace", "Monospace"},
    {"mono", "Noto Sans Mono"},
    {"Mono", "Noto Sans Mono"},
    {"cursive", "Z003 [urw]"},
    {"Cursive", "Z003 [urw]"},
    {"fantasy", "D050000L [urw]"},
    {"Fantasy", "D050000L [urw]"},
    {"system-ui", "DejaVu Sans"},
    {"math", "DejaVu Math TeX Gyre"},
    {"emoji", "DejaVu Sans"},
    // Other systems' usual faces, which the font system maps to a family of
    // like metrics or of their kind.
    {"Georgia", "DejaVu Serif"},
    {"georgia", "DejaVu Serif"},
    {"Garamond", "DejaVu Serif"},
    {"Cambria", "DejaVu Serif"},
    {"MS Serif", "DejaVu Serif"},
    {"Palatino", "P052 [UKWN]"},
    {"Palatino Linotype", "P052 [UKWN]"},
    {"Bookman Old Style", "URW Bookman [urw]"},
    {"Century Schoolbook", "C059 [UKWN]"},
    {"Avant Garde", "URW Gothic [UKWN]"},
    {"Arial Narrow", "Nimbus Sans Narrow [urw]"},
    {"Symbol", "Standard Symbols PS [URW ]"},
    {"Impact", "D050000L [urw]"},
    {"Comic Sans MS", "Z003 [urw]"},
    {"Zapf Chancery", "Z003 [urw]"},
    {"Fixedsys", "Noto Sans Mono"},
    {"Terminal", "Noto Sans Mono"},
    {"Consolas", "Noto Sans Mono"},
    {"Andale Mono", "Noto Sans Mono"},
    {"Thorndale", "Liberation Serif"},
    {"Tinos", "Liberation Serif"},
    {"Georgia, Arial", "DejaVu Serif"},
    // Names of no installed family: the default.
    {"Other", "DejaVu Sans"},
    {"Growth Face 1", "DejaVu Sans"},
    {"Growth Face 2500-7", "DejaVu Sans"},
    {"x", "DejaVu Sans"},
    {"CGI/1.1", "DejaVu Sans"},
    {"Wingdings", "DejaVu Sans"},
    {"Book Antiqua", "DejaVu Sans"},
    {"Arial Black", "DejaVu Sans"},
    {"Arial Bold", "DejaVu Sans"},
    {"Arial [urw]", "DejaVu Sans"},
    {"Times New Roman Bold", "DejaVu Sans"},
    {"Times-Roman", "DejaVu Sans"},
    {"Lucida Console", "DejaVu Sans"},
    {"Trebuchet MS", "DejaVu Sans"},
    {"Century Gothic", "DejaVu Sans"},
    {"Calibri", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Small Fonts", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"Helvetica Neue", "DejaVu Sans"},
    {"Utopia", "DejaVu Sans"},
    {"DejaVu", "DejaVu Sans"},
    {"Liberation", "DejaVu Sans"},
    {"Nimbus", "DejaVu Sans"},
    {"Droid Sans", "DejaVu Sans"},
    {"Noto Sans", "DejaVu Sans"},
    {"ui-serif", "DejaVu Sans"},
};

}  // namespace

TEST_F(FontNames, ResolveToTheFamilyTheFontSystemMatches) {
    for (const NameCase& c : NameCases) {
        if (!Installed(c.family)) continue;
        EXPECT_EQ(ResolveFontFamily(c.name), c.family) << c.name;
    }
}

TEST_F(FontNames, AFontOfTheNameDrawsInTheResolvedFamily) {
    for (const NameCase& c : NameCases) {
        if (!Installed(c.family)) continue;
        TBitmap bitmap(4, 4);
        bitmap.Canvas().Font().SetName(c.name);
        EXPECT_EQ(GetTextFace(bitmap.Canvas().Handle()), c.family) << c.name;
    }
}

// Many more names than the program keeps matched: each still resolves as
// it did, also one met again after thousands of others.
TEST_F(FontNames, NamesResolveTheSameAfterManyOthers) {
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 10000; ++k)
            ASSERT_EQ(ResolveFontFamily("Unknown Face " + std::to_string(k)), "DejaVu Sans") << k;
        EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
        EXPECT_EQ(ResolveFontFamily("liberation serif"), "liberation serif");
        EXPECT_EQ(ResolveFontFamily("Courier New, monospace"), "Liberation Mono");
    }
}
