#include "string_columns.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/runtime/exceptions.h"
#include "platform/windowing/timer.h"

// A count of 0 becomes 1 and 250 becomes 100. Only the first colCount_ slots receive a list; the
// others stay null, so Columns must be called with an index below ColCount.
TBvstringcolums::TBvstringcolums(TComponent* AOwner, int ColCount)
    : TComponent(AOwner), colCount_(std::clamp(ColCount, 1, MaxColumns)) {
    for (int i = 0; i < colCount_; ++i)
        columns_[static_cast<size_t>(i)] = std::make_unique<TStringList>();
}

TBvstringcolums::~TBvstringcolums() = default;

void TBvstringcolums::SplitColumns(const TStringList& Lines) {
    for (int i = 0; i < colCount_; ++i) Columns(i).Clear();
    for (int line = 0; line < Lines.Count(); ++line) {
        std::string rest = Lines[line];
        int field = 0;
        bool last = false;
        // With two columns, "a,b,c" gives "a" and "b" and drops "c", while "a" gives "a" and an
        // empty text. An empty line still adds a row of empty texts.
        while (!last && field < colCount_) {
            const size_t comma = rest.find(',');
            std::string text;
            if (comma != std::string::npos) {
                text = rest.substr(0, comma);
                rest.erase(0, comma + 1);
            } else {
                text = rest;
                last = true;
            }
            Columns(field).Add(text);
            ++field;
        }
        // Short lines keep the columns row-aligned.
        for (; field < colCount_; ++field) Columns(field).Add("");
    }
}

void TBvstringcolums::LoadColumnsFromStream(TStream& Stream) {
    TStringList lines;
    lines.LoadFromStream(Stream);
    SplitColumns(lines);
}

// The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
// 32.
void PollingRetryWait(uint32_t Start, uint32_t Milliseconds) {
    // A short sleep between readings keeps the wait from burning a processor.
    while (static_cast<uint32_t>(timeGetTime() - Start) < Milliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool TryWithRetry(const std::function<void()>& Attempt, const TRetryWait& Wait) {
    constexpr int kAttempts = 4;
    constexpr uint32_t kInterval = 3000;
    for (int failures = 0; failures < kAttempts;) {
        const uint32_t start = timeGetTime();
        try {
            Attempt();
            return true;
        } catch (const EFileRefused&) {
            throw;
        } catch (const Exception&) {
            ++failures;
        }
        Wait(start, kInterval);
    }
    return false;
}
