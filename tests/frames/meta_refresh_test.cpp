#include <gtest/gtest.h>

#include "frame_host.h"
#include "platform/runtime/sysutils.h"

// META refresh of frame documents and frameset documents. The timers are
// fired by hand; the load they ask for comes with the next messages.
namespace {

class MetaRefresh : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // Refreshes are acted on only with this option, so it has to be set before a test loads
        // its page.
        browser->SetptOptions(TPellatineOptions{ptMetaRefresh});
        host.Serve("proto://h/lr.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"left\" SRC=\"d/left.htm\">"
                   "<FRAME NAME=\"right\" SRC=\"right.htm\"></FRAMESET>");
        host.Serve("proto://h/right.htm", Page("right", "<P>right"));
        // Both directories have a next.htm and an other.htm, so a URL resolved against the wrong
        // base gives a different request instead of a missing page.
        host.Serve("proto://h/d/next.htm", Page("next", "<P>next"));
        host.Serve("proto://h/next.htm", Page("next", "<P>next"));
        host.Serve("proto://h/other.htm", Page("other", "<P>other"));
        host.Serve("proto://h/d/other.htm", Page("other", "<P>other"));
    }

    // The content lands inside a double-quoted attribute, so a quoted URL in it has to use single
    // quotes.
    static std::string Refreshing(const std::string& content) {
        return "<HTML><HEAD><META HTTP-EQUIV=\"refresh\" CONTENT=\"" + content +
               "\"></HEAD><BODY><P>x</BODY></HTML>";
    }
    TcvFrame* Named(const std::string& name) {
        int index;
        if (!browser->CurrentSet->FrameNameIndex.Find(UpperCase(name), index)) return nullptr;
        return static_cast<TcvFrame*>(browser->CurrentSet->FrameNameIndex.Objects(index));
    }
    // A missing timer and a stopped one both count as not armed.
    static bool Armed(TTimer* timer) { return timer && timer->Enabled(); }
    // Fires timer as its tick would, then lets the queued load run.
    void Fire(TTimer* timer) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Armed(timer));
        host.requests.clear();
        // The tick may only queue the load, because loading can replace the very document whose
        // timer is ticking. The record must therefore still be empty until the messages are
        // processed.
        timer->Timer();
        EXPECT_TRUE(host.requests.empty()) << "loaded inside the tick";
        Application->ProcessMessages();
    }
};

TEST_F(MetaRefresh, AFrameGoesToTheURLResolvedAgainstItsBaseAndGainsAnEntry) {
    host.Serve("proto://h/d/left.htm", Refreshing("5; url=next.htm"));
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    ASSERT_TRUE(Armed(left->MetaTimer));
    // The delay is given in seconds and the interval in milliseconds: 5 becomes 5000.
    EXPECT_EQ(left->MetaTimer->Interval(), 5000u);
    // The URL is resolved when the timer is armed, while the document's base is at hand.
    EXPECT_EQ(left->PendingRefreshURL, "proto://h/d/next.htm");
    Fire(left->MetaTimer);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, left);
    EXPECT_EQ(host.requests[0].url, "proto://h/d/next.htm");
    EXPECT_EQ(left->SourceURL, "proto://h/d/next.htm");
    EXPECT_EQ(left->FrameHistory.Count(), 2);
    // Each refresh fires once.
    EXPECT_FALSE(Armed(left->MetaTimer));
}

TEST_F(MetaRefresh, WithoutAURLTheFrameAsksForItsOwnDocumentAgain) {
    host.Serve("proto://h/d/left.htm", Refreshing("3"));
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    Fire(left->MetaTimer);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].url, "proto://h/d/left.htm");
    // Asking for the same document must bypass what is already loaded, so the request is marked as
    // a reload.
    EXPECT_TRUE(host.requests[0].reload);
    // The document asks again, and so on.
    EXPECT_TRUE(Armed(left->MetaTimer));
}

TEST_F(MetaRefresh, OnAPageOfOneFrameTheWholePageGoes) {
    host.Serve("proto://h/one.htm", Refreshing("5; url=next.htm"));
    browser->LoadURL("proto://h/one.htm");
    TcvFrameSet* before = browser->CurrentSet;
    // The timer belongs to the page's only frame, yet the browser makes the request and a new set
    // replaces the old one.
    Fire(browser->CurrentSet->PageFrames.front()->MetaTimer);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_TRUE(host.requests[0].reload);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/next.htm");
    EXPECT_NE(browser->CurrentSet, before);
}

