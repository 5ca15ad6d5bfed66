#include <string>
#include <vector>

#include "app/main_form.h"
#include "images/display_setup.h"
#include "platform/system/single_instance.h"
#include "platform/windowing/application.h"

// The lexicon viewer. Arguments: the lexicon folder (default: Lexikon beside
// the program) and the name of the entry to show. A start replaces a running
// viewer of the same user: its window closes and this one opens.
int main(int argc, char** argv) {
    TApplication::Initialize();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string className = "TBrovaneHTTPFormAugust1999";
    // A window opened for a link (a URL as the first argument) joins the
    // running one instead of replacing it.
    const bool linkWindow =
        !arguments.empty() && TBrovaneHTTPFormAugust1999::IsURLArgument(arguments[0]);
    if (!linkWindow) CloseRunningInstance(className);
    auto* form = new TBrovaneHTTPFormAugust1999(Application, arguments);
    if (!linkWindow) ListenAsRunningInstance(className, form->Handle());
    form->Show();
    Application->Run();
    delete form;
    // The palette, placeholder bitmaps and image cache go while the
    // platform still runs, not in static destruction after it is gone.
    FreeDisplayGlobals();
    return 0;
}
