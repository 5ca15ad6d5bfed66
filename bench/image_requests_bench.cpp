// A page of 25 web images of 20 KB each from lighttpd on loopback, from the
// request of the page until the last image is painted: ten downloads at a
// time, one image handed to the viewer per 100 ms tick, so about 2.5 s is the
// floor the tick sets. The counters report the connections the server saw
// per page (one for each image; the page itself is a local file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "fetch/http_test_util.h"
#include "platform/windowing/application.h"

namespace {

constexpr int ImageCount = 25;

// An uncompressed 24-bit BMP of 80 x 85 pixels: 20 454 bytes.
std::string Bmp20K() {
    const int w = 80, h = 85, stride = w * 3;
    const uint32_t data = static_cast<uint32_t>(stride * h), size = 54 + data;
    std::string b(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, data);
    for (uint32_t i = 0; i < data; ++i) b[54 + i] = static_cast<char>((i * 7) & 0xFF);
    return b;
}

// The server writes its access log in batches, some time after the answers
// went out: the count is taken once it has not changed for three seconds.
int SettledRequestCount(const LighttpdServer& web) {
    int count = web.RequestsLogged();
    int still = 0;
    for (int i = 0; i < 100 && still < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int now = web.RequestsLogged();
        still = now == count ? still + 1 : 0;
        count = now;
    }
    return count;
}

void BM_PageOf25WebImages(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication::Initialize();
    if (FindProgram("lighttpd").empty()) {
        state.SkipWithError("lighttpd is not installed");
        return;
    }
    LighttpdServer web;
    if (!web.Running()) {
        state.SkipWithError("lighttpd did not start");
        return;
    }
    const std::string bmp = Bmp20K();
    for (int i = 0; i < ImageCount; ++i) web.AddFile("img" + std::to_string(i) + ".bmp", bmp);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("image-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    auto* form = new TBrovaneHTTPFormAugust1999(nullptr, {});
    TForm::SetMainForm(nullptr);
    SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
    form->Show();
    Application->ProcessMessages();
    int inserted = 0;
    form->OnImageInserted = [&](const ImageRec&) { ++inserted; };

    int round = 0;
    int64_t connections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A query of its own each round: no image comes from the viewers' cache.
        std::string page = "<html><body>";
        for (int i = 0; i < ImageCount; ++i)
            page += "<img src=\"" +
                    web.URL("/img" + std::to_string(i) + ".bmp?r=" + std::to_string(round)) + "\">";
        page += "</body></html>";
        const std::filesystem::path file = folder / ("page" + std::to_string(round++) + ".htm");
        std::ofstream(file, std::ios::binary) << page;
        const int before = web.RequestsLogged();
        inserted = 0;
        state.ResumeTiming();

        form->URLComboBox->SetText("file://" + file.string());
        form->GetButtonClick(form->URLComboBox);
        while (inserted < ImageCount) Application->ProcessMessages();
        // Until the viewer has painted the last image.
        TQuellon* viewer = form->Corvessa->GetActiveViewer();
        const int painted = viewer->DrawPanel->PaintCount;
        viewer->DrawPanel->Invalidate();
        while (viewer->DrawPanel->PaintCount == painted) Application->ProcessMessages();

        state.PauseTiming();
        connections += SettledRequestCount(web) - before;
        state.ResumeTiming();
    }
    state.counters["connections_per_page"] =
        benchmark::Counter(static_cast<double>(connections) / static_cast<double>(round));
    delete form;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PageOf25WebImages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
