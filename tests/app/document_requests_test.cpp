#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_exceptions.h"
#include "app_test_util.h"
#include "frames/frame_tree.h"
#include "platform/runtime/sysutils.h"

namespace {

// What a scripted response holds, and what the request showed of itself.
struct Script {
    // A line starting with "HTTP/" after the first one opens a further header, as when a
    // redirection is followed within one fetch.
    std::vector<std::string> headerLines;
    std::string body;
    // Makes the run throw failMessage, but only after the body was delivered, so a failing
    // response can still carry a page.
    bool fail = false;
    std::string failMessage = "Not Found";
    int status = 200;
    std::string reason = "OK";
    // Runs inside the fetch, after the header, while it waits for the body.
    std::function<void()> during;

    // Filled in by the connection for the test to read after the request.
    std::string url, method, postBody, postType, cookie, statusWhileReceiving;
    bool destroyed = false;
    // Both a record and a switch: once set, the run throws at its next check, and it stays set
    // until the Script is replaced.
    bool aborted = false;
};

// A connection that plays a response as the HTTP client would: header lines
// one at a time, the message loop running between them (so that a posted
// abort arrives), then the body in one block.
class ScriptedConnection : public TURLConnection {
  public:
    // Keeps a reference and writes to it even in the destructor, so the Script must outlive the
    // connection.
    ScriptedConnection(Script& script, TTextPanel* status) : s_(script), status_(status) {}
    ~ScriptedConnection() override { s_.destroyed = true; }

    void Get(const std::string& URL) override { Run("GET", URL); }
    void Post(const std::string& URL) override {
        if (PostData != nullptr) {
            std::string body(static_cast<size_t>(PostData->Size()), '\0');
            // Takes Size() bytes from the stream's current position, so the window has to hand
            // over its post data rewound.
            PostData->ReadBuffer(body.data(), PostData->Size());
            s_.postBody = body;
        }
        s_.postType = ContentTypePost;
        Run("POST", URL);
    }
    std::string GetLastHeaderLine() override { return line_; }
    std::string GetReasonPhrase() override { return s_.reason; }
    int32_t GetStatusCode() override { return s_.status; }
    uint8_t GetState() override { return state_; }
    // Only raises the flag. The exception comes from Run, not out of whichever callback or message
    // asked for the abort.
    void Abort() override { s_.aborted = true; }
    int32_t GetReceivedCount() override { return static_cast<int32_t>(received_); }
    int32_t GetContentLength() override { return static_cast<int32_t>(s_.body.size()); }
    ThtmlFileType GetDocKind() override {
        // Searches the header lines for an image content type, ignoring letter case; without one
        // the document counts as HTML.
        for (const std::string& l : s_.headerLines)
            if (LowerCase(l).rfind("content-type:", 0) == 0 &&
                LowerCase(l).find("image/") != std::string::npos)
                return ImgType;
        return HTMLtype;
    }

  private:
    void Run(const std::string& method, const std::string& URL) {
        s_.method = method;
        s_.url = URL;
        // Copied before any header is played, so it holds what the window sent and not a cookie
        // from this response.
        s_.cookie = Cookie;
        EnsureOutputStream();
        state_ = 3;
        // Puts the state back to 0 on every way out of Run, the throws included.
        struct Idle {
            uint8_t& state;
            ~Idle() { state = 0; }
        } idle{state_};
        if (OnHeaderBegin) OnHeaderBegin(this);
        for (const std::string& l : s_.headerLines) {
            // The front line is left out because its header was already announced before the loop.
            if (l.rfind("HTTP/", 0) == 0 && l != s_.headerLines.front() && OnHeaderBegin)
                OnHeaderBegin(this);
            line_ = l;
            if (OnHeaderData) OnHeaderData(this);
            Application->ProcessMessages();
            if (s_.aborted) throw Exception("Connection aborted on request");
        }
        if (s_.during) s_.during();
        // Checked again because during may have pressed Stop, closed the window or run a whole
        // nested request.
        if (s_.aborted) throw Exception("Connection aborted on request");
        OutputStream()->WriteBuffer(s_.body.data(), static_cast<int64_t>(s_.body.size()));
        received_ = s_.body.size();
        if (OnDocData) OnDocData(this, s_.body.data(), static_cast<int>(s_.body.size()));
        // Read between the data callback and the end of the fetch, since the window replaces this
        // caption when the request is done.
        s_.statusWhileReceiving = status_->Caption();
        if (s_.fail) throw Exception(s_.failMessage);
    }

