#include <gtest/gtest.h>

#include <string>

#include "frame_host.h"

// Text beside a picture wider than what the frame leaves it.
namespace {

using TextBesideFloats = BrowserTest;

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};

bool Coloured(TColor c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return r != g || g != b;
}

// The box of the pixels in colour (the picture's; text, bevels and bars are grey).
Box PictureBox(TBitmap& b) {
    Box box;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (Coloured(b.Pixel(x, y))) {
                if (box.left < 0 || x < box.left) box.left = x;
                if (box.top < 0) box.top = y;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
    return box;
}

TEST_F(TextBesideFloats, NoTextIsWrittenAcrossARightFloatingPictureWiderThanTheFrame) {
    window->SetBounds(0, 0, 260, 300);
    browser->SetBounds(0, 0, 260, 300);
    const std::string picture = "<IMG SRC=\"file://" + std::string(LEX_TESTDATA_DIR) +
                                "/images/gif/fire.gif\" ALIGN=RIGHT WIDTH=230 HEIGHT=120 BORDER=0>";
    const std::string head = "<HTML><BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\"><P>";
    // The picture alone, to see where it lies and what it looks like.
    host.Serve("proto://h/alone.htm", head + picture + "</BODY></HTML>");
    browser->LoadURL("proto://h/alone.htm");
    auto alone = Paint();
    const Box box = PictureBox(*alone);
    ASSERT_GE(box.left, 0) << "the picture is not painted";
    ASSERT_GE(box.bottom - box.top, 80);
    // The same picture with words beside it: none fits in the room left.
    host.Serve("proto://h/words.htm", head + picture +
                                          "Fast ein Drittel Deutschlands ist mit Wald bedeckt. "
                                          "Ein naturnaher Mischwald aus Buchen und Eichen."
                                          "</BODY></HTML>");
    browser->LoadURL("proto://h/words.htm");
    auto words = Paint();
    int changed = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (words->Pixel(x, y) != alone->Pixel(x, y)) ++changed;
    EXPECT_EQ(changed, 0);
    // The words are there, below the picture.
    int ink = 0;
    for (int y = box.bottom + 1; y < words->Height() - 4; ++y)
        for (int x = 4; x < box.right; ++x)
            if ((words->Pixel(x, y) & 0xFFFFFF) == 0) ++ink;
    EXPECT_GT(ink, 50);
}

}  // namespace