TEST_F(MetaRefresh, TheURLMayBeQuotedAndTheDelayStaysWithinATimersReach) {
    host.Serve("proto://h/d/left.htm", Refreshing("99999999; URL='next.htm'"));
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    ASSERT_TRUE(Armed(left->MetaTimer));
    EXPECT_EQ(left->PendingRefreshURL, "proto://h/d/next.htm");
    // 99999999 seconds would be 99999999000 ms, beyond a signed 32-bit value. The delay is held at
    // 2147483 whole seconds, which is 2147483000 ms and just under the limit of 2147483647.
    EXPECT_EQ(left->MetaTimer->Interval(), 2147483000u);
}

TEST_F(MetaRefresh, ProgramsAndArchivesAreNeverRefreshedTo) {
    // The extension is compared without regard to case, and a match means that no timer is armed
    // at all.
    for (const char* content : {"1; url=setup.exe", "1; url=data.ZIP"}) {
        host.Serve("proto://h/d/left.htm", Refreshing(content));
        browser->LoadURL("proto://h/lr.htm");
        EXPECT_FALSE(Armed(Named("left")->MetaTimer)) << content;
        // Leaves the frame page so that the next round builds it anew from the changed left.htm.
        browser->LoadURL("proto://h/right.htm");
    }
}

TEST_F(MetaRefresh, WithoutTheOptionNoTimerStartsButTheHostSeesEveryMeta) {
    browser->SetptOptions(TPellatineOptions{});
    host.Serve("proto://h/d/left.htm", Refreshing("1"));
    host.Serve("proto://h/fs.htm",
               "<HTML><HEAD><META NAME=\"author\" CONTENT=\"me\">"
               "<META HTTP-EQUIV=\"refresh\" CONTENT=\"1\">"
               "<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=koi8-r\"></HEAD>"
               "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"left\" SRC=\"d/left.htm\">"
               "<FRAME SRC=\"right.htm\"></FRAMESET></HTML>");
    std::vector<std::string> metas;
    browser->SetOnMeta(
        [&](TObject*, const std::string& httpEq, const std::string& name,
            const std::string& content) { metas.push_back(httpEq + "|" + name + "|" + content); });
    const int charset = browser->CurrentSet->DocCharset;
    browser->LoadURL("proto://h/fs.htm");
    EXPECT_FALSE(Armed(browser->CurrentSet->MetaTimer));
    EXPECT_FALSE(Armed(Named("left")->MetaTimer));
    // Without the option a content type is reported to the host but does not change the set's
    // character set.
    EXPECT_EQ(browser->CurrentSet->DocCharset, charset);
    // At least three, because the frame documents may report their own META tags as well. The
    // frameset's come first, in document order, with an empty part where a tag has no HTTP-EQUIV.
    ASSERT_GE(metas.size(), 3u);
    EXPECT_EQ(metas[0], "|author|me");
}

TEST_F(MetaRefresh, AFramesetDocumentsRefreshIsReadAsWritten) {
    struct Case {
        std::string content;
        int delay;
        std::string url;
    };
    const Case cases[] = {
        {"0;URL=Other.htm", 1, "Other.htm"},
        {"x; url=a.htm", 0, ""},
        {"-3; url=a.htm", 0, ""},
        {"10", 10, ""},
        {"2; url=\"quoted.htm\"", 2, "quoted.htm"},
    };
    for (const Case& c : cases) {
        TcvFrameSet* set = browser->CurrentSet;
        // Rejected content leaves both fields as they are expected here, at 0 and empty, so values
        // from the round before must not linger.
        set->MetaRefreshDelay = 0;
        set->MetaRefreshURL.clear();
        set->HandleMeta(set, "Refresh", "", c.content);
        EXPECT_EQ(set->MetaRefreshDelay, c.delay) << c.content;
        // The set keeps the URL unresolved and in its own case, unlike the PendingRefreshURL of a
        // frame.
        EXPECT_EQ(set->MetaRefreshURL, c.url) << c.content;
    }
    // With the option on, a content type gives the set its character set.
    TcvFrameSet* set = browser->CurrentSet;
    const int before = set->DocCharset;
    set->HandleMeta(set, "Content-Type", "", "text/html; charset=koi8-r");
    EXPECT_NE(set->DocCharset, before);
}

