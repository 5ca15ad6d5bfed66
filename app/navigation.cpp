#include <algorithm>

#include "app/main_form.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

namespace {

// Items of the history menu.
constexpr int HistoryItemCount = 15;
// Characters of a history item's caption.
constexpr size_t HistoryCaptionLength = 80;

// A menu caption shows "&" as the mark of the access key: a title or a URL
// keeps its "&" as written.
std::string MenuText(const std::string& text) {
    // Each "&" is written twice, so "A&B" becomes "A&&B" and the result can be longer than the
    // reserved size.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Searches depth first below the parent, whose own name is not compared. The first match wins, and
// nullptr means that no item has the name.
TMenuItem* FindMenuItem(TMenuItem* parent, const std::string& name) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Name() == name) return item;
        if (TMenuItem* inner = FindMenuItem(item, name)) return inner;
    }
    return nullptr;
}

}  // namespace

void TBrovaneHTTPFormAugust1999::BindNavigation() {
    BackButton->OnClick = [this](TObject* s) { BackButtonClick(s); };
    FwdButton->OnClick = [this](TObject* s) { FwdButtonClick(s); };
    ReloadButton->OnClick = [this](TObject* s) { ReloadClick(s); };
    SaveURL->OnClick = [this](TObject* s) { SaveURLClick(s); };
    URLComboBox->OnKeyPress = [this](TObject* s, char& k) { URLComboBoxKeyPress(s, k); };
    URLComboBox->OnClick = [this](TObject* s) { URLComboBoxClick(s); };
    if (TMenuItem* item = FindMenuItem(MainMenu1->Items(), "ShowImages"))
        item->OnClick = [this](TObject* s) { ShowImagesClick(s); };
    // Only the items present at this moment get the handler; one added later would need its own
    // binding.
    for (int i = 0; i < HistoryMenuItem->Count(); ++i)
        HistoryMenuItem->Items(i)->OnClick = [this](TObject* s) { HistoryItemClick(s); };
    Corvessa->OnHistoryChange = [this](TObject* s) { HistoryChange(s); };
}

void TBrovaneHTTPFormAugust1999::BackButtonClick(TObject*) {
    UserLoad user(this);
    Corvessa->GoBack();
    CheckIdle();
}

void TBrovaneHTTPFormAugust1999::FwdButtonClick(TObject*) {
    UserLoad user(this);
    Corvessa->GoFwd();
    CheckIdle();
}

void TBrovaneHTTPFormAugust1999::ReloadClick(TObject*) {
    ReloadButton->SetEnabled(false);
    Reloading = true;
    {
        UserLoad user(this);
        Corvessa->Reload();
    }
    ReloadButton->SetEnabled(true);
    if (Corvessa->CanFocus()) Corvessa->SetFocus();
}

void TBrovaneHTTPFormAugust1999::ShowImagesClick(TObject* Sender) {
    Corvessa->SetViewImages(!Corvessa->ViewImages());
    // The check mark is read back from the browser after the toggle, so the two agree. A sender
    // that is not a menu item gets the toggle without a mark.
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(Corvessa->ViewImages());
}

void TBrovaneHTTPFormAugust1999::SaveURLClick(TObject*) {
    const std::string text = URLComboBox->Text();
    TStrings& list = URLComboBox->Items();
    if (list.IndexOf(text) < 0) list.Add(text);
}

void TBrovaneHTTPFormAugust1999::URLComboBoxKeyPress(TObject*, char& Key) {
    // 13 is the Enter key. Clearing it marks the key as used; with an empty box it is passed on
    // untouched.
    if (Key != 13 || URLComboBox->Text().empty()) return;
    Key = 0;
    GetButtonClick(URLComboBox);
}

void TBrovaneHTTPFormAugust1999::URLComboBoxClick(TObject*) {
    if (!URLComboBox->Text().empty()) GetButtonClick(URLComboBox);
}

void TBrovaneHTTPFormAugust1999::HistoryChange(TObject*) {
    FwdButton->SetEnabled(Corvessa->FwdButtonEnabled());
    BackButton->SetEnabled(Corvessa->BackButtonEnabled());
    const TStringList& urls = Corvessa->PageHistory;
    const TStringList& titles = Corvessa->PageTitles;
    // Items are reused and hidden, never added or removed here, so a history longer than the menu
    // shows just its first entries.
    for (int i = 0; i < HistoryItemCount && i < HistoryMenuItem->Count(); ++i) {
        TMenuItem* item = HistoryMenuItem->Items(i);
        if (i >= urls.Count()) {
            item->SetVisible(false);
            continue;
        }
        // Cut before the access-key marks are doubled, so that the cut never
        // splits one.
        std::string caption = urls[i].substr(0, HistoryCaptionLength);
        // The title list may be shorter than the URL list. A 30-character URL with a 60-character
        // title makes 92 characters with the "--", so the title keeps 48 of them; a URL of 80 or
        // more leaves the title no room.
        const std::string title = i < titles.Count() ? titles[i] : std::string();
        if (!title.empty()) caption = (caption + "--" + title).substr(0, HistoryCaptionLength);
        item->SetCaption(MenuText(caption));
        item->SetVisible(true);
        item->SetChecked(i == Corvessa->PageHistoryIndex);
    }
    SetCaption(Corvessa->GetTitle());
    // A load chosen in the entry list leaves the focus there, so that typing
    // goes on finding entries; every other load gives it to the browser.
    if (!ListBox1->Focused() && Corvessa->CanFocus()) Corvessa->SetFocus();
}

void TBrovaneHTTPFormAugust1999::HistoryItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr) return;
    const int i = static_cast<int>(item->Tag());
    if (i < 0 || i >= Corvessa->PageHistory.Count()) return;
    DocBaseURL = GetURLBase(Corvessa->PageHistory[i]);
    UserLoad user(this);
    Corvessa->SetHistoryIndex(i);
}
