#include "viewer/preview_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/screen.h"
#include "platform/windowing/print_dialog.h"
#include "platform/windowing/screen_cursors.h"
#include "platform/windowing/test_input.h"
#include "platform/windowing/timer.h"
#include "print_test_util.h"
#include "test_printer.h"
#include "viewer/go_page.h"
#include "viewer/print_recorder.h"
#include "viewer/print_status_form.h"
#include "viewer_test_util.h"

namespace {

class PreviewFormTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        UseTestPrinters({SmallTestPrinter()});
        PrintedJobs().clear();
    }
    void TearDown() override {
        form.reset();
        SetPrintDialogHook(nullptr);
        TModalForm::ShowModalHook() = nullptr;
        RestoreSystemPrinters();
        ViewerTest::TearDown();
    }
    // maximised: as the preview shows; otherwise at its own size (900 x 700),
    // which the measures of the tests are taken for.
    void Open(int paragraphs, bool maximised = false) {
        LoadHtml(Paragraphs(paragraphs));
        bool aborted = true;
        form = std::make_unique<TPreviewForm>(nullptr, viewer, aborted);
        ASSERT_FALSE(aborted);
        if (!maximised) form->SetWindowState(wsNormal);
        form->Show();
        Application->ProcessMessages();
    }
    std::unique_ptr<TPreviewForm> form;
};

TEST_F(PreviewFormTest, OnePage) {
    Open(3);
    EXPECT_EQ(form->PageCount(), 1);
    EXPECT_EQ(form->CurPageLabel->Caption(), "Page 1 of 1");
    for (TControl* c :
         {static_cast<TControl*>(form->NextPageBut), static_cast<TControl*>(form->PrevPageBut),
          static_cast<TControl*>(form->FirstPageSpeed), static_cast<TControl*>(form->LastPageSpeed),
          static_cast<TControl*>(form->PageNumSpeed)})
        EXPECT_FALSE(c->Enabled());
}

TEST_F(PreviewFormTest, ShowsMaximisedOverTheScreen) {
    Open(3, true);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // Over the screen, less what the window's frame takes.
    EXPECT_LE(form->Width(), ScreenWidth());
    EXPECT_GT(form->Width(), ScreenWidth() * 9 / 10);
    // Fit to page fits the page into the scroll box the screen leaves.
    EXPECT_LE(form->PagePanel->Height() + 20, form->ScrollBox1->ClientHeight());
}