    Script& s_;
    TTextPanel* status_;
    std::string line_;
    uint8_t state_ = 0;
    size_t received_ = 0;
};

class DocumentRequests : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm"});
        Start({folder});
        form->ConnectionFactory =
            [this](const std::string& url) -> std::unique_ptr<TURLConnection> {
            // Other schemes get the real factory, which lets the tests cover local files and
            // unsupported protocols as well.
            if (url.rfind("http:", 0) != 0) return TURLConnection::GetConnection(url);
            // Refers to next itself, not to a copy: what a test changes there before or during the
            // fetch is what gets played.
            return std::make_unique<ScriptedConnection>(next, form->Status1);
        };
    }

    // One request as the browser makes it; Sender the browser for a whole
    // page, else a frame.
    std::string Request(const std::string& url, bool whole = true, bool isGet = true,
                        const std::string& query = "") {
        std::string newURL;
        docType = HTMLtype;
        TMemoryStream* stream = nullptr;
        // The handler tells a whole page from a frame by its sender. Any object other than the
        // browser serves as the frame, here a plain string list.
        form->HandleGetPostRequest(whole ? static_cast<TObject*>(form->Corvessa) : &frame, isGet,
                                   url, query, false, newURL, docType, stream);
        redirectedTo = newURL;
        // The stream is the window's own, so its bytes are copied out and nothing is freed here.
        EXPECT_EQ(stream, form->DocStream.get());
        return std::string(stream->Memory(), static_cast<size_t>(stream->Size()));
    }

    Script next;
    TStringList frame;
    ThtmlFileType docType = HTMLtype;
    std::string redirectedTo;
};

TEST_F(DocumentRequests, AGetCarriesItsQueryAndAPostItsBody) {
    next.body = "<p>ok";
    EXPECT_EQ(Request("http://h/a.htm", true, true, "a=1&b=2"), "<p>ok");
    EXPECT_EQ(next.url, "http://h/a.htm?a=1&b=2");
    // Without a query the URL must go out bare, with no "?" left at its end.
    Request("http://h/a.htm");
    EXPECT_EQ(next.url, "http://h/a.htm");
    Request("http://h/form.cgi", true, false, "a=1&b=2");
    EXPECT_EQ(next.method, "POST");
    EXPECT_EQ(next.url, "http://h/form.cgi");
    EXPECT_EQ(next.postBody, "a=1&b=2");
    EXPECT_EQ(next.postType, "application/x-www-form-urlencoded");
}

TEST_F(DocumentRequests, RedirectionsSetTheNewURLAndTheBase) {
    next.headerLines = {"HTTP/1.0 302 Found", "Location: http://other/x/y.htm"};
    Request("http://h/a.htm");
    EXPECT_EQ(redirectedTo, "http://other/x/y.htm");
    // The base is the new address up to and including its last slash.
    EXPECT_EQ(form->DocBaseURL, "http://other/x/");
    next.headerLines = {"HTTP/1.0 302 Found", "location:   /x/y.htm  "};
    Request("http://h/");
    EXPECT_EQ(redirectedTo, "http://h/x/y.htm");
    EXPECT_EQ(form->DocBaseURL, "http://h/x/");
}

