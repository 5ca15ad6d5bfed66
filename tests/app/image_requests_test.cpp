/*
 * Opens pages whose images lie on a loopback server and follows the images from the waiting list
 * through the running downloads to the finished list, from which the form's timer inserts them.
 * The server holds back an answer until its path is released, so a test decides which downloads
 * end and when. Setting the timer's handler to null stops the last step and lets finished images
 * pile up. The form's lists are checked against the server's counts, also after a new page, a stop
 * or a close.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_test_util.h"
#include "fetch/http_test_util.h"
#include "image_server.h"

namespace {

std::string GifReply() {
    const std::string gif = TinyGif();
    return "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
           std::to_string(gif.size()) + "\r\n\r\n" + gif;
}

// Web images of a local page, downloaded from a counting server on loopback.
class ImageRequests : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.Ok());
        server.SetDefaultReply(GifReply());
        WriteLexicon({"Aal,aal.htm"});
        WriteFile("plain.htm", "<html><body><p>No pictures here.</p></body></html>");
        Start({folder});
        // The hook belongs to the form and so follows Start. It keeps the ID from its last slash
        // on, such as /img4.gif, which is how Release names the paths too.
        form->OnImageInserted = [this](const ImageRec& r) {
            inserted.push_back(r.ID.substr(r.ID.rfind('/')));
            insertedAt.push_back(std::chrono::steady_clock::now());
        };
    }
    void TearDown() override {
        // The window goes first: its downloads end before the server does.
        form.reset();
        AppTest::TearDown();
    }
    // A page of count images /img0.gif, /img1.gif, ... of the server.
    std::string WritePage(int count, const std::string& name = "pics.htm") {
        std::string page = "<html><body>";
        for (int i = 0; i < count; ++i)
            page += "<img src=\"" + server.URL("/img" + std::to_string(i) + ".gif") +
                    "\" width=10 height=10>";
        WriteFile(name, page + "</body></html>");
        return "file://" + folder + "/" + name;
    }
    void Open(const std::string& url) {
        form->URLComboBox->SetText(url);
        form->GetButtonClick(form->URLComboBox);
    }
    bool Idle() const { return form->Status2->Caption() == "DONE"; }

    ImageServer server;
    std::vector<std::string> inserted;
    std::vector<std::chrono::steady_clock::time_point> insertedAt;
};

TEST_F(ImageRequests, TwentyFiveImagesRunTenDownloadsAtOnceAndEachEndStartsTheNext) {
    Open(WritePage(25));
    EXPECT_EQ(form->ImagesRequested, 25);
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 10; }));
    // No eleventh download while the ten wait.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(server.Accepted(), 10);
    EXPECT_EQ(form->ImageJobs.size(), 10u);
    // Of 25 images 10 run and 15 wait; when img0 ends below, one of these takes its place and 14
    // remain.
    EXPECT_EQ(form->PendingImages.size(), 15u);
    EXPECT_TRUE(form->CancelButton->Enabled());
    EXPECT_FALSE(form->URLComboBox->Enabled());
    EXPECT_NE(form->Status2->Caption(), "DONE");

    server.Release("/img0.gif");
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 11; }));
    EXPECT_EQ(form->ImageJobs.size(), 10u);
    EXPECT_EQ(form->PendingImages.size(), 14u);

    server.ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return inserted.size() == 25; }, 15000));
    EXPECT_EQ(server.Accepted(), 25);
    // This is the peak over the whole run: the later 15 downloads never raised the number above
    // ten.
    EXPECT_EQ(server.MostOpen(), 10);
    EXPECT_EQ(form->ImagesDone, 25);
    EXPECT_EQ(form->Gauge->Progress(), 100);
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_FALSE(form->Gauge->Visible());
    EXPECT_FALSE(form->CancelButton->Enabled());
    EXPECT_TRUE(form->URLComboBox->Enabled());
}

TEST_F(ImageRequests, ImagesAreInsertedOnePerTickInTheOrderTheyFinished) {
    Open(WritePage(6));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 6; }));
    // Stopped meanwhile, the timer lets the finished images pile up.
    auto tick = form->Timer->OnTimer;
    form->Timer->OnTimer = nullptr;
    // Each image must reach the finished list before the next is released; otherwise the three
    // could end in an order the test does not control.
    for (const char* path : {"/img4.gif", "/img1.gif", "/img5.gif"}) {
        server.Release(path);
        const size_t before = form->FinishedImages.size();
        ASSERT_TRUE(WaitUntil([&] { return form->FinishedImages.size() == before + 1; })) << path;
    }
    form->Timer->OnTimer = tick;
    server.ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return inserted.size() == 6; }));
    // Only the first three are compared: images 0, 2 and 3 are released together and may finish in
    // any order.
    EXPECT_EQ(std::vector<std::string>(inserted.begin(), inserted.begin() + 3),
              (std::vector<std::string>{"/img4.gif", "/img1.gif", "/img5.gif"}));
    // Six images waited together, yet each came on a tick of its own.
    for (size_t i = 1; i < insertedAt.size(); ++i)
        EXPECT_GE(insertedAt[i] - insertedAt[i - 1], std::chrono::milliseconds(50)) << i;
}

TEST_F(ImageRequests, ANewPageDropsThePendingRunningAndFinishedImagesOfTheOld) {
    Open(WritePage(25));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 10; }));
    // Without ticks the two finished images stay in their list, so the new page meets waiting,
    // running and finished images at once.
    form->Timer->OnTimer = nullptr;
    server.Release("/img0.gif");
    server.Release("/img1.gif");
    ASSERT_TRUE(WaitUntil([&] { return form->FinishedImages.size() == 2; }));
    ASSERT_FALSE(form->PendingImages.empty());
    // The timer works again before the new page opens, so an old image left in the finished list
    // would be inserted and noticed below.
    form->Timer->OnTimer = [this](TObject* s) { form->TimerTimer(s); };

    Open("file://" + folder + "/plain.htm");
    EXPECT_TRUE(form->PendingImages.empty());
    EXPECT_TRUE(form->ImageJobs.empty());
    EXPECT_TRUE(form->FinishedImages.empty());
    // The running downloads ended with their records.
    ASSERT_TRUE(WaitUntil([&] { return server.Open() == 0; }));
    // With every path released, a download that had outlived the old page could now finish and
    // would show up as an insertion.
    server.ReleaseAll();
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(inserted.empty());
    // Ten started at first, and each of the two that ended could start one more.
    EXPECT_LE(server.Accepted(), 12);
    EXPECT_TRUE(Idle());
}

TEST_F(ImageRequests, StopFreesEveryDownloadAndEndsTheBusyState) {
    Open(WritePage(25));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 10; }));
    form->CancelButtonClick(form->CancelButton);
    EXPECT_TRUE(form->PendingImages.empty());
    EXPECT_TRUE(form->ImageJobs.empty());
    EXPECT_TRUE(form->FinishedImages.empty());
    // Checked without a wait: the click handler itself must end the busy state, not a later tick.
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(form->CancelButton->Enabled());
    ASSERT_TRUE(WaitUntil([&] { return server.Open() == 0; }));
    // The places freed by the stop were not filled from the waiting images.
    EXPECT_EQ(server.Accepted(), 10);
    // The timer stops by itself at its next tick.
    WaitUntil([] { return false; }, 250);
    EXPECT_FALSE(form->Timer->Enabled());
}

TEST_F(ImageRequests, ClosingTheWindowWhileImagesDownloadFreesThem) {
    Open(WritePage(25));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 10; }));
    server.Release("/img0.gif");
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 11; }));
    form->Close();
    // Destroys the form while downloads are still running; the server's open count falls to zero
    // only when their connections are closed as well.
    form.reset();
    ASSERT_TRUE(WaitUntil([&] { return server.Open() == 0; }));
    // What is still queued for the gone window finds nothing.
    WaitUntil([] { return false; }, 150);
}

// Answers that are no picture: an error page, more than the cap, no end.
TEST_F(ImageRequests, AnErrorPageATooLargeAnswerAndAStalledOneAreNotInserted) {
    server.SetReply("/img0.gif",
                    "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<h1>Not found</h1>");
    // The body has 4096 bytes against a cap of 1024, and no Content-Length announces it, so the
    // excess shows only as the bytes come in.
    server.SetReply("/img1.gif",
                    "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n" + std::string(4096, 'x'));
    form->ImageSizeCap = 1024;
    form->ImageTimeoutMs = 400;
    Open(WritePage(4));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 4; }));
    server.Release("/img0.gif");
    server.Release("/img1.gif");
    server.Release("/img2.gif");
    // img3 is never answered: its download gives up after the time-out.
    ASSERT_TRUE(WaitUntil([&] { return form->ImagesDone == 4; }));
    // All four images count as done, however they ended, but only img2 got the default GIF answer.
    EXPECT_EQ(inserted, std::vector<std::string>{"/img2.gif"});
    ASSERT_TRUE(WaitUntil([&] { return server.Open() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
}

TEST_F(ImageRequests, ALocalImageLeavesTheDocumentsConnectionAlone) {
    WriteFile("pic.gif", TinyGif());
    Open("file://" + folder + "/plain.htm");
    ASSERT_NE(form->DocConnection, nullptr);
    // Kept only to compare addresses: the same pointer later means that the image request did not
    // replace the page's connection.
    TURLConnection* document = form->DocConnection.get();
    TMemoryStream* stream = nullptr;
    form->GetImageRequest(form->Corvessa->GetActiveViewer(), "file://" + folder + "/pic.gif",
                          stream);
    EXPECT_EQ(form->DocConnection.get(), document);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(stream->Memory(), static_cast<size_t>(stream->Size())), TinyGif());
    // A missing file or an unknown scheme is answered with nothing.
    form->GetImageRequest(form->Corvessa->GetActiveViewer(), "file://" + folder + "/none.gif",
                          stream);
    // Before this call stream pointed to the image read above, so null shows that the call has
    // cleared it.
    EXPECT_EQ(stream, nullptr);
    form->GetImageRequest(form->Corvessa->GetActiveViewer(), "gopher://x/y.gif", stream);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(form->DocConnection.get(), document);
}

TEST_F(ImageRequests, AViewerThatWentAwayDropsItsFinishedImage) {
    auto* viewer = new TQuellon(nullptr);
    TMemoryStream* stream = nullptr;
    form->GetImageRequest(viewer, server.URL("/img0.gif"), stream);
    ASSERT_EQ(form->ImageJobs.size(), 1u);
    // Insertion is stopped before the answer is released, so the image still lies in the finished
    // list when its viewer is deleted.
    form->Timer->OnTimer = nullptr;
    server.ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return form->FinishedImages.size() == 1; }));
    delete viewer;
    form->Timer->OnTimer = [this](TObject* s) { form->TimerTimer(s); };
    ASSERT_TRUE(WaitUntil([&] { return form->FinishedImages.empty(); }));
    EXPECT_TRUE(inserted.empty());
    // A dropped image counts as done just as an inserted one does.
    EXPECT_EQ(form->ImagesDone, 1);
}

}  // namespace
