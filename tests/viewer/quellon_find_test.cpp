// Finding text, the selection as numbers, selecting all and copying to the
// clipboard.
#include "platform/system/clipboard.h"
#include "viewer_mouse_util.h"

namespace {

using Find = MouseTest;

TEST_F(Find, EachFindContinuesAfterTheLastMatchAndNeverWraps) {
    Show("<P>alpha beta ALPHA gamma alpha");
    ASSERT_TRUE(viewer->Find("alpha", true));
    EXPECT_EQ(Selected(), "alpha");
    const int first = viewer->Document->SelBegin;
    // The case-sensitive search passes over "ALPHA" at offset 11 and takes the "alpha" at 23.
    ASSERT_TRUE(viewer->Find("alpha", true));
    EXPECT_GT(viewer->Document->SelBegin, first);
    // Find leaves the caret at the match's end, and the next search starts there; that is why
    // SetCaretPos(0) below is enough to search from the beginning again.
    EXPECT_EQ(viewer->CaretIndex, viewer->Document->SelEnd);
    const int last = viewer->Document->SelBegin;
    // No further match: false, and the selection stays on the last one.
    EXPECT_FALSE(viewer->Find("alpha", true));
    EXPECT_EQ(viewer->Document->SelBegin, last);
    EXPECT_EQ(Selected(), "alpha");
    EXPECT_FALSE(viewer->Find("", false));
    // Without case, from the start again.
    viewer->SetCaretPos(0);
    ASSERT_TRUE(viewer->Find("ALPHA", false));
    EXPECT_EQ(viewer->Document->SelBegin, first);
    ASSERT_TRUE(viewer->Find("ALPHA", false));
    // Selected() returns the document's own spelling, so "ALPHA" here proves that the second match
    // is the one at 11, which the first part skipped.
    EXPECT_EQ(Selected(), "ALPHA");
}

TEST_F(Find, AMatchInViewStaysAndOneBelowIsCentred) {
    Show(Paragraphs(100));
    ASSERT_TRUE(viewer->Find("Paragraph 2", true));
    EXPECT_EQ(viewer->GetScrollPos(), 0);
    ASSERT_TRUE(viewer->Find("Paragraph 60", true));
    int x = 0, y = 0;
    ASSERT_TRUE(viewer->Document->CursorToPoint(&viewer->DrawPanel->Canvas(),
                                                viewer->Document->SelBegin, x, y));
    // y counts from the top of the document, not of the visible panel, so taking off half the
    // client height gives the scroll position that puts the match at mid-view.
    EXPECT_EQ(viewer->GetScrollPos(), y - viewer->ClientHeight() / 2);
}

TEST_F(Find, ASearchTextLongerThan255CharactersComparesWhole) {
    const std::string run(300, 'a');
    Show("<P>" + run.substr(0, 260) + "X " + run);
    // The first 255 characters match at the start; the rest only further on.
    const std::string wanted = run.substr(0, 290);
    for (bool matchCase : {true, false}) {
        SCOPED_TRACE(matchCase);
        viewer->SetCaretPos(0);
        ASSERT_TRUE(viewer->Find(wanted, matchCase));
        // The text opens with 260 letters, "X" and a space, so the long run starts at 260 + 2 =
        // 262. At offset 0 only 260 of the 290 letters fit before the "X".
        EXPECT_EQ(viewer->Document->SelBegin, 262);
        EXPECT_EQ(viewer->Document->SelEnd - viewer->Document->SelBegin, 290);
        // The caret after the match: the selection lies before it.
        EXPECT_EQ(viewer->GetSelLength(), -290);
        viewer->SetCaretPos(0);
        // No "b" follows any run, so a comparison that stopped after 255 characters would wrongly
        // succeed here.
        EXPECT_FALSE(viewer->Find(run.substr(0, 256) + "b", matchCase));
    }
}

using Selection = MouseTest;

TEST_F(Selection, SelStartAndASignedSelLength) {
    Show("<P>0123456789abcdefghij");
    viewer->SetSelStart(10);
    EXPECT_EQ(viewer->GetSelLength(), 0);
    viewer->SetSelLength(-4);
    EXPECT_EQ(viewer->Document->SelBegin, 6);
    EXPECT_EQ(viewer->Document->SelEnd, 10);
    EXPECT_EQ(viewer->GetSelLength(), -4);
    EXPECT_EQ(Selected(), "6789");
    // The caret stayed at 10, and the signed length counts from it: -4 gave 6 to 10, and 3 now
    // gives 10 to 13.
    viewer->SetSelLength(3);
    EXPECT_EQ(Selected(), "abc");
    EXPECT_EQ(viewer->GetSelLength(), 3);
    EXPECT_EQ(viewer->GetSelStart(), 10);
    // A negative caret is ignored.
    viewer->SetCaretPos(-5);
    EXPECT_EQ(viewer->CaretIndex, 10);
}

TEST_F(Selection, SelectAllGivesThePositiveLengthOfTheDocument) {
    viewer->SelectAll();
    // With nothing loaded, the selection is empty at 0, not the -1 that stands for no selection
    // once NoSelect is set.
    EXPECT_EQ(viewer->Document->SelBegin, 0);
    EXPECT_EQ(viewer->Document->SelEnd, 0);
    Show("<P>first<P>second<TABLE><TR><TD>cell</TABLE><P>last");
    // Moves the caret off 0 first, so that finding it at 0 afterwards shows SelectAll put it
    // there.
    viewer->SetSelStart(3);
    viewer->SelectAll();
    EXPECT_EQ(viewer->Document->SelBegin, 0);
    EXPECT_GT(viewer->Document->SelEnd, 0);
    const std::string all = Selected();
    EXPECT_NE(all.find("first"), std::string::npos);
    EXPECT_NE(all.find("last"), std::string::npos);
    // The caret goes to the start, so the length counts forwards.
    EXPECT_EQ(viewer->CaretIndex, 0);
    EXPECT_EQ(viewer->GetSelLength(), viewer->Document->SelEnd);
    // NoSelect removes the selection, and SelectAll does nothing then.
    viewer->SetNoSelect(true);
    viewer->SelectAll();
    EXPECT_EQ(viewer->Document->SelBegin, -1);
}

TEST_F(Selection, ADraggedSelectionCopiesToTheClipboard) {
    Show("<BODY BGCOLOR=WHITE><P>copy these words please");
    Clipboard().SetAsText("before");
    // Nothing selected: the clipboard stays.
    viewer->CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), "before");
    const TPoint from = PointOfChar(IndexOf("these"));
    const TPoint to = PointOfChar(IndexOf("please"));
    test_input::MouseDown(viewer->DrawPanel, mbLeft, from.X, from.Y);
    test_input::MouseMove(viewer->DrawPanel, to.X, to.Y, TShiftState{ssLeft});
    test_input::MouseUp(viewer->DrawPanel, mbLeft, to.X, to.Y);
    viewer->CopyToClipboard();
    // The end of a selection is exclusive: releasing at the "p" of "please" keeps the space before
    // it and leaves the "p" out.
    EXPECT_EQ(Clipboard().AsText(), "these words ");
}

TEST_F(Selection, AFocusedControlOutOfViewIsScrolledToTheMiddle) {
    std::string html = "<FORM>";
    for (int i = 0; i < 60; ++i) html += "<P>line " + std::to_string(i);
    html += "<P><INPUT NAME=q></FORM>";
    // The paragraphs after the field leave room to scroll; without them the end of the document
    // could clamp the position before the field reached the middle.
    for (int i = 0; i < 30; ++i) html += "<P>after " + std::to_string(i);
    Show(html);
    TList* controls = viewer->GetFormControlList();
    ASSERT_GT(controls->Count(), 0);
    auto* control = static_cast<TFormControlObj*>(controls->Items(0));
    viewer->ScrollControlIntoView(control);
    EXPECT_EQ(viewer->GetScrollPos(), control->YPosition - viewer->ClientHeight() / 2);
    // Already in view: nothing moves; other objects are ignored.
    const int pos = viewer->GetScrollPos();
    viewer->ScrollControlIntoView(control);
    viewer->ScrollControlIntoView(host);
    EXPECT_EQ(viewer->GetScrollPos(), pos);
}

}  // namespace