TEST_F(PreviewFormTest, EscapeClosesThePreviewAsItsCloseButtonDoes) {
    Open(3);
    test_input::ActivateWindow(form.get());
    ASSERT_TRUE(form->Showing());
    test_input::Key(form->ScrollBox1, VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_FALSE(form->Showing());
}

// CurrentPage counts from 0 while the label and the dialog count from 1, so page index 1 reads
// "Page 2 of n" and the last page is n - 1.
TEST_F(PreviewFormTest, NavigationReachesEveryPage) {
    Open(60);
    const int n = form->PageCount();
    ASSERT_GE(n, 3);
    EXPECT_TRUE(form->NextPageBut->Enabled());
    EXPECT_FALSE(form->PrevPageBut->Enabled());
    // The handler is called directly, without a mouse click, so this tests the navigation and not
    // the hit testing.
    form->NextPageBut->OnClick(form->NextPageBut);
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(form->CurPageLabel->Caption(), "Page 2 of " + std::to_string(n));
    EXPECT_TRUE(form->PrevPageBut->Enabled());
    form->LastPageSpeed->OnClick(form->LastPageSpeed);
    EXPECT_EQ(form->CurrentPage, n - 1);
    EXPECT_FALSE(form->NextPageBut->Enabled());
    EXPECT_FALSE(form->LastPageSpeed->Enabled());
    form->PrevPageSpeed->OnClick(form->PrevPageSpeed);
    EXPECT_EQ(form->CurrentPage, n - 2);
    form->FirstPageSpeed->OnClick(form->FirstPageSpeed);
    EXPECT_EQ(form->CurrentPage, 0);
    // The page number dialog, answered as the user would.
    TModalForm::ShowModalHook() = [n](TModalForm& f) {
        auto* go = dynamic_cast<TGoPageForm*>(&f);
        // Zero leaves a form to be shown as usual; another value is taken as its answer without
        // showing it.
        if (!go) return 0;
        EXPECT_EQ(go->PageNum->Value(), 1);
        EXPECT_EQ(go->PageNum->MaxValue(), n);
        go->PageNum->SetValue(99);  // kept within the pages
        return mrOk;
    };
    form->PageNumSpeed->OnClick(form->PageNumSpeed);
    // The 99 was cut to the maximum n, which is index n - 1.
    EXPECT_EQ(form->CurrentPage, n - 1);
}

TEST_F(PreviewFormTest, TheSecondPageOfTwoIsReachable) {
    // The text height depends on the fonts, so the document grows by two paragraphs at a time
    // until it spills onto a second page. The small step keeps it from jumping straight to three,
    // and the assertion after the loop checks that.
    int lines = 10;
    do {
        // The old preview is dropped before Open loads another document into the viewer it was
        // built on.
        form.reset();
        Open(lines);
        lines += 2;
    } while (form->PageCount() < 2);
    ASSERT_EQ(form->PageCount(), 2);
    EXPECT_TRUE(form->NextPageBut->Enabled());
    form->NextPageBut->OnClick(form->NextPageBut);
    EXPECT_EQ(form->CurPageLabel->Caption(), "Page 2 of 2");
}

TEST_F(PreviewFormTest, ZoomTable) {
    Open(3);
    struct Case {
        int item;
        double zoom;
        const char* label;
    } cases[] = {{3, 0.25, "25%"}, {4, 0.5, "50%"},   {5, 0.75, "75%"},
                 {6, 1, "100%"},   {7, 1.25, "125%"}, {8, 1.5, "150%"},
                 {9, 2, "200%"},   {10, 3, "300%"},   {11, 4, "400%"}};
    for (const Case& c : cases) {
        form->ZoomBox->SetItemIndex(c.item);
        form->ZoomBoxChange();
        EXPECT_DOUBLE_EQ(form->Zoom, c.zoom);
        EXPECT_EQ(form->ZoomLabel->Caption(), c.label);
        EXPECT_EQ(form->PagePanel->Width(), static_cast<int>(96 * c.zoom * 620 / 96));
        EXPECT_FALSE(form->FitPageBut->Down());
    }
    // Fit to page: the sheet's height in the scroll box less 20 pixels.
    form->ZoomBox->SetItemIndex(0);
    form->ZoomBoxChange();
    const int clientH = form->ScrollBox1->ClientRect().Height();
    EXPECT_DOUBLE_EQ(form->Zoom, (clientH - 20) / 96.0 / (500 / 96.0));
    EXPECT_TRUE(form->FitPageBut->Down());
    // Two pages side by side only with fit to page.
    form->TwoPageBut->OnClick(form->TwoPageBut);
    form->TwoPageBut->SetDown(true);
    form->ScrollBox1Resize();
    EXPECT_TRUE(form->PagePanel2->Visible());
    form->ZoomBox->SetItemIndex(9);
    form->ZoomBoxChange();
    EXPECT_TRUE(form->OnePageBut->Down());
    EXPECT_FALSE(form->PagePanel2->Visible());
}

TEST_F(PreviewFormTest, ZoomToolAndItsLimits) {
    Open(3);
    struct Case {
        double before;
        TMouseButton button;
        double after;
    } cases[] = {{19, mbLeft, 28.5}, {20, mbLeft, 20}, {0.1, mbRight, 0.1}, {1, mbRight, 1 / 1.5}};
    for (const Case& c : cases) {
        form->Zoom = c.before;
        form->PB1MouseDown(c.button, {}, 10, 10);
        EXPECT_DOUBLE_EQ(form->Zoom, c.after);
        EXPECT_EQ(form->ZoomBox->ItemIndex(), 2);
    }
    EXPECT_EQ(ZoomText(19), "1,900%");
    EXPECT_EQ(ZoomText(500 / 96.0 / 11), "47%");
}

TEST_F(PreviewFormTest, GridLines) {
    // 4960 pixels at 600 dpi are 8.27 inches or 20.997 cm, which rounds to 21 lines. The first
    // lies one unit in, not at the edge: 600 / 2.54 = 236.
    const std::vector<int> cm = GridLines(4960, 600, 2.54);
    ASSERT_EQ(cm.size(), 21u);
    EXPECT_EQ(cm[0], 236);
    const std::vector<int> inches = GridLines(5100, 600, 1.0);
    ASSERT_EQ(inches.size(), 8u);  // 8.5 inches: the half goes to the even 8
    // Index 7 is the eighth inch: 8 * 600 = 4800.
    EXPECT_EQ(inches[7], 4800);
}

TEST_F(PreviewFormTest, PrintingFromThePreviewPrintsTheDocument) {
    Open(60);
    const int n = form->PageCount();
    // Stands in for the user choosing pages 2 to 3, both included, so the job holds two pages. The
    // document is long enough for the dialog to offer a page range.
    SetPrintDialogHook([](TPrintDialog& d) {
        EXPECT_EQ(d.MinPage, 1);
        EXPECT_TRUE(d.Options.Contains(poPageNums));
        d.PrintRange = prPageNums;
        d.FromPage = 2;
        d.ToPage = 3;
        return true;
    });
    form->PrintBut->OnClick(form->PrintBut);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 2u);
    SetPrintDialogHook([&](TPrintDialog& d) {
        EXPECT_EQ(d.MaxPage, n);
        d.PrintRange = prAllPages;
        return true;
    });
    form->PrintBut->OnClick(form->PrintBut);
    // Jobs accumulate in the list, so the second print is entry 1, and the cancelled one below
    // must leave the count at 2.
    ASSERT_EQ(PrintedJobs().size(), 2u);
    EXPECT_EQ(static_cast<int>(PrintedJobs()[1].Pages.size()), n);
    // A print dialog that is cancelled prints nothing.
    SetPrintDialogHook([](TPrintDialog&) { return false; });
    form->PrintBut->OnClick(form->PrintBut);
    EXPECT_EQ(PrintedJobs().size(), 2u);
}

