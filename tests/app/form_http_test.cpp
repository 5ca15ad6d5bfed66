#include <gtest/gtest.h>

#include <memory>

#include "app_test_util.h"
#include "fetch/scripted_server.h"

namespace {

// A form on a lexicon page sent to a web server: from the viewer's submission
// through the frame browser and the window's request handler to the bytes the
// server gets.
class FormOverHttp : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm"});
        Start({folder});
    }
    // Opens a page holding a form with this action and method and submits
    // the fields as the viewer reports them.
    void Submit(const std::string& action, const std::string& method) {
        WriteFile("form.htm", "<html><body><form action=\"" + action + "\" method=\"" + method +
                                  "\"><input name=\"name\" value=\"Igel\">"
                                  "<input name=\"ort\"></form></body></html>");
        form->OpenEntryURL("file://" + folder + "/form.htm");
        Application->ProcessMessages();
        TQuellon* viewer = form->Corvessa->GetActiveViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->Document->OnFormSubmit);
        auto results = std::make_unique<TStringList>();
        results->Add("name=Igel");
        results->Add("ort=Wiese oder Feld");
        results->Add(
            "tier=M\xFC"
            "cke");
        viewer->Document->OnFormSubmit(viewer, action, "", "", method, std::move(results));
        Application->ProcessMessages();
    }
    static constexpr const char* query = "name=Igel&ort=Wiese+oder+Feld&tier=M%FCcke";
};

TEST_F(FormOverHttp, AGetCarriesTheFieldsInTheRequestLine) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>got")});
    ASSERT_TRUE(server.Ok());
    Submit("http://127.0.0.1:" + server.PortText() + "/submit", "GET");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string got = server.Request(0);
    EXPECT_EQ(got.rfind(std::string("GET /submit?") + query + " HTTP/1.0\r\n", 0), 0u) << got;
    EXPECT_EQ(got.find("Content-Length"), std::string::npos) << got;
    EXPECT_EQ(got.substr(got.size() - 4), "\r\n\r\n") << got;
    EXPECT_TRUE(messages.empty());
    // The window's handler fetched it; the page shown is the form's answer.
    const std::string url = "http://127.0.0.1:" + server.PortText() + "/submit";
    EXPECT_EQ(requests.back(), url);
    EXPECT_EQ(form->Corvessa->GetCurrentFile(), url + "?" + query);
}

TEST_F(FormOverHttp, APostCarriesTheFieldsAsItsBody) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>posted")});
    ASSERT_TRUE(server.Ok());
    Submit("http://127.0.0.1:" + server.PortText() + "/submit", "POST");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string got = server.Request(0);
    EXPECT_EQ(got.rfind("POST /submit HTTP/1.0\r\n", 0), 0u) << got;
    const size_t end = got.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << got;
    const std::string head = got.substr(0, end + 2);
    const std::string body = query;
    EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(got.substr(end + 4), body);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(requests.back(), "http://127.0.0.1:" + server.PortText() + "/submit");
}

}  // namespace
