#include "frames/frame_dimensions.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime/sysutils.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// For example, "100,25%,2*" gives 100, -125 and -2.
std::vector<int> ParseDimensions(const std::string& text) {
    std::vector<int> specs;
    const size_t n = text.size();
    size_t i = 0;  // the character being looked at; n is the end mark
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
    for (;;) {
        // Start an entry: skip to its number, its "*" or its end.
        while (i < n && text[i] != '*' && text[i] != ',' && !IsDigit(text[i])) ++i;
        int entry;
        if (i < n && IsDigit(text[i])) {
            // Only the first 20 digits count; the value saturates far above
            // any entry's range, so no run of digits can overflow.
            int64_t value = 0;
            int digits = 0;
            while (i < n && IsDigit(text[i])) {
                if (digits < 20 && value < 1000000000) value = value * 10 + (text[i] - '0');
                ++digits;
                ++i;
            }
            // Zero is raised to 1, so "0" becomes one pixel and "0*" a weight of 1. No entry is
            // ever 0.
            const int64_t number = std::max<int64_t>(1, value);
            while (i < n && text[i] != '%' && text[i] != '*' && text[i] != ',') ++i;
            if (at(i) == '*') {
                entry = -static_cast<int>(std::min<int64_t>(number, 99));
                ++i;
            } else if (at(i) == '%') {
                entry = -static_cast<int>(std::min<int64_t>(number + 100, 1000));
                ++i;
            } else {
                entry = static_cast<int>(std::min<int64_t>(number, 5000));
            }
        } else {
            // An entry without a number counts as "*", so "50,,*" gives 50, -1, -1 and an empty
            // text gives a single -1.
            entry = -1;
            if (at(i) == '*') ++i;
        }
        specs.push_back(entry);
        // Skip what is left of the entry.
        while (i < n && text[i] != ',') ++i;
        if (i >= n || static_cast<int>(specs.size()) == MaxFrameSpecs) break;
        ++i;  // past the ","
    }
    return specs;
}

std::vector<int> ComputeNominalSizes(const std::vector<int>& specs, int avail) {
    avail = std::max(avail, 0);
    int64_t pixels = 0, percent = 0, weights = 0;
    for (int s : specs) {
        if (s > 0)
            pixels += s;
        else if (s <= -101)
            percent += -s - 100;
        else
            weights += -s;
    }
    std::vector<int> sizes(specs.size(), 0);
    int64_t rest = avail - pixels;
    if (rest <= 0) {
        // Pixels of 300 and 100 in a span of 200 shrink to 150 and 50.
        for (size_t k = 0; k < specs.size(); ++k)
            if (specs[k] > 0)
                sizes[k] = MulDiv(specs[k], avail, static_cast<int>(std::max<int64_t>(pixels, 1)));
        return sizes;
    }
    // With a span of 400, the entries 100, 50%, * and 2* leave 300 after the pixels. The pool is
    // 200, the unit 100 / 3 = 33, and the sizes are 100, 200, 33 and 66. The pixel left over is
    // not handed out here.
    const int64_t pool = std::min<int64_t>(rest, MulDiv(avail, static_cast<int>(percent), 100));
    rest -= pool;
    const int64_t unit = weights > 0 ? rest / weights : 0;
    for (size_t k = 0; k < specs.size(); ++k) {
        const int s = specs[k];
        if (s > 0)
            sizes[k] = s;
        else if (s <= -101)
            sizes[k] = MulDiv(-s - 100, static_cast<int>(pool), static_cast<int>(percent));
        else
            sizes[k] = static_cast<int>(-s * unit);
    }
    return sizes;
}

std::vector<int> SpreadOverSpan(const std::vector<int>& nominal, int span) {
    std::vector<int> lengths(nominal.size(), 0);
    if (nominal.empty()) return lengths;
    span = std::max(span, 0);
    int64_t total = 0;
    for (int s : nominal) total += std::max(s, 0);
    const int count = static_cast<int>(nominal.size());
    // An even share gives the remainder to the first entries: 10 over three becomes 4, 3, 3.
    // Proportional shares are rounded one by one, so their sum can differ slightly from span.
    for (int k = 0; k < count; ++k) {
        if (total > 0)
            lengths[k] = MulDiv(std::max(nominal[k], 0), span, static_cast<int>(total));
        else
            lengths[k] = span / count + (k < span % count ? 1 : 0);
    }
    return lengths;
}
