// A click on another entry of the bundled lexicon until its document is
// painted: the list's click, the request, the file connection, parsing,
// layout and the paint of the browser's viewer. Goal: within 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/main_form.h"
#include "platform/windowing/application.h"
#include "platform/windowing/test_input.h"

namespace {

void BM_EntryClickToPaint(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication::Initialize();
    auto* form = new TBrovaneHTTPFormAugust1999(nullptr, {});
    TForm::SetMainForm(nullptr);
    SetMessageBoxHook([](const TMessageBoxRequest&) { return mrOk; });
    form->Show();
    Application->ProcessMessages();
    TListBox* list = form->ListBox1;
    // The entries shown without scrolling.
    int shown = 0;
    while (shown < list->Count() && list->ItemRect(shown).Bottom <= list->ClientHeight()) ++shown;
    if (shown < 2) {
        state.SkipWithError("the bundled lexicon shows fewer than two entries");
        delete form;
        return;
    }
    int row = 0;
    for (auto _ : state) {
        row = row % (shown - 1) + 1;
        const TRect r = list->ItemRect(row);
        test_input::Click(list, mbLeft, r.Left + 4, r.Top + 4);
        TQuellon* viewer = form->Corvessa->GetActiveViewer();
        const int painted = viewer != nullptr ? viewer->DrawPanel->PaintCount : 0;
        // Until the new document is on the screen.
        for (int i = 0; i < 1000; ++i) {
            viewer = form->Corvessa->GetActiveViewer();
            if (viewer != nullptr && viewer->DrawPanel->PaintCount != painted) break;
            Application->ProcessMessages();
        }
    }
    delete form;
}
BENCHMARK(BM_EntryClickToPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
