#pragma once

// How the layer calls system code from Qt. Every entry (paint, input, timer,
// posted message, socket event) goes through EnterComponent: it marks the
// component busy for Free(), and it hands any exception to
// Application->HandleException instead of letting it unwind through Qt.

#include <utility>

#include "platform/runtime/component.h"

namespace platform_detail {

class EntryGuard {
  public:
    explicit EntryGuard(TComponent* target);
    ~EntryGuard();
    EntryGuard(const EntryGuard&) = delete;
    EntryGuard& operator=(const EntryGuard&) = delete;
    // False when the target is gone or going: the event is then dropped.
    bool Alive() const;

  private:
    size_t index_;
};

// The count of entries running right now (0: no system code on the stack).
int EntryDepth();
// A component died: guards pointing at it must not touch it any more.
void ForgetComponent(TComponent* component);
// Free(): whether the component is busy, and the list of those that wait.
bool FreeMustWait(TComponent* component);
void DeferFree(TComponent* component);
// Routes the exception being handled to the application. The runtime knows
// no application: the windowing layer sets the handler when it makes one
// (SetExceptionRouter); until then the exception is written to stderr.
void RouteCurrentException(TComponent* sender);
void SetExceptionRouter(void (*router)(TComponent* sender));

template <typename F>
void EnterComponent(TComponent* target, F&& body) {
    EntryGuard guard(target);
    if (!guard.Alive()) return;
    try {
        std::forward<F>(body)();
    } catch (...) {
        RouteCurrentException(target);
    }
}

}  // namespace platform_detail