TEST_F(PreviewFormTest, ACancelledRecordingIsNotShown) {
    LoadHtml(Paragraphs(20));
    // Only the status form shown while recording is cancelled; any other modal form would be shown
    // as usual.
    TModalForm::ShowModalHook() = [](TModalForm& f) {
        return dynamic_cast<TPrnStatusForm*>(&f) ? mrCancel : 0;
    };
    // Starts as false, the opposite of Open, so that the constructor has to set it. The form is
    // built here because Open asserts that nothing was aborted.
    bool aborted = false;
    TPreviewForm preview(nullptr, viewer, aborted);
    EXPECT_TRUE(aborted);
}

// Shows the preview on a real screen for a while, for a screenshot taken
// from outside (LEX_PREVIEW_HOLD_MS).
TEST_F(PreviewFormTest, ShownOnScreen) {
    const char* hold = std::getenv("LEX_PREVIEW_HOLD_MS");
    if (hold == nullptr) GTEST_SKIP() << "LEX_PREVIEW_HOLD_MS not set";
    RestoreSystemPrinters();
    Printer().SetPrinterIndex(Printer().Printers().IndexOf(PdfPrinterName));
    viewer->LoadHTMLFile(LEX_FIXTURES_DIR "/print/langer_eintrag.htm");
    viewer->OnPrintHeader = [&](TObject*, TCanvas* canvasPtr, int, int w, int, bool&) {
        TCanvas& canvas = *canvasPtr;
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(8);
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(50, 40, viewer->GetTitle());
        SetTextAlign(canvas.Handle(), TA_RIGHT | TA_TOP);
        canvas.TextOut(w - 50, 40, "file:///lexikon/langer_eintrag.htm");
    };
    bool aborted = true;
    form = std::make_unique<TPreviewForm>(nullptr, viewer, aborted);
    ASSERT_FALSE(aborted);
    form->SetBounds(0, 0, 1000, 740);
    form->Show();
    // Zoomed in beyond the window, so that both scroll bars show.
    form->GridBut->SetDown(true);
    form->ZoomBox->SetItemIndex(7);
    form->ZoomBoxChange();
    form->NextPageBut->OnClick(form->NextPageBut);
    form->ScrollBox1->HorzScrollBar().SetPosition(40);
    form->ScrollBox1->VertScrollBar().SetPosition(300);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(hold));
    while (std::chrono::steady_clock::now() < until) Application->ProcessMessages();
}

}  // namespace

