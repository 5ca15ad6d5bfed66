#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/download_form.h"
#include "fetch/http_test_util.h"
#include "platform/windowing/application.h"
#include "process_memory.h"

// A 50 MB download from lighttpd on loopback through the download window,
// against the curl program fetching the same file in the same run. BM_Ratio
// takes rounds of both in turn and reports the ratio of the median rates and
// how far the window's resident memory grew at its peak (the body streams to
// disk, so that stays near one block).

namespace {

constexpr int64_t kFileSize = 50 * 1000 * 1000;
// A tenth of it: the window's memory must grow no more for the larger file.
constexpr int64_t kSmallSize = 5 * 1000 * 1000;

LighttpdServer& Server() {
    static LighttpdServer server = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        TApplication::Initialize();
        return LighttpdServer();
    }();
    static const bool written = [] {
        if (!server.Running()) return false;
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
        for (const auto& [name, size] :
             {std::pair{"big.zip", kFileSize}, {"small.zip", kSmallSize}}) {
            std::ofstream out(server.Root() / name, std::ios::binary);
            for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size()))
                out.write(block.data(),
                          std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        }
        return true;
    }();
    (void)written;
    return server;
}

std::string Target(const char* who) {
    return UniqueTempPath(std::string("download-bench-") + who + ".zip");
}

// Seconds of one download through the window, -1 on failure.
double OursRound(const std::string& url, long* peakGrowthKb = nullptr, int64_t size = kFileSize) {
    const std::string file = Target("ours");
    std::filesystem::remove(file);
    bool failed = false;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        std::fprintf(stderr, "download failed: %s\n", r.Text.c_str());
        failed = true;
        return mrOk;
    });
    bench_memory::ResetPeak();
    const long before = bench_memory::StatusBytes("VmRSS") / 1024;
    const auto start = std::chrono::steady_clock::now();
    {
        TDownLoadForm form(nullptr);
        form.URL = url;
        form.FileName = file;
        form.ShowModal();
    }
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (peakGrowthKb != nullptr) *peakGrowthKb = bench_memory::StatusBytes("VmHWM") / 1024 - before;
    SetMessageBoxHook(nullptr);
    std::error_code ec;
    const bool whole = std::filesystem::file_size(file, ec) == static_cast<uintmax_t>(size);
    std::filesystem::remove(file);
    return failed || !whole ? -1 : t;
}

double CurlRound(const std::string& url) {
    const std::string file = Target("curl");
    const std::string command =
        FindProgram("curl") + " --silent --fail --http1.0 -o '" + file + "' '" + url + "'";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    const bool whole = std::filesystem::file_size(file, ec) == static_cast<uintmax_t>(kFileSize);
    std::filesystem::remove(file);
    return rc != 0 || !whole ? -1 : t;
}

void BM_DownloadWindow(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running()) {
        state.SkipWithError("lighttpd did not start");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const double t = OursRound(web.URL("/big.zip"));
        if (t < 0) {
            state.SkipWithError("download failed");
            return;
        }
        seconds += t;
        state.SetIterationTime(t);
    }
    state.counters["MB/s"] = static_cast<double>(state.iterations()) * kFileSize / seconds / 1e6;
}
BENCHMARK(BM_DownloadWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Curl(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running() || FindProgram("curl").empty()) {
        state.SkipWithError("lighttpd or curl missing");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const double t = CurlRound(web.URL("/big.zip"));
        if (t < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        seconds += t;
        state.SetIterationTime(t);
    }
    state.counters["MB/s"] = static_cast<double>(state.iterations()) * kFileSize / seconds / 1e6;
}
BENCHMARK(BM_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Rounds of ours and curl's in turn, so that both see the same load of the
// machine: the median rates, their ratio, and the window's peak memory growth.
void BM_Ratio(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running() || FindProgram("curl").empty()) {
        state.SkipWithError("lighttpd or curl missing");
        return;
    }
    std::vector<double> ours, theirs;
    long worstGrowthKb = 0, smallGrowthKb = 0;
    std::vector<long> growths;
    for (auto _ : state) {
        // The small file first: the first window pays for the toolkit's start.
        OursRound(web.URL("/small.zip"), &smallGrowthKb, kSmallSize);
        OursRound(web.URL("/small.zip"), &smallGrowthKb, kSmallSize);
        for (int round = 0; round < 7; ++round) {
            long growth = 0;
            const double t = OursRound(web.URL("/big.zip"), &growth);
            const double c = CurlRound(web.URL("/big.zip"));
            if (t < 0 || c < 0) {
                state.SkipWithError("a download failed");
                return;
            }
            ours.push_back(t);
            theirs.push_back(c);
            worstGrowthKb = std::max(worstGrowthKb, growth);
            growths.push_back(growth);
        }
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double oursMedian = ours[ours.size() / 2], curlMedian = theirs[theirs.size() / 2];
    state.counters["ours MB/s"] = kFileSize / oursMedian / 1e6;
    state.counters["curl MB/s"] = kFileSize / curlMedian / 1e6;
    state.counters["ours/curl"] = curlMedian / oursMedian;
    state.counters["peak RSS growth MB"] = static_cast<double>(worstGrowthKb) / 1024.0;
    std::sort(growths.begin(), growths.end());
    state.counters["median peak RSS growth MB"] =
        static_cast<double>(growths[growths.size() / 2]) / 1024.0;
    state.counters["peak RSS growth 5MB file MB"] = static_cast<double>(smallGrowthKb) / 1024.0;
    state.counters["peak RSS MB"] =
        static_cast<double>(bench_memory::StatusBytes("VmHWM")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
