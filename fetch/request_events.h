#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/component.h"

// The event types and request kinds of HTTP requests, shared by the HTTP
// client and every connection (the local connections report their end with
// the same request-done event).

enum THttpRequest : uint8_t { rqNone = 0, rqGet = 1, rqPost = 2, rqHead = 3 };

// One request header line was queued.
using TOnCommand = std::function<void(TObject* Sender, const std::string& S)>;
// One block of data arrived (or was sent).
using TDocDataEvent = std::function<void(TObject* Sender, const void* Buffer, int Len)>;
// The request ended; Error 0 means success.
using THttpRequestDone = std::function<void(TObject* Sender, THttpRequest RqType, uint16_t Error)>;