namespace {

TEST_F(PreviewFormTest, ToolsAndTheirCursors) {
    Open(3);
    ASSERT_NE(Screen, nullptr);
    EXPECT_NE(Screen->Cursors(40), nullptr);
    EXPECT_NE(Screen->Cursors(41), nullptr);
    EXPECT_EQ(form->PB1->Cursor(), 40);
    test_input::Click(form->HandCursorBut, mbLeft, 5, 5);
    EXPECT_TRUE(form->HandCursorBut->Down());
    EXPECT_FALSE(form->ZoomCursorBut->Down());
    EXPECT_EQ(form->PB1->Cursor(), 41);
    EXPECT_EQ(form->PB2->Cursor(), 41);
    // The hand tool pans: the grabbed point stays under the mouse.
    form->ZoomBox->SetText("400%");
    form->ZoomBox->OnClick(form->ZoomBox);
    EXPECT_DOUBLE_EQ(form->Zoom, 4);
    form->PB1MouseDown(mbLeft, {}, 300, 300);
    form->PB1MouseMove({}, 250, 260);
    EXPECT_EQ(form->ScrollBox1->HorzScrollBar().Position(), 50);
    EXPECT_EQ(form->ScrollBox1->VertScrollBar().Position(), 40);
    // The bars on the screen show where the hand took the pages.
    EXPECT_EQ(form->ScrollBox1->HorzScrollBar().Bar()->Position(), 50);
    EXPECT_EQ(form->ScrollBox1->VertScrollBar().Bar()->Position(), 40);
    EXPECT_EQ(form->ContainPanel->Left(), -50);
    EXPECT_EQ(form->ContainPanel->Top(), -40);
    form->UnitsBox->SetText("Centimeters");
    form->UnitsBox->OnClick(form->UnitsBox);
    EXPECT_EQ(form->UnitsBox->ItemIndex(), 1);
}

}  // namespace

