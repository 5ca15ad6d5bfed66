#include "app/image_jobs.h"

#include "fetch/http_connection.h"

TImageHTTP::TImageHTTP(TComponent* AOwner, std::unique_ptr<ImageRec> Rec_, int64_t SizeCap,
                       unsigned TimeoutMs)
    : TComponent(AOwner), Rec(std::move(Rec_)) {
    Rec->Stream = std::make_unique<TMemoryStream>();
    URL = Rec->URL;
    Connection = TURLConnection::GetConnection(URL);
    if (!Connection) return;
    Connection->SetOutputStream(Rec->Stream.get());
    if (auto* http = dynamic_cast<THTTPConnection*>(Connection.get())) {
        http->Client->MaxResponseSize = SizeCap;
        // A server that stops sending is given up well before the whole deadline.
        http->Client->Timeout = TimeoutMs;
    }
    deadline_ = std::make_unique<TTimer>(nullptr);
    deadline_->SetEnabled(false);
    deadline_->SetInterval(TimeoutMs);
    // The abort ends the request as a failure, reported like any other end.
    deadline_->OnTimer = [this](TObject*) {
        deadline_->SetEnabled(false);
        if (Connection) Connection->Abort();
    };
}

TImageHTTP::~TImageHTTP() {
    deadline_.reset();
    // The connection goes first: it borrows the record's stream.
    Connection.reset();
    Rec.reset();
}

void TImageHTTP::Start() {
    if (deadline_) deadline_->SetEnabled(true);
    Connection->GetAsync(URL);
}
