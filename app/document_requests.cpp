#include <algorithm>

#include "app/app_exceptions.h"
#include "app/link_handling.h"
#include "app/main_form.h"
#include "frames/frame_tree.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"

namespace {

// The value of a header line whose name is Name (given in lower case, with
// its ":"): false for any other line, so that a name that only appears in
// another line's value (or a Content-Location line for "location:") never counts.
bool HeaderValue(const std::string& line, const std::string& name, std::string& value) {
    if (line.size() < name.size()) return false;
    if (LowerCase(line.substr(0, name.size())) != name) return false;
    value = line.substr(name.size());
    return true;
}

// Texts from outside (a server's reason phrase, a URL in a message) are
// written into an error page as text, never as markup.
std::string EscapeHTML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Whether a web document is among those whose content asks for a frame's
// document: the documents the frame is declared in, up to the page.
bool DeclaredByWebDocument(TcvFrame* frame) {
    for (TComponent* c = frame->ParentSet; c != nullptr; c = c->Owner()) {
        if (auto* page = dynamic_cast<TcvFrameSet*>(c)) return !IsLocalOrigin(page->PageURL);
        if (auto* holder = dynamic_cast<TcvFrame*>(c); holder && !IsLocalOrigin(holder->SourceURL))
            return true;
    }
    return false;
}

void WriteText(TMemoryStream& stream, const std::string& text) {
    stream.Clear();
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.SetPosition(0);
}

}  // namespace

void TBrovaneHTTPFormAugust1999::HandleGetPostRequest(
    TObject* Sender, bool IsGet, const std::string& URL, const std::string& Query, bool /*Reload*/,
    std::string& NewURLOut, ThtmlFileType& DocType, TMemoryStream*& Stream) {
    // Start: status fields, error state and progress cleared.
    Status1->SetCaption("");
    Status2->SetCaption("");
    ContentTypeError.clear();
    AbortRequested = false;
    // The count of a page's pictures starts with the page: a frame's
    // document adds its pictures to those of the frames before it.
    if (Sender == Corvessa || !ImagesOutstanding()) {
        ImagesRequested = 0;
        ImagesDone = 0;
    }
    SetProgress(ImagesDone, ImagesRequested);
    Gauge->SetVisible(true);

    const std::string U = NormalizeURL(URL);
    DocBaseURL = GetURLBase(U);
    EnterBusyState();
    NewURL.clear();
    DocStream->Clear();

    // A request that comes while another one waits for its fetch (the fetch
    // runs the message loop) must leave the outer one its connection: that
    // is retired, not freed, until the outermost request has returned.
    ++requestDepth_;
    struct Unwind {
        TBrovaneHTTPFormAugust1999* form;
        ~Unwind() {
            if (--form->requestDepth_ == 0) {
                form->retiredConnections_.clear();
                if (form->closePending_) PostMessage(form->Handle(), WM_CLOSE, 0, 0);
            }
        }
    } unwind{this};

    // Requests marked Reload (a meta refresh, a form sent to the whole
    // window, a frame loaded again) are fetched like all others: the browser
    // shows what comes back, and an empty answer would blank the page.
    //
    // The previous connection goes; a new one for the URL's scheme.
    if (DocConnection) retiredConnections_.push_back(std::move(DocConnection));
    if (requestDepth_ == 1) retiredConnections_.clear();
    const bool refused = IsLocalDocumentURL(U) && AskedByWebPage(Sender);
    DocConnection = refused ? nullptr : ConnectionFactory(U);
    TURLConnection* connection = DocConnection.get();
    if (connection == nullptr) {
        const std::string text = refused ? "A page from the web cannot open " + U
                                         : "Unsupported protocol: " + ExtractProtocol(U);
        if (Sender == Corvessa) throw ESpecialException(text);
        WriteText(*DocStream, EscapeHTML(text));
    } else {
        connection->Cookie = CookieList->CookiesForURL(U);
        responseURL_ = U;
        pendingLocation_.clear();
        connection->OnHeaderBegin = [this](TObject*) {
            // The response of a redirection's target begins.
            if (!pendingLocation_.empty()) responseURL_ = pendingLocation_;
            pendingLocation_.clear();
        };
        connection->OnHeaderData = [this, connection](TObject*) { HTTPHeaderData(connection); };
        connection->OnDocData = [this, connection](TObject*, const void* buffer, int len) {
            if (DocConnection.get() == connection) HTTPDocData1(connection, buffer, len);
        };
        connection->Proxy = ProxyHost;
        connection->ProxyPort = ProxyPort;
        FetchDocument(Sender, connection, IsGet, U, Query, DocType);
    }
    Status1->SetCaption("Received " + IntToStr(DocStream->Size()) + " bytes");
    DocStream->SetPosition(0);
    NewURLOut = NewURL;
    Stream = DocStream.get();
}