TEST_F(DocumentRequests, OnlyHeaderNamesCount) {
    next.headerLines = {"HTTP/1.0 200 OK", "Content-Location: http://elsewhere/b.htm",
                        "X-Note: see location: http://evil/", "X-Note: set-cookie: a=b",
                        "X-Note: content-type: application/zip"};
    next.body = "body";
    EXPECT_EQ(Request("http://h/a.htm"), "body");
    EXPECT_EQ(redirectedTo, "");
    EXPECT_EQ(form->DocBaseURL, "http://h/");
    EXPECT_EQ(form->CookieList->Count(), 0);
}

struct ContentTypeCase {
    const char* type;
    bool refused;
};

TEST_F(DocumentRequests, ContentTypesOtherThanTextAndImagesAbortThePage) {
    const ContentTypeCase cases[] = {
        {"text/html", false},
        {"image/gif", false},
        {"application/zip", true},
        {"Text/HTML", true},  // the test is case-sensitive
    };
    for (const ContentTypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Clears the aborted flag of a refused case, which would otherwise make the next fetch
        // throw at its first header line.
        next = Script();
        next.headerLines = {"HTTP/1.0 200 OK", std::string("Content-Type: ") + c.type};
        next.body = "data";
        if (!c.refused) {
            EXPECT_EQ(Request("http://h/a"), "data");
            continue;
        }
        try {
            Request("http://h/a");
            // Reached only if the request returned, which for a refused type is the failure.
            ADD_FAILURE() << "no exception";
        } catch (const EContentTypeError& e) {
            EXPECT_EQ(e.Message, std::string("Can't handle Content Type: ") + c.type);
        }
        EXPECT_TRUE(next.aborted);
        // The connection has to be released although the request ended in an exception.
        EXPECT_EQ(form->DocConnection, nullptr);
    }
}

TEST_F(DocumentRequests, AnUnknownSchemeIsAMessageOrTheFramesText) {
    try {
        Request("FTP://x/a.htm");
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        // The message names the scheme in lower case, whatever the URL used.
        EXPECT_EQ(e.Message, "Unsupported protocol: ftp");
    }
    // For a frame the same failure comes back as the document's text. That text is 28 characters
    // long, which is the count the status bar shows next.
    EXPECT_EQ(Request("gopher://x/<b>", false), "Unsupported protocol: gopher");
    EXPECT_EQ(form->Status1->Caption(), "Received 28 bytes");
}

// A page from the web loads no local document: not as a frame, not by a
// request of its own; what the user asks for still loads.
TEST_F(DocumentRequests, AWebPageOpensNoLocalDocument) {
    std::vector<std::string> made;
    auto factory = form->ConnectionFactory;
    form->ConnectionFactory = [&](const std::string& url) {
        made.push_back(url);
        return factory(url);
    };
    const std::string local = "file://" + folder + "/aal.htm";
    next.headerLines = {"HTTP/1.0 200 OK", "Content-Type: text/html"};
    next.body = "<frameset cols=\"50%,50%\"><frame src=\"" + local + "\"><frame src=\"zip:///" +
                folder + "/l.zip/a.htm\"></frameset>";
    form->OpenEntryURL("http://h/set.htm");
    Application->ProcessMessages();
    EXPECT_EQ(made, std::vector<std::string>{"http://h/set.htm"});
    ASSERT_EQ(form->Corvessa->CurrentSet->PageFrames.size(), 2u);
    for (TcvFrame* f : form->Corvessa->CurrentSet->PageFrames) {
        ASSERT_NE(f->ContentViewer, nullptr);
        EXPECT_TRUE(f->ContentViewer->Find("A page from the web cannot open", true))
            << f->SourceURL;
    }
    // A request in the page's name (a link, a form, a refresh) is refused.
    try {
        Request(local);
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        EXPECT_EQ(e.Message, "A page from the web cannot open " + local);
    }
    // The user's own request loads.
    made.clear();
    form->OpenEntryURL(local);
    EXPECT_EQ(made, std::vector<std::string>{local});
    EXPECT_EQ(form->Corvessa->GetCurrentFile(), local);
    EXPECT_TRUE(messages.empty()) << messages[0];
}

