#pragma once

// The process's own memory as the kernel counts it, for benchmarks that
// report what a load or a download needed beyond what the process held.

#include <fstream>
#include <string>

namespace bench_memory {

// The resident size now ("VmRSS") or its peak since the last reset
// ("VmHWM"), in bytes; 0 where the kernel does not say.
inline long StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size())) * 1024;
    return 0;
}

// The peak starts again from the resident size now.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench_memory
