#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fetch/http_test_util.h"

// The fetch tool's peak memory for a 50 MB body from lighttpd on loopback,
// written to a file, beside the curl program's for the same file in the same
// run (when curl is installed). Each round runs both as programs of their own
// and takes the peak resident set of each from the kernel (ru_maxrss); the
// counters are the medians in MB, and the tool's peak over curl's.

namespace {

constexpr int64_t kFileSize = 50 * 1000 * 1000;

LighttpdServer& Server() {
    static LighttpdServer server;
    static const bool written = [] {
        if (!server.Running()) return false;
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
        std::ofstream out(server.Root() / "big.zip", std::ios::binary);
        for (int64_t left = kFileSize; left > 0; left -= static_cast<int64_t>(block.size()))
            out.write(block.data(), std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        return true;
    }();
    (void)written;
    return server;
}

// Runs the program; answers its peak resident set in MB, or -1 when it did
// not run or did not exit with 0.
double PeakMbOf(std::vector<std::string> args) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the figure is wanted: the program's own printing goes nowhere.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss / 1024.0;
}

bool HaveCurl() {
    return std::system("command -v curl >/dev/null 2>&1") == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void BM_FetchToolPeakMemory(benchmark::State& state) {
    LighttpdServer& server = Server();
    if (!server.Running()) {
        state.SkipWithError("lighttpd is not installed");
        return;
    }
    const std::string url = server.URL("/big.zip");
    const std::string out = UniqueTempPath("fetch-memory-bench.zip");
    const bool curl = HaveCurl();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const double mine = PeakMbOf({LEX_FETCH_TOOL, url, out});
        if (mine < 0 || std::filesystem::file_size(out) != static_cast<uintmax_t>(kFileSize)) {
            state.SkipWithError("the fetch tool failed");
            break;
        }
        ours.push_back(mine);
        if (curl) {
            const double peer = PeakMbOf({"curl", "-s", "-f", "-o", out, url});
            if (peer > 0) theirs.push_back(peer);
        }
    }
    std::filesystem::remove(out);
    state.counters["fetch_peak_MB"] = Median(ours);
    if (!theirs.empty()) {
        state.counters["curl_peak_MB"] = Median(theirs);
        state.counters["fetch_over_curl"] = Median(ours) / Median(theirs);
    }
}
BENCHMARK(BM_FetchToolPeakMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
