#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frames/corvessa.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/windowing/application.h"

// A host for the browser: it records every request and answers from canned
// documents by URL. A URL it does not know gets no stream.
class FrameHost {
  public:
    struct Request {
        TObject* sender;
        bool isGet;
        std::string url, query;
        bool reload;
    };

    void Serve(const std::string& url, const std::string& text, ThtmlFileType kind = HTMLtype) {
        auto stream = std::make_unique<TMemoryStream>();
        if (!text.empty()) stream->Write(text.data(), static_cast<int64_t>(text.size()));
        stream->SetPosition(0);
        docs_[url] = Doc{std::move(stream), kind};
    }
    // The host answers url with newURL and the document of newURL.
    void Redirect(const std::string& url, const std::string& newURL) { redirects_[url] = newURL; }

    void Attach(TCorvessa& browser) {
        browser.OnGetPostRequest =
            [this](TObject* sender, bool isGet, const std::string& url, const std::string& query,
                   bool reload, std::string& newURL, ThtmlFileType& kind, TMemoryStream*& stream) {
                requests.push_back({sender, isGet, url, query, reload});
                if (OnRequest) OnRequest(url);
                std::string u = url;
                auto r = redirects_.find(url);
                if (r != redirects_.end()) newURL = u = r->second;
                auto d = docs_.find(u);
                if (d == docs_.end()) {
                    stream = nullptr;
                    return;
                }
                kind = d->second.kind;
                stream = d->second.stream.get();
            };
    }

    std::vector<std::string> Urls() const {
        std::vector<std::string> out;
        for (const Request& r : requests) out.push_back(r.url);
        return out;
    }

    std::vector<Request> requests;
    // Runs inside each request, before it is answered (a host that pumps
    // messages, a refresh that fires while the request waits).
    std::function<void(const std::string& url)> OnRequest;

  private:
    struct Doc {
        std::unique_ptr<TMemoryStream> stream;
        ThtmlFileType kind = HTMLtype;
    };
    std::map<std::string, Doc> docs_;
    std::map<std::string, std::string> redirects_;
};

// A browser of a given size in a window that is never shown, with a host.
class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        window = std::make_unique<TPanel>(nullptr);
        window->SetBevelOuter(bvNone);
        window->SetBounds(0, 0, 400, 300);
        browser = new TCorvessa(window.get());
        browser->SetParent(window.get());
        browser->SetBounds(0, 0, 400, 300);
        host.Attach(*browser);
    }
    void TearDown() override { window.reset(); }

    // What the window shows, painted into a bitmap.
    std::unique_ptr<TBitmap> Paint() {
        auto bitmap = std::make_unique<TBitmap>(window->Width(), window->Height());
        window->PaintTo(bitmap->DC(), 0, 0);
        return bitmap;
    }

    // The page's frames in document order.
    std::vector<TcvFrame*> Frames() { return browser->CurrentSet->PageFrames; }

    static std::string Page(const std::string& title, const std::string& body) {
        return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY>" + body + "</BODY></HTML>";
    }
    static std::string Coloured(const std::string& colour) {
        return "<HTML><BODY BGCOLOR=\"" + colour + "\"><P>x</BODY></HTML>";
    }

    FrameHost host;
    std::unique_ptr<TPanel> window;
    TCorvessa* browser = nullptr;  // owned by the window
};
