#include "platform/windowing/timer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"

struct TTimer::Impl {
    // Parentless, and let go with deleteLater when the timer is freed inside its own tick.
    QTimer* timer = new QTimer();
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    TApplication::Initialize();
    impl_ = std::make_unique<Impl>();
    QObject::connect(impl_->timer, &QTimer::timeout, impl_->timer, [this] {
        // Counts as a toolkit event: a timer freed in OnTimer must not delete
        // the QTimer that is still emitting.
        ++platform_detail::WidgetEventDepth();
        platform_detail::EnterComponent(this, [this] { Timer(); });
        --platform_detail::WidgetEventDepth();
    });
    UpdateTimer();
}

TTimer::~TTimer() {
    Destroying();
    impl_->timer->stop();
    impl_->timer->disconnect();
    if (platform_detail::WidgetEventDepth() > 0)
        impl_->timer->deleteLater();
    else
        delete impl_->timer;
}

void TTimer::SetEnabled(bool value) {
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
    interval_ = value;
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

void TTimer::UpdateTimer() {
    impl_->timer->stop();
    if (enabled_ && interval_ > 0 && !InState(csDestroying))
        impl_->timer->start(static_cast<int>(std::min<unsigned>(interval_, 0x7FFFFFFF)));
}

namespace {
std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}
}  // namespace

uint32_t GetTickCount() {
    if (TickSource()) return TickSource()();
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t timeGetTime() {
    return GetTickCount();
}

void SetTickCountSource(std::function<uint32_t()> source) {
    TickSource() = std::move(source);
}
