#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "app/about_box.h"
#include "app/proxy_dialog.h"
#include "images/display_setup.h"
#include "platform/graphics/bitmap.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/timer.h"

namespace {

TEST(AboutBox, ThePageNamesTheProgramTheComponentAndTheVersion) {
    const std::string page = TAboutBox::AboutPage("Corvessa Demo", "TCorvessa");
    // rfind with position 0 is a prefix test; the text after "compiled with" is left open here.
    EXPECT_EQ(page.rfind("<body bgcolor=\"ffffeb\" text=\"000080\"><center><h1>Corvessa Demo</h1>"
                         "<font color=\"Maroon\">A demo program for the TCorvessa component</font>"
                         "<br><h3>Version 7.02 compiled with ",
                         0),
              0u)
        << page;
    // It fits whole.
    EXPECT_TRUE(page.ends_with(" 4</h3></center></body>")) << page;
}

TEST(AboutBox, ALongTitleLosesTheEndOfThePage) {
    const std::string title(150, 'T');
    const std::string page = TAboutBox::AboutPage(title, "TCorvessa");
    // The page stops at 210 characters: 49 of markup, the 150 of the title and 5 for "</h1>" leave
    // 6, so it ends inside the font tag.
    EXPECT_EQ(page.size(), 210u);
    EXPECT_EQ(page.find("</body>"), std::string::npos);
    EXPECT_EQ(page.find("Version"), std::string::npos);
    EXPECT_NE(page.find(title), std::string::npos);
}

TEST(AboutBox, TheBoxShowsThePageInAViewerThatTakesNoInput) {
    TApplication::Initialize();
    std::unique_ptr<TAboutBox> box(
        TAboutBox::CreateForProgram(nullptr, "Corvessa Demo", "TCorvessa"));
    EXPECT_EQ(box->Caption(), "About");
    EXPECT_EQ(box->Viewer->DefFontName(), "MS Sans Serif");
    EXPECT_EQ(box->Viewer->DefFontColor(), static_cast<TColor>(0x800000));
    EXPECT_FALSE(box->Viewer->Enabled());
    EXPECT_TRUE(box->Viewer->NoSelect());
    // A single border and the text beam over the page.
    EXPECT_EQ(box->Viewer->BorderStyle(), htSingle);
    EXPECT_TRUE(box->Viewer->Cursor() == crIBeam || box->Viewer->Cursor() == crTextIBeam);
    EXPECT_EQ(box->Panel1->Height(), 137);
    EXPECT_EQ(box->BitBtn1->Caption(), "OK");
    // A dialog's frame with only the system menu: a close button, no
    // minimise or maximise, and a size the user cannot change.
    EXPECT_EQ(box->BorderStyle(), bsDialog);
    const QWidget* window = box->Window()->widget;
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->minimumSize(), QSize(306, 184));
    EXPECT_EQ(window->maximumSize(), QSize(306, 184));

    // Painted: the page's pale yellow background, navy text and the maroon line.
    TBitmap bitmap(box->Width(), box->Height());
    box->PaintTo(bitmap.DC(), 0, 0);
    int background = 0, navy = 0, maroon = 0;
    for (int y = 0; y < 137; ++y)
        for (int x = 0; x < box->Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            if (c == static_cast<TColor>(0xEBFFFF)) ++background;
            if (c == static_cast<TColor>(0x800000)) ++navy;
            if (c == static_cast<TColor>(0x000080)) ++maroon;
        }
    EXPECT_GT(background, 137 * box->Width() / 2);
    EXPECT_GT(navy, 20);
    EXPECT_GT(maroon, 5);
}

TEST(AboutBox, ThePlainBoxShowsAnEmptyViewer) {
    TApplication::Initialize();
    TAboutBox box(nullptr);
    EXPECT_TRUE(box.Viewer->GetCurrentFile().empty());
    EXPECT_EQ(box.Viewer->DefFontName(), "Times New Roman");
}

// Presses a button once the dialog's loop runs; the caller keeps the timer.
std::unique_ptr<TTimer> PressLater(TButton* button) {
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(10);
    timer->OnTimer = [t = timer.get(), button](TObject*) {
        // Off before the click, so that the button is pressed once even if its handler runs a
        // message loop.
        t->SetEnabled(false);
        button->OnClick(button);
    };
    timer->SetEnabled(true);
    return timer;
}

TEST(ProxyDialog, OKGivesBothTextsBackAndCancelSaysSo) {
    TApplication::Initialize();
    TProxyForm form(nullptr);
    EXPECT_EQ(form.Caption(), "Proxy");
    // A dialog's frame without border icons: no close, minimise or maximise button.
    EXPECT_EQ(form.BorderStyle(), bsDialog);
    EXPECT_TRUE(form.BorderIcons().Empty());
    const QWidget* window = form.Window()->widget;
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.ProxyEdit->Text(), "");
    EXPECT_EQ(form.PortEdit->Text(), "80");
    EXPECT_EQ(form.OKBurron->Caption(), "OK");
    EXPECT_EQ(form.CancelButton->Caption(), "Cancel");
    form.ProxyEdit->SetText("proxy.example");
    form.PortEdit->SetText("3128");
    auto ok = PressLater(form.OKBurron);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.ProxyEdit->Text(), "proxy.example");
    EXPECT_EQ(form.PortEdit->Text(), "3128");
    auto cancel = PressLater(form.CancelButton);
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

}  // namespace
