#include "app/link_handling.h"
#include "app/main_form.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"
#include "platform/system/program_start.h"

// A link for a window that does not exist (an unknown target, or a new
// window asked for): another window of the program shows the URL. It joins
// the running one, which stays open.
void TBrovaneHTTPFormAugust1999::BlankWindowRequest(TObject*, const std::string&,
                                                    const std::string& URL) {
    OpenInOwnWindow(IsFullURL(URL) ? URL : CombineURL(DocBaseURL, URL));
}

void TBrovaneHTTPFormAugust1999::OpenInOwnWindow(const std::string& URL) {
    if (LowerCase(ExtractProtocol(URL)) == "mailto") {
        if (Launcher.OpenURL) Launcher.OpenURL(MailtoWithoutAttachments(URL));
        return;
    }
    // The new program would take any other argument for a lexicon folder
    // and replace this window.
    if (!IsURLArgument(URL)) {
        Status3->SetCaption("Not opened in a new window: " + URL.substr(0, 200));
        return;
    }
    StartNewWindow({URL});
}
