#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fetch/http_client.h"
#include "fetch/http_test_util.h"

// 200 sequential GETs of a 100 KB page from lighttpd on loopback, a new
// connection each as HTTP/1.0 does: our client against the curl program
// fetching the same 200 URLs with HTTP/1.0 in the same run. BM_Ratio reports
// our request rate as a share of curl's.

namespace {

constexpr int kRequests = 200;

// Stopped when the program ends, with the static objects.
LighttpdServer& Server() {
    static LighttpdServer server = [] {
        TApplication::Initialize();
        return LighttpdServer();
    }();
    return server;
}

// One round: the seconds that 200 requests take.
double OursRound(THttpClient& client, TMemoryStream& body, int64_t pageSize) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
        // Emptied, its memory kept: the fetch is measured, not the allocator.
        body.SetSize(0);
        client.Get();
        if (body.Size() != pageSize) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CurlRound(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The curl command fetching the 200 URLs with HTTP/1.0 (a connection each).
std::string CurlCommand(LighttpdServer& web) {
    static const std::string config = UniqueTempPath("curl-bench.conf");
    std::ofstream out(config);
    for (int i = 0; i < kRequests; ++i)
        out << "url = \"" << web.URL("/big.html") << "\"\noutput = \"/dev/null\"\n";
    return FindProgram("curl") + " --http1.0 --silent --fail --config " + config;
}

void Report(benchmark::State& state, double requests, double seconds, int64_t pageSize) {
    state.counters["requests/s"] = requests / seconds;
    state.counters["MB/s"] = requests * static_cast<double>(pageSize) / seconds / 1e6;
}

void BM_HttpClient(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running()) {
        state.SkipWithError("lighttpd did not start");
        return;
    }
    const int64_t pageSize = static_cast<int64_t>(web.FileBytes("big.html").size());
    THttpClient client(nullptr);
    TMemoryStream body;
    client.ReceiveStream = &body;
    client.URL = web.URL("/big.html");
    double seconds = 0;
    for (auto _ : state) {
        const double t = OursRound(client, body, pageSize);
        if (t < 0) {
            state.SkipWithError("short page");
            return;
        }
        seconds += t;
        state.SetIterationTime(t);
    }
    Report(state, static_cast<double>(state.iterations()) * kRequests, seconds, pageSize);
}
BENCHMARK(BM_HttpClient)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Curl(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running() || FindProgram("curl").empty()) {
        state.SkipWithError("lighttpd or curl missing");
        return;
    }
    const std::string command = CurlCommand(web);
    const int64_t pageSize = static_cast<int64_t>(web.FileBytes("big.html").size());
    double seconds = 0;
    for (auto _ : state) {
        const double t = CurlRound(command);
        if (t < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        seconds += t;
        state.SetIterationTime(t);
    }
    Report(state, static_cast<double>(state.iterations()) * kRequests, seconds, pageSize);
}
BENCHMARK(BM_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Rounds of ours and curl's taken in turn, so that both see the same load of
// the machine; the ratio of the median rates.
void BM_Ratio(benchmark::State& state) {
    LighttpdServer& web = Server();
    if (!web.Running() || FindProgram("curl").empty()) {
        state.SkipWithError("lighttpd or curl missing");
        return;
    }
    const std::string command = CurlCommand(web);
    const int64_t pageSize = static_cast<int64_t>(web.FileBytes("big.html").size());
    THttpClient client(nullptr);
    TMemoryStream body;
    client.ReceiveStream = &body;
    client.URL = web.URL("/big.html");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            ours.push_back(OursRound(client, body, pageSize));
            theirs.push_back(CurlRound(command));
        }
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double oursMedian = ours[ours.size() / 2], curlMedian = theirs[theirs.size() / 2];
    state.counters["ours requests/s"] = kRequests / oursMedian;
    state.counters["curl requests/s"] = kRequests / curlMedian;
    state.counters["ours/curl"] = curlMedian / oursMedian;
}
BENCHMARK(BM_Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