TEST_F(DocumentRequests, AFailingFrameShowsTheServersPageOrTheStatus) {
    next.fail = true;
    next.status = 404;
    next.reason = "Not <Found>";
    // With an empty body the page is made from the reason phrase and the status code, and the
    // phrase is escaped so that its angle brackets show as text.
    EXPECT_EQ(Request("http://h/missing.htm", false), "Not &lt;Found&gt;<p>Statuscode: 404");
    EXPECT_EQ(docType, HTMLtype);
    // The failure and the 404 still stand from above; only the body is new, and it now wins over
    // the made-up page.
    next.body = "<h1>Gone</h1>";
    EXPECT_EQ(Request("http://h/missing.htm", false), "<h1>Gone</h1>");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentRequests, AFailingLocalFrameShowsTheMessageEscaped) {
    const std::string text = Request("file://" + folder + "/<none>.htm", false);
    // The file name shows up in the error text, so it must be escaped like any other text put into
    // a page.
    EXPECT_NE(text.find("&lt;none&gt;"), std::string::npos) << text;
    EXPECT_EQ(text.find("<none>"), std::string::npos);
}

TEST_F(DocumentRequests, FailuresArePickedInOrder) {
    // A refused content type comes before Stop.
    next.headerLines = {"HTTP/1.0 200 OK", "Content-Type: application/zip"};
    // Sets up two grounds for failing in one request; the exception type tells which one the
    // window picked.
    next.during = [this] { form->CancelButtonClick(nullptr); };
    EXPECT_THROW(Request("http://h/a", false), EContentTypeError);
    // Stop comes before the failure of the page or frame.
    next = Script();
    next.during = [this] { form->CancelButtonClick(nullptr); };
    try {
        // A frame's failure normally becomes its text, but Stop must still come out as an
        // exception.
        Request("http://h/a", false);
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        EXPECT_EQ(e.Message, "Abort on user request");
    }
    // A whole page's failure is the user's message.
    next = Script();
    next.fail = true;
    next.failMessage = "can't resolve hostname to IP address";
    try {
        // The connection throws a plain Exception; for a whole page the window turns it into an
        // ESpecialException with the same message.
        Request("http://nowhere/a");
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        EXPECT_EQ(e.Message, "can't resolve hostname to IP address");
    }
    EXPECT_EQ(form->DocConnection, nullptr);
}

TEST_F(DocumentRequests, TheStatusBarCountsTheBytes) {
    next.body = std::string(1234, 'x');
    Request("http://h/big.htm");
    EXPECT_EQ(next.statusWhileReceiving, "Text: 1234 bytes");
    EXPECT_EQ(form->Status1->Caption(), "Received 1234 bytes");
    EXPECT_EQ(form->Gauge->Progress(), 100);
}

TEST_F(DocumentRequests, ACookieBelongsToTheHostThatSentIt) {
    next.headerLines = {"HTTP/1.0 302 Found", "Location: http://www.other.org/start.htm",
                        "Set-Cookie: login=1; path=/", "HTTP/1.0 200 OK",
                        "Set-Cookie: seen=2; path=/"};
    Request("http://www.example.com/login.htm");
    ASSERT_EQ(form->CookieList->Count(), 2);
    EXPECT_EQ(form->CookieList->CookiesForURL("http://www.example.com/"), "login=1;");
    EXPECT_EQ(form->CookieList->CookiesForURL("http://www.other.org/"), "seen=2;");
    // And goes back with the next request there.
    Request("http://www.example.com/again.htm");
    EXPECT_EQ(next.cookie, "login=1;");
}

