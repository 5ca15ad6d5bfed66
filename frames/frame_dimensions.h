#pragma once

#include <string>
#include <vector>

// The size specifications of a FRAMESET's ROWS or COLS and the nominal sizes
// made from them.
//
// A specification is 1..5000 for pixels, -1..-99 for a relative weight
// (weight = -value) and -101..-1000 for a percentage (p = -value - 100).
constexpr int MaxFrameSpecs = 20;

// At most MaxFrameSpecs entries, at least one. Never fails: a digit run of
// any length only yields a large number, clamped to the entry's range.
std::vector<int> ParseDimensions(const std::string& text);

// Nominal sizes for a span of avail pixels: pixels first, percentages from
// what is left (scaled down together when they ask for more), weights share
// the rest in whole units; when the pixels alone exceed the span they shrink
// proportionally and the others get nothing. A negative span counts as 0.
std::vector<int> ComputeNominalSizes(const std::vector<int>& specs, int avail);

// The lengths that fill span in the proportions of the nominal sizes. With a
// zero total (nothing computed yet, or every size 0) the span is shared evenly.
std::vector<int> SpreadOverSpan(const std::vector<int>& nominal, int span);
