#include <climits>

#include "engine/parse/html_vocabulary.h"
#include "engine/parse/string_utils.h"
#include "frames/corvessa.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

namespace {

// The longest wait a timer's millisecond interval can hold.
constexpr int MaxRefreshSeconds = INT_MAX / 1000;

// The result lies between 1000 and 2147483000 milliseconds: 0 or a negative delay waits one
// second, and a huge one is cut before the multiplication could overflow.
unsigned RefreshInterval(int seconds) {
    const int s = seconds < 1 ? 1 : (seconds > MaxRefreshSeconds ? MaxRefreshSeconds : seconds);
    return static_cast<unsigned>(s) * 1000u;
}

// A refresh URL as pages write it: blanks around it, often in quotes.
std::string CleanRefreshURL(const std::string& url) {
    std::string s = TrimBlanks(url);
    // A matching pair of quotes goes, then the blanks inside it. An opening quote without its
    // partner goes alone, so a lone quote character ends as an empty string.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = TrimBlanks(s.substr(1, s.size() - 2));
    else if (!s.empty() && (s.front() == '"' || s.front() == '\''))
        s = TrimBlanks(s.substr(1));
    return s;
}

// The timer is created once, belongs to the owner and is reused. It is off while handler and
// interval change, so no tick meets a half-changed timer.
TTimer* StartTimer(TTimer*& timer, TComponent* owner, TNotifyEvent tick, int seconds) {
    if (!timer) timer = new TTimer(owner);
    timer->SetEnabled(false);
    timer->OnTimer = std::move(tick);
    timer->SetInterval(RefreshInterval(seconds));
    timer->SetEnabled(true);
    return timer;
}

}  // namespace

// ---- A frame's document asks for a refresh ----------------------------------------------

void TcvFrame::MetaRefreshEvent(TObject*, int delay, const std::string& url) {
    if (!Browser->ptOptions().Contains(ptMetaRefresh)) return;
    const std::string u = CleanRefreshURL(url);
    // A refresh never starts a download of a program or an archive.
    const std::string ext = LowerCase(ExtractURLExtension(u));
    if (ext == "exe" || ext == "zip") return;
    // A request without a URL reloads the frame's own document.
    if (u.empty())
        PendingRefreshURL = SourceURL;
    else if (IsFullURL(u))
        PendingRefreshURL = u;
    else
        PendingRefreshURL = CombineURL(BaseURL, u);
    StartTimer(
        MetaTimer, this, [this](TObject* s) { RefreshTimerTimer(s); }, delay);
}

void TcvFrame::RefreshTimerTimer(TObject*) {
    if (MetaTimer) MetaTimer->SetEnabled(false);
    if (IsUnloaded || !PageSet) return;
    std::string url = PendingRefreshURL;
    if (!IsFullURL(url)) url = CombineURL(BaseURL, url);
    // The tick may come from inside any handler: the load waits for the
    // message loop, so nothing on the call stack is pulled away.
    if (PageSet->PageViewers.size() == 1) {
        // With a single viewer the whole page is replaced, otherwise only this frame.
        Browser->QueuePageLoad(url, "", true, true);
        return;
    }
    std::string u, dest;
    SplitDest(url, u, dest);
    Browser->QueueFrameLoad(this, u, dest, "", true, true, true);
}

void TcvFrame::StopMetaTimer() {
    if (MetaTimer) MetaTimer->SetEnabled(false);
}

// ---- A frameset document's META elements ---------------------------------------------------

TMetaType TcvSubFrameSet::MetaHandler() {
    return [this](TObject* sender, const std::string& httpEq, const std::string& name,
                  const std::string& content) { HandleMeta(sender, httpEq, name, content); };
}

void TcvSubFrameSet::HandleMeta(TObject* sender, const std::string& httpEq, const std::string& name,
                                const std::string& content) {
    // The handler sees every META element, even when the refresh option is off.
    if (Browser->OnMeta()) Browser->OnMeta()(sender, httpEq, name, content);
    if (!Browser->ptOptions().Contains(ptMetaRefresh)) return;
    if (SameText(httpEq, "content-type")) {
        DocCharset = CharsetFromContent(DocCharset, content);
        return;
    }
    if (!SameText(httpEq, "refresh")) return;
    const size_t semicolon = content.find(';');
    const std::string delayText =
        TrimBlanks(semicolon == std::string::npos ? content : content.substr(0, semicolon));
    // "5; url=a.htm" gives 5. Text that is no number gives -1 and the request is dropped.
    int delay = StrToIntDef(delayText, -1);
    if (delay < 0) return;
    // Zero is raised to 1 because a MetaRefreshDelay of 0 means that no refresh is wanted.
    if (delay == 0) delay = 1;
    if (delay > MaxRefreshSeconds) delay = MaxRefreshSeconds;
    // The search ignores case, but the URL is cut from the original text: in "5; URL=Next.htm" the
    // match is at 3 and the URL starts at 7.
    const size_t at = LowerCase(content).find("url=");
    MetaRefreshURL =
        at == std::string::npos ? std::string() : CleanRefreshURL(content.substr(at + 4));
    MetaRefreshDelay = delay;
}

void TcvSubFrameSet::StartRefreshTimer() {
    PendingRefreshURL = MetaRefreshURL;
    StartTimer(
        MetaTimer, this, [this](TObject* s) { RefreshTimer(s); }, MetaRefreshDelay);
}

void TcvSubFrameSet::StopMetaTimer() {
    if (MetaTimer) MetaTimer->SetEnabled(false);
}

void TcvSubFrameSet::RefreshTimer(TObject*) {
    StopMetaTimer();
    auto* frame = dynamic_cast<TcvFrame*>(Owner());
    // The set must still be the one its frame shows, or the tick would replace newer content.
    if (IsUnloaded || !frame || frame->NestedSet != this) return;
    std::string url = PendingRefreshURL;
    if (!url.empty() && !IsFullURL(url)) url = CombineURL(frame->BaseURL, url);
    std::string u, dest;
    SplitDest(url, u, dest);
    Browser->QueueFrameLoad(frame, u, dest, "", true, true, true);
}

void TcvFrameSet::RefreshTimer(TObject*) {
    StopMetaTimer();
    // A page that has been replaced meanwhile stays as it is.
    if (Browser->CurrentSet != this) return;
    // Without a URL of its own, the refresh loads the page again.
    std::string url = PendingRefreshURL.empty() ? PageURL : PendingRefreshURL;
    if (!IsFullURL(url)) url = CombineURL(BaseURL.empty() ? GetURLBase(PageURL) : BaseURL, url);
    Browser->QueuePageLoad(url, "", true, true);
}
