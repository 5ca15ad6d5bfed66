#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fetch/cookie_list.h"

// The cookie list at the sizes a hostile or long-lived Cookies.txt reaches:
// reading a file of many lines at start, a host that sets cookie after
// cookie, and the Cookie line of a request among thousands of entries.

namespace {

struct CookieFile {
    std::string folder;
    explicit CookieFile(int lines) {
        folder = (std::filesystem::temp_directory_path() /
                  ("lex-cookie-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines)))
                     .string();
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/Cookies.txt", std::ios::binary);
        for (int i = 0; i < lines; ++i)
            out << ".host" << (i % 5000) << ".example.com id" << i << "=value" << i << ";\r\n";
    }
    ~CookieFile() { std::filesystem::remove_all(folder); }
};

// Reading Cookies.txt at start, by its number of lines.
void BM_ReadCookiesTxt(benchmark::State& state) {
    const CookieFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TCookieList list(file.folder);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadCookiesTxt)->Arg(30000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One host answering with many Set-Cookie lines of new names.
void BM_SetCookiesOfOneHost(benchmark::State& state) {
    for (auto _ : state) {
        TCookieList list("");
        for (int64_t i = 0; i < state.range(0); ++i)
            list.AddSetCookie("http://www.example.com/", "c" + std::to_string(i) + "=1; path=/");
        benchmark::DoNotOptimize(list.CookiesForURL("http://www.example.com/").size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetCookiesOfOneHost)->Arg(30000)->Unit(benchmark::kMillisecond);

// The Cookie line of one request when the list is full.
void BM_CookiesForURLInAFullList(benchmark::State& state) {
    TCookieList list("");
    for (size_t i = 0; i < TCookieList::MaxCookies; ++i)
        list.AddSetCookie("http://host" + std::to_string(i % 500) + ".example.com/",
                          "c" + std::to_string(i) + "=1;");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.CookiesForURL("http://www.host250.example.com/a.htm"));
}
BENCHMARK(BM_CookiesForURLInAFullList);

}  // namespace
