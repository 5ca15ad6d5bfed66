// The program's information page, fetched through the resource connection
// into the frame browser as the program shows it.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "fetch/url_connection.h"
#include "frames/corvessa.h"
#include "platform/graphics/bitmap.h"
#include "platform/windowing/application.h"

namespace {

TEST(DemoPage, ShowsItsTwoFramesFromTheProgramsResources) {
    TApplication::Initialize();
    auto window = std::make_unique<TPanel>(nullptr);
    window->SetBevelOuter(bvNone);
    window->SetBounds(0, 0, 640, 400);
    auto* browser = new TCorvessa(window.get());
    browser->SetParent(window.get());
    browser->SetBounds(0, 0, 640, 400);
    // Each document keeps its connection, which owns the stream handed back.
    std::vector<std::unique_ptr<TURLConnection>> connections;
    std::vector<std::string> failures;
    browser->OnGetPostRequest = [&](TObject*, bool, const std::string& url, const std::string&,
                                    bool, std::string&, ThtmlFileType& kind,
                                    TMemoryStream*& stream) {
        stream = nullptr;
        auto connection = TURLConnection::GetConnection(url);
        if (!connection) return failures.push_back("no connection for " + url);
        try {
            connection->Get(url);
        } catch (const Exception& e) {
            return failures.push_back(e.Message);
        }
        kind = connection->GetDocKind();
        stream = connection->OutputStream();
        connections.push_back(std::move(connection));
    };
    browser->LoadURL("res:///page0.htm");
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(browser->GetTitle(), "Corvessa Demo: Information");
    const std::vector<TcvFrame*>& frames = browser->CurrentSet->PageFrames;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->SourceURL, "res:///page1.htm");
    EXPECT_EQ(frames[1]->SourceURL, "res:///page2.htm");

    // The contents frame, 190 pixels wide, has a ground colour of its own.
    TBitmap bitmap(640, 400);
    window->PaintTo(bitmap.DC(), 0, 0);
    EXPECT_EQ(bitmap.Pixel(100, 390) & 0xFFFFFF, 0xF4ECE8);  // #E8ECF4 as 0x00BBGGRR
    EXPECT_EQ(bitmap.Pixel(600, 4) & 0xFFFFFF, 0xFFFFFF);    // the top margin of the main frame
}

}  // namespace
