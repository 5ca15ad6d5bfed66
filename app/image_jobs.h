#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fetch/url_connection.h"
#include "platform/runtime/component.h"
#include "platform/runtime/streams.h"
#include "platform/windowing/timer.h"
#include "viewer/quellon.h"

// One web image a viewer asked for. It belongs to exactly one place at a
// time: the window's pending list, a running job, or the finished list.
struct ImageRec {
    TQuellon* Viewer = nullptr;             // the viewer that asked; not owned
    std::string ID;                         // the image's name as the viewer asked for it
    std::string URL;                        // the URL fetched
    std::unique_ptr<TMemoryStream> Stream;  // the fetched bytes, once the download starts
};

// One running download of a web image over a connection of its own. The
// data lands in the record's stream, which the connection only borrows.
// A download that sends more than SizeCap bytes, or takes longer than
// TimeoutMs in all, ends as a failure: a hostile or stalled server cannot hold
// one of the few download places, nor fill the memory.
class TImageHTTP : public TComponent {
  public:
    TImageHTTP(TComponent* AOwner, std::unique_ptr<ImageRec> Rec, int64_t SizeCap,
               unsigned TimeoutMs);
    ~TImageHTTP() override;

    void Start();

    std::unique_ptr<ImageRec> Rec;
    std::string URL;
    std::unique_ptr<TURLConnection> Connection;

  private:
    std::unique_ptr<TTimer> deadline_;
};