namespace {

// The scroll box of a preview of one page: 620 x 500 pixels at 96 per inch
// in a form of 900 x 700.
class PreviewScrollTest : public PreviewFormTest {
  protected:
    void Zoom(int item) {
        form->ZoomBox->SetItemIndex(item);
        form->ZoomBoxChange();
    }
    TControlScrollBar& Horz() { return form->ScrollBox1->HorzScrollBar(); }
    TControlScrollBar& Vert() { return form->ScrollBox1->VertScrollBar(); }
};

TEST_F(PreviewScrollTest, BarsAreOfferedWhenThePageDoesNotFitAndShowWhereItDoesNot) {
    Open(3);
    // Being offered (Visible) means a bar may appear; horz and vert say whether it really does.
    // Fit to width offers both but shows just the vertical one. The order matters, as each case
    // starts from the layout and positions the one before it left behind, and fit to page recurs
    // to prove that it clears them.
    struct Case {
        int item;
        bool offered, horz, vert;
    } cases[] = {
        {0, false, false, false},  // fit to page
        {9, true, true, true},     // 200%: 1240 x 1000
        {6, false, false, false},  // 100%: 620 x 500 fits
        {0, false, false, false},
        // Fit to width: too high for the box, as wide as the room the
        // vertical bar leaves.
        {1, true, false, true},
        {11, true, true, true},
        {0, false, false, false},
    };
    for (const Case& c : cases) {
        Zoom(c.item);
        EXPECT_EQ(Horz().Visible(), c.offered) << c.item;
        EXPECT_EQ(Vert().Visible(), c.offered) << c.item;
        EXPECT_EQ(Horz().IsScrollBarVisible(), c.horz) << c.item;
        EXPECT_EQ(Vert().IsScrollBarVisible(), c.vert) << c.item;
        EXPECT_EQ(Horz().Bar()->Showing(), c.horz) << c.item;
        EXPECT_EQ(Vert().Bar()->Showing(), c.vert) << c.item;
        if (!c.offered) {
            EXPECT_EQ(Horz().Position(), 0);
            EXPECT_EQ(Vert().Position(), 0);
            EXPECT_EQ(form->ContainPanel->Left(), 0);
            EXPECT_EQ(form->ContainPanel->Top(), 0);
        }
        // The pages fit the client area the bars leave.
        const int clientW = form->ScrollBox1->ClientWidth();
        const int clientH = form->ScrollBox1->ClientHeight();
        if (c.item == 0) {
            EXPECT_EQ(clientH, form->ScrollBox1->Height());
            EXPECT_DOUBLE_EQ(form->Zoom, (clientH - 20) / 96.0 / (500 / 96.0));
        }
        if (c.item == 1) {
            // The vertical bar takes its thickness out of the client width, and the page leaves 20
            // pixels of that for its margins.
            EXPECT_EQ(clientW, form->ScrollBox1->Width() - ScrollBarThickness);
            EXPECT_EQ(form->PagePanel->Width(), clientW - 20);
            EXPECT_EQ(form->ContainPanel->Width(), clientW);
        }
        // Moves the bars away from 0 so that a following case without bars has something to reset.
        Horz().SetPosition(40);
        Vert().SetPosition(40);
    }
}

TEST_F(PreviewScrollTest, AResizedFormLaysThePagesIntoTheRoomTheBarsLeave) {
    Open(3);
    Zoom(1);
    // The width stays at 700, so the page keeps about the same size while the room for it changes.
    // Whether the vertical bar is due is worked out from the page's own height plus the 20 pixels
    // of margin.
    for (int height : {900, 500, 300, 1200}) {
        form->SetBounds(0, 0, 700, height);
        // The width is truncated from the zoom, which may fall a hair short.
        const int clientW = form->ScrollBox1->ClientWidth();
        EXPECT_NEAR(form->PagePanel->Width(), clientW - 20, 1) << height;
        EXPECT_EQ(Vert().IsScrollBarVisible(),
                  form->PagePanel->Height() + 20 > form->ScrollBox1->Height())
            << height;
        EXPECT_FALSE(Horz().IsScrollBarVisible()) << height;
    }
}

TEST_F(PreviewScrollTest, DraggingTheThumbMovesThePagesWhileDragging) {
    Open(3);
    test_input::ActivateWindow(form.get());
    // At 200% the page is 1240 x 1000, larger than the box both ways, so both bars have a thumb to
    // drag and a track to click.
    Zoom(9);
    const TColor shadow = ColorToRGB(clBtnShadow), paper = ColorToRGB(clWindow);
    // Above the page, left of its margin: the container shows.
    EXPECT_EQ(test_input::ShownPixel(form->ScrollBox1, 15, 5), shadow);
    TScrollBar* bar = Vert().Bar();
    const TRect thumb = test_input::ScrollBarPartRect(bar, test_input::Thumb);
    const int x = (thumb.Left + thumb.Right) / 2, y = (thumb.Top + thumb.Bottom) / 2;
    test_input::MouseDown(bar, mbLeft, x, y);
    // The shift state says that the left button is still down, which makes the move a drag.
    test_input::MouseMove(bar, x, y + 40, {ssLeft});
    // Still held: the pages have followed.
    const int moved = Vert().Position();
    EXPECT_GT(moved, 10);
    EXPECT_EQ(bar->Position(), moved);
    EXPECT_EQ(form->ContainPanel->Top(), -moved);
    // The same spot in the box now shows paper, so the pages were really repainted and not merely
    // given new coordinates.
    EXPECT_EQ(test_input::ShownPixel(form->ScrollBox1, 15, 5), paper);
    test_input::MouseUp(bar, mbLeft, x, y + 40);
    EXPECT_EQ(Vert().Position(), moved);
    // The horizontal bar's track pages sideways.
    TScrollBar* hbar = Horz().Bar();
    const TRect track = test_input::ScrollBarPartRect(hbar, test_input::PageDownTrack);
    test_input::Click(hbar, mbLeft, (track.Left + track.Right) / 2, (track.Top + track.Bottom) / 2);
    EXPECT_GT(Horz().Position(), 0);
    EXPECT_EQ(form->ContainPanel->Left(), -Horz().Position());
}

TEST_F(PreviewScrollTest, TheWheelScrollsThePagesDownAndUp) {
    Open(3);
    test_input::ActivateWindow(form.get());
    Zoom(9);
    // One wheel notch is 120, and a negative delta scrolls down. The size of a step is measured
    // here, not assumed: -240 then adds two more, making three, and +120 takes one back.
    test_input::Wheel(form->PB1, -120, 50, 50);
    const int step = Vert().Position();
    EXPECT_GT(step, 0);
    EXPECT_EQ(Vert().Bar()->Position(), step);
    EXPECT_EQ(form->ContainPanel->Top(), -step);
    test_input::Wheel(form->PB1, -240, 50, 50);
    EXPECT_EQ(Vert().Position(), 3 * step);
    // The wheel is turned over the container this time, which must scroll the same box as over the
    // page.
    test_input::Wheel(form->ContainPanel, 120, 5, 5);
    EXPECT_EQ(Vert().Position(), 2 * step);
    // At fit to page there is nothing to scroll.
    Zoom(0);
    test_input::Wheel(form->PB1, -120, 50, 50);
    EXPECT_EQ(Vert().Position(), 0);
    EXPECT_EQ(form->ContainPanel->Top(), 0);
}

TEST_F(PreviewScrollTest, AZoomClickCentresTheClickedPointWithTheBars) {
    Open(3);
    Zoom(6);
    // A click at the middle of the page, at 100%.
    form->PB1MouseDown(mbLeft, {}, 310, 250);
    ASSERT_DOUBLE_EQ(form->Zoom, 1.5);
    const int h = Horz().Position(), v = Vert().Position();
    EXPECT_EQ(h, static_cast<int>(form->PagePanel->Width() * 0.5f) - form->ScrollBox1->Width() / 2);
    EXPECT_EQ(v,
              static_cast<int>(form->PagePanel->Height() * 0.5f) - form->ScrollBox1->Height() / 2);
    EXPECT_EQ(Horz().Bar()->Position(), h);
    EXPECT_EQ(Vert().Bar()->Position(), v);
    EXPECT_EQ(form->ContainPanel->Left(), -h);
    EXPECT_EQ(form->ContainPanel->Top(), -v);
}

TEST_F(PreviewScrollTest, ThePageNumberTypedIntoTheDialogIsTheNextPage) {
    Open(60);
    const int n = form->PageCount();
    ASSERT_GE(n, 3);
    TGoPageForm* dialog = nullptr;
    // The hook answers nothing here and just keeps the pointer, so the timer can type into the
    // dialog once its own loop runs.
    TModalForm::ShowModalHook() = [&](TModalForm& f) {
        dialog = dynamic_cast<TGoPageForm*>(&f);
        return 0;  // shown for real
    };
    TTimer timer(nullptr);
    std::string typed;
    timer.SetInterval(10);
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        ASSERT_NE(dialog, nullptr);
        test_input::ActivateWindow(dialog);
        for (char c : typed) test_input::Key(dialog->PageNum, static_cast<uint16_t>(c));
        test_input::Key(dialog->PageNum, VK_RETURN);
        // Ends the loop if Enter was not accepted, so a failure shows up as a wrong page and not
        // as a test that hangs.
        if (dialog->ModalResult() == 0) dialog->SetModalResult(mrCancel);
    };
    // The typed number counts from 1 and the expected page from 0, so "3" gives 2 and needs the
    // three pages asserted above. 99 is held to the last page and 0 to the first; each entry
    // starts from the page the previous one reached.
    for (const auto& [text, page] :
         {std::pair<std::string, int>{"3", 2}, {"99", n - 1}, {"0", 0}}) {
        typed = text;
        timer.SetEnabled(true);
        form->PageNumSpeed->OnClick(form->PageNumSpeed);
        EXPECT_EQ(form->CurrentPage, page) << text;
        EXPECT_EQ(form->CurPageLabel->Caption(),
                  "Page " + std::to_string(page + 1) + " of " + std::to_string(n));
    }
}

}  // namespace
