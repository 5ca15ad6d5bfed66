#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

// Lines of comma-separated fields, split into one string list per column
// (the two columns of index.idx: entry name and document file). There is no
// quoting, no escaping and no trimming: blanks around a "," belong to the
// fields; fields past the last column are dropped; a line with fewer fields
// gets empty texts in the remaining columns, so that item r of every column
// comes from line r.
class TBvstringcolums : public TComponent {
  public:
    static constexpr int MaxColumns = 100;

    // ColCount is kept within 1 to MaxColumns.
    TBvstringcolums(TComponent* AOwner, int ColCount);
    ~TBvstringcolums() override;

    int ColCount() const { return colCount_; }
    TStringList& Columns(int index) { return *columns_.at(static_cast<size_t>(index)); }
    const TStringList& Columns(int index) const { return *columns_.at(static_cast<size_t>(index)); }

    void SplitColumns(const TStringList& Lines);
    // Reads the whole stream as lines (CR LF, LF or CR end a line).
    void LoadColumnsFromStream(TStream& Stream);

  private:
    int colCount_;
    std::array<std::unique_ptr<TStringList>, MaxColumns> columns_;
};

// How the retrying open waits between attempts: until Milliseconds have
// passed since the attempt began at the tick count Start. Tests replace it.
using TRetryWait = std::function<void(uint32_t Start, uint32_t Milliseconds)>;
// Polls the tick count, as the window system's clock gives it; the window
// handles no messages meanwhile.
void PollingRetryWait(uint32_t Start, uint32_t Milliseconds);

// Runs Attempt up to four times, 3000 ms apart (a lexicon being copied or
// written by its editor may hold its files for a moment); true once an
// attempt did not raise, false when every attempt failed (the wait follows
// the last failure too). A file that is there but is none to read
// (EFileRefused: a FIFO, a device, too large) does not change by waiting: it
// raises at once.
bool TryWithRetry(const std::function<void()>& Attempt, const TRetryWait& Wait = PollingRetryWait);
