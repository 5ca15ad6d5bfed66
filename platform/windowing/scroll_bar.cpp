#include "platform/windowing/scroll_bar.h"

#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "platform/runtime/component_p.h"
#include "platform/windowing/controls_p.h"

using namespace platform_detail;

namespace {
QScrollBar* Bar(const TScrollBar* bar) {
    return static_cast<QScrollBar*>(bar->Window()->widget);
}
}  // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, ScrollBarWindow) {
    auto* bar = static_cast<ScrollBarWidget*>(Window()->widget);
    bar->setTracking(true);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        if (applying_) return;
        TScrollCode code;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = scLineUp;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = scLineDown;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = scPageUp;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = scPageDown;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = scTop;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = scBottom;
                break;
            case QAbstractSlider::SliderMove:
                code = scTrack;
                break;
            default:
                return;
        }
        const int track = bar->sliderPosition();
        EnterComponent(this, [&] {
            UserScroll(code, track);
            // Qt moved its slider by its own rule; it shows the position we took.
            if (InState(csDestroying)) return;
            applying_ = true;
            bar->setSliderPosition(position_);
            applying_ = false;
        });
    });
    bar->onRelease = [this, bar](bool thumbWasDown) {
        const int track = bar->sliderPosition();
        EnterComponent(this, [&] {
            if (thumbWasDown) UserScroll(scPosition, track);
            if (!InState(csDestroying)) UserScroll(scEndScroll, 0);
        });
    };
    bar->onKeyDone = [this] { EnterComponent(this, [&] { UserScroll(scEndScroll, 0); }); };
    SetTabStop(true);
    SetBounds(0, 0, 121, ScrollBarThickness);
    Apply();
}

TScrollBar::~TScrollBar() {
    // The widget may outlive the bar for the rest of its event.
    Bar(this)->disconnect();
}

void TScrollBar::SetKind(TScrollBarKind value) {
    if (value == kind_) return;
    kind_ = value;
    Bar(this)->setOrientation(value == sbVertical ? Qt::Vertical : Qt::Horizontal);
    SetBounds(Left(), Top(), Height(), Width());
}

int TScrollBar::MaxPosition() const {
    const int64_t m = static_cast<int64_t>(max_) - std::max(pageSize_, 1) + 1;
    return static_cast<int>(std::max<int64_t>(m, min_));
}

void TScrollBar::SetPageSize(int value) {
    pageSize_ = std::max(value, 0);
    SetParams(position_, min_, max_);
    Apply();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    AMax = std::max(AMax, AMin);
    const bool rangeChanged = AMin != min_ || AMax != max_;
    min_ = AMin;
    max_ = AMax;
    const int p = std::clamp(APosition, min_, MaxPosition());
    const bool moved = p != position_;
    position_ = p;
    if (rangeChanged || moved) Apply();
}

void TScrollBar::Apply() {
    QScrollBar* bar = Bar(this);
    applying_ = true;
    bar->setRange(min_, MaxPosition());
    // Qt sizes the thumb by its page step, as the window system does by the page.
    bar->setPageStep(pageSize_);
    bar->setSingleStep(std::max(smallChange_, 1));
    bar->setValue(position_);
    applying_ = false;
}

void TScrollBar::UserScroll(TScrollCode code, int trackPos) {
    {
        // The class library's rule: the position the code leads to, inside the range.
        int64_t pos = position_;
        switch (code) {
            case scLineUp:
                pos -= smallChange_;
                break;
            case scLineDown:
                pos += smallChange_;
                break;
            case scPageUp:
                pos -= largeChange_;
                break;
            case scPageDown:
                pos += largeChange_;
                break;
            case scPosition:
            case scTrack:
                pos = trackPos;
                break;
            case scTop:
                pos = min_;
                break;
            case scBottom:
                pos = max_;
                break;
            case scEndScroll:
                break;
        }
        int scrollPos = static_cast<int>(std::clamp<int64_t>(pos, min_, MaxPosition()));
        Scroll(code, scrollPos);
        if (!InState(csDestroying)) SetPosition(scrollPos);
    }
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}