TEST_F(DocumentRequests, ANestedRequestLeavesTheOuterItsConnection) {
    Script outer;
    outer.body = "outer";
    bool outerAliveAfterNested = false;
    // Runs while the outer fetch is still inside its Run, which makes the inner request truly
    // nested.
    outer.during = [&] {
        next.body = "inner";
        EXPECT_EQ(Request("http://h/inner.htm", false), "inner");
        // Had the inner request replaced and freed the outer connection, its destructor would have
        // set this flag by now.
        outerAliveAfterNested = !outer.destroyed;
    };
    // Picks the Script by URL, since the fixture's factory would give both requests the same one.
    form->ConnectionFactory = [&](const std::string& url) -> std::unique_ptr<TURLConnection> {
        Script& s = url.find("outer") != std::string::npos ? outer : next;
        return std::make_unique<ScriptedConnection>(s, form->Status1);
    };
    // The outer request must still return its own body although the inner one used the window's
    // document stream in between.
    EXPECT_EQ(Request("http://h/outer.htm", false), "outer");
    EXPECT_TRUE(outerAliveAfterNested);
}

TEST_F(DocumentRequests, ClosingDuringAFetchWaitsUntilItHasUnwound) {
    bool showingInside = false;
    next.during = [&] {
        // Close may not hide the window under a running fetch. It aborts the fetch, and the window
        // goes only when the message loop runs again below.
        form->Close();
        showingInside = form->Showing();
    };
    next.body = "page";
    EXPECT_THROW(Request("http://h/a.htm"), Exception);  // the close aborts the fetch
    EXPECT_TRUE(showingInside);
    EXPECT_TRUE(form->Showing());
    Application->ProcessMessages();
    EXPECT_FALSE(form->Showing());
    EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

TEST_F(DocumentRequests, AReloadIsFetchedLikeAnyOtherRequest) {
    next.body = "<p>again";
    std::string newURL;
    ThtmlFileType type = HTMLtype;
    TMemoryStream* stream = nullptr;
    form->Reloading = true;
    // Called directly because Request passes false for the reload argument. The arguments describe
    // a form post, whose body must be sent again.
    form->HandleGetPostRequest(form->Corvessa, false, "http://h/form.cgi", "q=1", true, newURL,
                               type, stream);
    EXPECT_EQ(std::string(stream->Memory(), static_cast<size_t>(stream->Size())), "<p>again");
    EXPECT_EQ(next.postBody, "q=1");
}

TEST_F(DocumentRequests, TheUsersMessagesAreShownPlainOtherFailuresAsErrors) {
    std::vector<TMsgDlgType> types;
    // Replaces the fixture's hook so that the kind of each box is recorded next to its text.
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        messages.push_back(r.Text);
        types.push_back(r.Type);
        return mrOk;
    });
    // Set by hand, as a stopped fetch would leave it, to see that reporting the failure clears it.
    form->AbortRequested = true;
    ESpecialException special("Abort on user request");
    form->ApplicationException(form.get(), special);
    EXPECT_FALSE(form->AbortRequested);
    EContentTypeError refused("Can't handle Content Type: application/zip");
    form->ApplicationException(form.get(), refused);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Abort on user request");
    EXPECT_NE(types[0], mtError);
    // Compared as a prefix, so the error box may add text after the message.
    EXPECT_EQ(messages[1].rfind("Can't handle Content Type: application/zip", 0), 0u);
    EXPECT_EQ(types[1], mtError);
}

TEST_F(DocumentRequests, StopDuringAPageFetchTellsTheUserAndEndsBusy) {
    next.during = [this] { form->CancelButtonClick(form->CancelButton); };
    form->URLComboBox->SetText("http://h/slow.htm");
    test_input::ActivateWindow(form.get());
    // Through the window's own road, so that the message reaches the user.
    PostMessage(form->Handle(), WM_GETURL, 0, 0);
    Application->ProcessMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Abort on user request");
    // The busy display has to be undone after a stopped fetch too: the caption, the Stop button
    // and the gauge.
    EXPECT_EQ(form->Status2->Caption(), "DONE");
    EXPECT_FALSE(form->CancelButton->Enabled());
    EXPECT_FALSE(form->Gauge->Visible());
}

}  // namespace