bool TBrovaneHTTPFormAugust1999::AskedByWebPage(TObject* Sender) {
    if (auto* frame = dynamic_cast<TcvFrame*>(Sender)) return DeclaredByWebDocument(frame);
    // What the user asks for (the URL box, an entry, a file, the history)
    // may be anything; a link, a form or a refresh asks in the page's name.
    if (userLoads_ > 0) return false;
    if (!IsLocalOrigin(Corvessa->GetCurrentFile())) return true;
    TQuellon* active = Corvessa->GetActiveViewer();
    return active != nullptr && !IsLocalOrigin(active->GetCurrentFile());
}

void TBrovaneHTTPFormAugust1999::FetchDocument(TObject* Sender, TURLConnection* connection,
                                               bool IsGet, const std::string& U,
                                               const std::string& Query, ThtmlFileType& DocType) {
    // Ends the connection's life after a failure, whichever way the failure leaves.
    auto drop = [this, connection] {
        if (DocConnection.get() == connection)
            DocConnection.reset();
        else
            for (auto& c : retiredConnections_)
                if (c.get() == connection) c.reset();
    };
    try {
        if (IsGet) {
            connection->Get(Query.empty() ? U : U + "?" + Query);
        } else {
            TMemoryStream post;
            post.WriteBuffer(Query.data(), static_cast<int64_t>(Query.size()));
            post.SetPosition(0);
            connection->PostData = &post;
            connection->ContentTypePost = "application/x-www-form-urlencoded";
            struct Detach {
                TURLConnection* c;
                ~Detach() { c->PostData = nullptr; }
            } detach{connection};
            connection->Post(U);
        }
        DocType = connection->GetDocKind();
        DocStream->Clear();
        if (TMemoryStream* out = connection->OutputStream()) DocStream->CopyFrom(*out, 0);
    } catch (const Exception& e) {
        // Which failure the user hears of: a refused content type, then Stop,
        // then a failure of the whole page; a frame shows an error page.
        if (!ContentTypeError.empty()) {
            const std::string message = ContentTypeError;
            drop();
            throw EContentTypeError(message);
        }
        if (AbortRequested) {
            drop();
            throw ESpecialException("Abort on user request");
        }
        if (Sender == Corvessa) {
            const std::string message = e.Message;
            drop();
            throw ESpecialException(message);
        }
        if (ExtractProtocol(U) == "http") {
            TMemoryStream* out = connection->OutputStream();
            if (out != nullptr && out->Size() > 0) {
                DocStream->Clear();
                DocStream->CopyFrom(*out, 0);
            } else {
                WriteText(*DocStream,
                          EscapeHTML(connection->GetReasonPhrase()) +
                              "<p>Statuscode: " + IntToStr(connection->GetStatusCode()));
            }
            DocType = HTMLtype;
        } else {
            WriteText(*DocStream, EscapeHTML(e.Message));
        }
        drop();
    }
}

void TBrovaneHTTPFormAugust1999::HTTPHeaderData(TURLConnection* Connection) {
    const std::string line = Connection->GetLastHeaderLine();
    std::string value;
    // The status line of the next response of a redirection chain.
    if (line.size() >= 5 && UpperCase(line.substr(0, 5)) == "HTTP/" && !pendingLocation_.empty()) {
        responseURL_ = pendingLocation_;
        pendingLocation_.clear();
    }
    if (HeaderValue(line, "location:", value)) {
        value = Trim(value);
        NewURL = value;
        if (value.find("//") != std::string::npos) {
            DocBaseURL = GetURLBase(value);
        } else {
            NewURL = CombineURL(DocBaseURL, value);
            DocBaseURL = GetURLBase(NewURL);
        }
        pendingLocation_ = NewURL;
    } else if (HeaderValue(line, "set-cookie:", value)) {
        // Stored against the host that sent it: a cookie of a redirecting
        // response belongs to that response's URL, not to the redirection's target.
        CookieList->AddSetCookie(GetURLBase(responseURL_), value);
    } else if (HeaderValue(line, "content-type:", value)) {
        value = Trim(value);
        if (value.find("text/") == std::string::npos && value.find("image") == std::string::npos) {
            ContentTypeError = "Can't handle Content Type: " + value;
            PostMessage(Handle(), WM_ABORTDOCUMENT, 0, 0);
        }
    }
}

void TBrovaneHTTPFormAugust1999::HTTPDocData1(TURLConnection* Connection, const void*, int) {
    Status1->SetCaption("Text: " + IntToStr(Connection->GetReceivedCount()) + " bytes");
    SetProgress(Connection->GetReceivedCount(), Connection->GetContentLength());
}

void TBrovaneHTTPFormAugust1999::WMAbortDocument() {
    if (DocConnection) DocConnection->Abort();
}

void TBrovaneHTTPFormAugust1999::SetProgress(int Done, int Total) {
    Gauge->SetProgress(Total == 0 ? 0 : static_cast<int>(static_cast<int64_t>(Done) * 100 / Total));
    Gauge->Repaint();
}