TEST_F(MetaRefresh, APageSetRefreshesItsPageOnlyWhileItIsShown) {
    host.Serve("proto://h/fs.htm",
               "<HTML><HEAD><META HTTP-EQUIV=\"refresh\" CONTENT=\"10\"></HEAD>"
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"right.htm\"><FRAME SRC=\"right.htm\">"
               "</FRAMESET></HTML>");
    // The history keeps this set alive once other.htm is shown; the test goes on using the pointer
    // after that.
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/fs.htm");
    TcvFrameSet* set = browser->CurrentSet;
    ASSERT_TRUE(Armed(set->MetaTimer));
    EXPECT_EQ(set->MetaTimer->Interval(), 10000u);
    Fire(set->MetaTimer);
    ASSERT_GE(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_EQ(host.requests[0].url, "proto://h/fs.htm");
    EXPECT_TRUE(host.requests[0].reload);
    EXPECT_EQ(browser->CurrentSet, set);  // the same page, rebuilt in place

    // Kept in the history while another page is shown, its tick does nothing.
    ASSERT_TRUE(Armed(set->MetaTimer));
    browser->LoadURL("proto://h/other.htm");
    EXPECT_FALSE(Armed(set->MetaTimer));
    host.requests.clear();
    // Called directly, since Fire insists on an armed timer. Even a stray tick from a hidden page
    // must not load anything.
    set->MetaTimer->Timer();
    Application->ProcessMessages();
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/other.htm");
}

TEST_F(MetaRefresh, AFramesetShownInAFrameSendsThatFrameOn) {
    host.Serve("proto://h/d/left.htm",
               "<HTML><HEAD><META HTTP-EQUIV=\"refresh\" CONTENT=\"5; url=other.htm\"></HEAD>"
               "<FRAMESET ROWS=\"*,*\"><FRAME SRC=\"../right.htm\"><FRAME SRC=\"../right.htm\">"
               "</FRAMESET></HTML>");
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    ASSERT_NE(left->NestedSet, nullptr);
    Fire(left->NestedSet->MetaTimer);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, left);
    // The URL resolves against the frameset document in d/, not against the page around it. The
    // load is the frame's own: its nested set goes and its history gains an entry.
    EXPECT_EQ(host.requests[0].url, "proto://h/d/other.htm");
    EXPECT_EQ(left->NestedSet, nullptr);
    EXPECT_EQ(left->FrameHistory.Count(), 2);
}

TEST_F(MetaRefresh, ATickDuringALoadWaitsAndAGoneFrameTakesItsTickAlong) {
    host.Serve("proto://h/d/left.htm", Refreshing("5; url=next.htm"));
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    // The tick comes while the host is busy with another frame's request.
    host.OnRequest = [&](const std::string& url) {
        // The tick arrives in the middle of the right frame's load. It has to be remembered and
        // not run at once, which is why left still shows its old document until the messages are
        // processed.
        if (url == "proto://h/right.htm") left->MetaTimer->Timer();
    };
    Named("right")->LoadURL("proto://h/right.htm", "", "", true, true, true);
    // Taken out so that later requests do not tick the timer again.
    host.OnRequest = nullptr;
    EXPECT_EQ(left->SourceURL, "proto://h/d/left.htm");
    Application->ProcessMessages();
    EXPECT_EQ(left->SourceURL, "proto://h/d/next.htm");

    // A tick whose page goes before its load runs asks for nothing.
    host.Serve("proto://h/d/next.htm", Refreshing("1; url=other.htm"));
    Named("left")->LoadURL("proto://h/d/left.htm", "", "", true, true, false);
    left = Named("left");
    ASSERT_TRUE(Armed(left->MetaTimer));
    left->MetaTimer->Timer();
    // The queued load now belongs to a page that is no longer shown, so processing the messages
    // must drop it.
    browser->LoadURL("proto://h/other.htm");
    // Removes the request for other.htm itself, so anything recorded from here on would be the
    // stale refresh.
    host.requests.clear();
    Application->ProcessMessages();
    EXPECT_TRUE(host.requests.empty());
}

}  // namespace
