/*
 * Sends document requests through the form's request handler to a scripted server and compares
 * both ends: the bytes the server got, and the page, URL or exception that came back. The Request
 * helper returns the body of an answer as a string. A failing status is reported in two ways,
 * depending on the sender: a frame gets a short page that names the status, a whole page gets an
 * exception.
 */
#include <gtest/gtest.h>

#include "app/app_exceptions.h"
#include "app_test_util.h"
#include "fetch/scripted_server.h"

namespace {

// Document requests through the real HTTP connection against a scripted
// server on loopback.
class HttpRequests : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm"});
        Start({folder});
    }
    // The sender decides how a failure is reported: Corvessa stands for a whole page, the string
    // list for a frame. If the handler throws, the exception leaves here before stream is used.
    std::string Request(const std::string& url, bool whole, bool isGet = true,
                        const std::string& query = "") {
        std::string newURL;
        ThtmlFileType docType = HTMLtype;
        TMemoryStream* stream = nullptr;
        form->HandleGetPostRequest(whole ? static_cast<TObject*>(form->Corvessa) : &frame, isGet,
                                   url, query, false, newURL, docType, stream);
        return std::string(stream->Memory(), static_cast<size_t>(stream->Size()));
    }
    TStringList frame;
};

TEST_F(HttpRequests, GetsAndPostsCarryTheQuery) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>got"),
                           Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>posted")});
    ASSERT_TRUE(server.Ok());
    const std::string base = "http://127.0.0.1:" + server.PortText();
    EXPECT_EQ(Request(base + "/find.cgi", true, true, "a=1&b=2"), "<p>got");
    EXPECT_EQ(Request(base + "/send.cgi", true, false, "a=1&b=2"), "<p>posted");
    EXPECT_EQ(server.Request(0).rfind("GET /find.cgi?a=1&b=2 HTTP/1.0\r\n", 0), 0u)
        << server.Request(0);
    const std::string post = server.Request(1);
    EXPECT_EQ(post.rfind("POST /send.cgi HTTP/1.0\r\n", 0), 0u) << post;
    EXPECT_NE(post.find("application/x-www-form-urlencoded"), std::string::npos);
    // The query is seven characters long and must be the very end of the request, since the body
    // follows the head.
    EXPECT_EQ(post.substr(post.size() - 7), "a=1&b=2");
    // Counts the answer to the POST, 3 + 6 = 9 bytes, and not the 6 bytes of the answer before it.
    EXPECT_EQ(form->Status1->Caption(), "Received 9 bytes");
}

TEST_F(HttpRequests, ARefusedContentTypeAbortsTheRunningFetch) {
    ScriptedReply zip;
    zip.Chunks = {"HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\nPK"};
    zip.HoldOpen = true;  // the body never ends: only the abort can end the fetch
    ScriptedServer server({zip});
    ASSERT_TRUE(server.Ok());
    try {
        Request("http://127.0.0.1:" + server.PortText() + "/a.zip", true);
        ADD_FAILURE() << "no exception";
    } catch (const EContentTypeError& e) {
        EXPECT_EQ(e.Message, "Can't handle Content Type: application/zip");
    }
    // The refusal must not leave the aborted connection behind in the form.
    EXPECT_EQ(form->DocConnection, nullptr);
}

// (The client stops reading at an error status, so its body never comes
// here; the page of a body is tested with a scripted connection.)
TEST_F(HttpRequests, AFrameShowsTheStatusOfAFailure) {
    ScriptedServer server({Reply("HTTP/1.0 404 Not Found\r\n\r\n")});
    ASSERT_TRUE(server.Ok());
    const std::string url = "http://127.0.0.1:" + server.PortText() + "/missing.htm";
    // The text is built from the reason phrase and the code of the status line; the reply has no
    // body of its own.
    EXPECT_EQ(Request(url, false), "Not Found<p>Statuscode: 404");
    EXPECT_TRUE(messages.empty());
}

TEST_F(HttpRequests, AWholePageThatFailsIsTheUsersMessage) {
    ScriptedServer server({Reply("HTTP/1.0 500 Broken <b>here</b>\r\n\r\n")});
    ASSERT_TRUE(server.Ok());
    try {
        Request("http://127.0.0.1:" + server.PortText() + "/x.htm", true);
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        EXPECT_NE(e.Message.find("Broken"), std::string::npos) << e.Message;
    }
}

TEST_F(HttpRequests, ARedirectionGivesTheNewURL) {
    ScriptedServer server({Reply("HTTP/1.0 302 Found\r\nLocation: /x/y.htm\r\n\r\n"),
                           Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>y")});
    ASSERT_TRUE(server.Ok());
    const std::string base = "http://127.0.0.1:" + server.PortText();
    std::string newURL;
    ThtmlFileType docType = HTMLtype;
    TMemoryStream* stream = nullptr;
    // Called directly because Request drops newURL. The location names no host, so it is joined to
    // the host and port of the first request. DocBaseURL keeps the new URL up to its last slash.
    form->HandleGetPostRequest(form->Corvessa, true, base + "/", "", false, newURL, docType,
                               stream);
    EXPECT_EQ(newURL, base + "/x/y.htm");
    EXPECT_EQ(form->DocBaseURL, base + "/x/");
    EXPECT_EQ(std::string(stream->Memory(), static_cast<size_t>(stream->Size())), "<p>y");
}

}  // namespace

namespace {

TEST_F(HttpRequests, ACloseWhileAPageIsFetchedWaitsForTheFetchToUnwind) {
    ScriptedReply slow;
    slow.Chunks = {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>part"};
    slow.HoldOpen = true;  // the page never ends by itself
    ScriptedServer server({slow});
    ASSERT_TRUE(server.Ok());
    // Arrives while the fetch waits in the client's message loop.
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    // The queued close is met inside the fetch, which then ends with an exception. The window must
    // still be there while that exception passes through the form's handler, so the close takes
    // effect only in the ProcessMessages below.
    EXPECT_THROW(Request("http://127.0.0.1:" + server.PortText() + "/slow.htm", true), Exception);
    EXPECT_TRUE(form->Showing());
    Application->ProcessMessages();
    EXPECT_FALSE(form->Showing());
}

}  // namespace
