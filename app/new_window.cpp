#include "app/main_form.h"
#include "frames/url_helpers.h"
#include "platform/system/program_start.h"

// A link for a window that does not exist (an unknown target, or a new
// window asked for): another window of the program shows the URL. It joins
// the running one, which stays open.
void TBrovaneHTTPFormAugust1999::BlankWindowRequest(TObject*, const std::string&,
                                                    const std::string& URL) {
    const std::string full = IsFullURL(URL) ? URL : CombineURL(DocBaseURL, URL);
    StartNewWindow({full});
}
