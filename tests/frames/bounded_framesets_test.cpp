#include <gtest/gtest.h>

#include <algorithm>

#include "frame_host.h"

// Framesets whose frames lead back into themselves: the page stays small.
namespace {

using BoundedFramesets = BrowserTest;

// A frameset of count columns, every frame loading src(i).
template <typename Src>
std::string Columns(int count, Src src) {
    std::string text = "<FRAMESET COLS=\"";
    for (int i = 0; i < count; ++i) text += i == 0 ? "*" : ",*";
    text += "\">";
    for (int i = 0; i < count; ++i) text += "<FRAME SRC=\"" + src(i) + "\">";
    return text + "</FRAMESET>";
}

int FramesWith(const std::vector<TcvFrame*>& frames, bool content) {
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](TcvFrame* f) {
        return (f->ContentViewer || f->NestedSet) == content;
    }));
}

TEST_F(BoundedFramesets, FramesShowingTheirOwnPageStayEmpty) {
    host.Serve("proto://h/self.htm", Columns(20, [](int) { return std::string("self.htm"); }));
    browser->LoadURL("proto://h/self.htm");
    // The page itself is asked for once; none of its frames nests it again.
    EXPECT_EQ(host.Urls(), std::vector<std::string>{"proto://h/self.htm"});
    ASSERT_EQ(Frames().size(), 20u);
    EXPECT_EQ(FramesWith(Frames(), false), 20);
    EXPECT_EQ(browser->GetViewerCount(), 0);
    EXPECT_EQ(browser->CurrentSet->LoadDepth, 0);
}

TEST_F(BoundedFramesets, AFrameLeadingBackToAnEnclosingFrameStaysEmpty) {
    // The page holds a and b; a holds c and the page's a again (with an anchor).
    host.Serve("proto://h/top.htm",
               Columns(2, [](int i) { return std::string(i == 0 ? "a.htm" : "b.htm"); }));
    host.Serve("proto://h/a.htm",
               Columns(2, [](int i) { return std::string(i == 0 ? "c.htm" : "a.htm#x"); }));
    host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    host.Serve("proto://h/c.htm", Page("C", "<P>c"));
    browser->LoadURL("proto://h/top.htm");
    EXPECT_EQ(host.Urls(), (std::vector<std::string>{"proto://h/top.htm", "proto://h/a.htm",
                                                     "proto://h/c.htm", "proto://h/b.htm"}));
    // top's a (a set), a's c and a's a, top's b: b and c show, a's a stays empty.
    ASSERT_EQ(Frames().size(), 4u);
    EXPECT_NE(Frames()[0]->NestedSet, nullptr);
    EXPECT_NE(Frames()[1]->ContentViewer, nullptr);
    EXPECT_EQ(Frames()[2]->ContentViewer, nullptr);
    EXPECT_EQ(Frames()[2]->NestedSet, nullptr);
    EXPECT_NE(Frames()[3]->ContentViewer, nullptr);
    EXPECT_EQ(browser->GetViewerCount(), 2);
}

TEST_F(BoundedFramesets, ARedirectBackToAnEnclosingDocumentStaysEmpty) {
    host.Serve("proto://h/top.htm",
               Columns(2, [](int i) { return std::string(i == 0 ? "away.htm" : "b.htm"); }));
    host.Redirect("proto://h/away.htm", "proto://h/top.htm");
    host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 2u);
    EXPECT_EQ(Frames()[0]->NestedSet, nullptr);
    EXPECT_EQ(Frames()[0]->ContentViewer, nullptr);
    EXPECT_NE(Frames()[1]->ContentViewer, nullptr);
}

TEST_F(BoundedFramesets, APageNestingItselfUnderNewNamesHasABudget) {
    // Every URL asked for is a frameset of twenty frames with new URLs, so
    // no frame repeats an enclosing one; only the depth rule and the budget
    // hold the page. Without the budget this is 20 + 400 + 8000 + 160000 requests.
    host.OnRequest = [&](const std::string& url) {
        host.Serve(url, Columns(20, [&](int i) {
                       return url.substr(url.rfind('/') + 1) + "_" + std::to_string(i);
                   }));
    };
    browser->LoadURL("proto://h/p");
    host.OnRequest = nullptr;
    const int budget = TcvFrameSet::MaxFramesPerLoad;
    EXPECT_LE(static_cast<int>(host.requests.size()), 1 + budget);
    EXPECT_LE(static_cast<int>(Frames().size()), budget + 20);
    EXPECT_GT(static_cast<int>(Frames().size()), budget / 2);
    // The first frames load as before: the first frame of the page holds a set.
    EXPECT_NE(Frames()[0]->NestedSet, nullptr);
    EXPECT_EQ(browser->CurrentSet->LoadDepth, 0);
    // The same page again gets the same budget, not what the first load left.
    const size_t frames = Frames().size();
    host.requests.clear();
    host.OnRequest = [&](const std::string& url) {
        host.Serve(url, Columns(20, [&](int i) {
                       return url.substr(url.rfind('/') + 1) + "_" + std::to_string(i);
                   }));
    };
    browser->LoadURL("proto://h/q");
    host.OnRequest = nullptr;
    EXPECT_EQ(Frames().size(), frames);
}

TEST_F(BoundedFramesets, TheFrameListHoldsEveryFrameOnceAfterTheLoad) {
    host.Serve("proto://h/top.htm", Columns(3, [](int i) {
                   return i == 1 ? std::string("inner.htm") : "p" + std::to_string(i) + ".htm";
               }));
    host.Serve("proto://h/inner.htm",
               Columns(2, [](int i) { return "q" + std::to_string(i) + ".htm"; }));
    for (const char* name : {"p0", "p2", "q0", "q1"})
        host.Serve(std::string("proto://h/") + name + ".htm", Page(name, "<P>x"));
    browser->LoadURL("proto://h/top.htm");
    // Document order: p0, inner (its q0 and q1), p2.
    std::vector<std::string> sources;
    for (TcvFrame* f : Frames()) sources.push_back(f->SourceURL);
    EXPECT_EQ(sources, (std::vector<std::string>{"proto://h/p0.htm", "proto://h/inner.htm",
                                                 "proto://h/q0.htm", "proto://h/q1.htm",
                                                 "proto://h/p2.htm"}));
    EXPECT_EQ(browser->GetViewerCount(), 4);
}

}  // namespace
