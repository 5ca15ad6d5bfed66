#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/runtime/component.h"

// The timer component: OnTimer every Interval milliseconds while Enabled, from
// the message loop. An interval of 0 stops it; changing Interval or Enabled
// starts the count again.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

    // Raises OnTimer, as each tick does.
    virtual void Timer();

    struct Impl;

  private:
    void UpdateTimer();
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

// Milliseconds since an arbitrary start, monotonic, wrapping at 2^32 as the
// window system's counter does. Both read one clock; SetTickCountSource
// replaces it (tests drive loops that wait for time), an empty function
// restores the real one.
uint32_t GetTickCount();
uint32_t timeGetTime();
void SetTickCountSource(std::function<uint32_t()> source);
