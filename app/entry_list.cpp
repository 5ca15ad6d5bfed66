#include <cstdint>

#include "app/main_form.h"
#include "platform/runtime/files.h"
#include "platform/windowing/timer.h"

void TBrovaneHTTPFormAugust1999::LoadIndexFile(const std::string& FileName) {
    // Waiting cannot bring a missing index: only a file that is there but
    // held by another program is tried again.
    if (!FileExists(FileName)) {
        ShowLexiconProblem("The lexicon has no index: " + FileName + " is missing.");
        return;
    }
    TMemoryStream data;
    try {
        // Read whole, as every file the program reads on its own: a FIFO or
        // a device named index.idx is refused at once, a huge file too.
        if (!TryWithRetry([&] { data.LoadFromRegularFile(FileName, MaxIndexFileSize); },
                          IndexRetryWait)) {
            ShowLexiconProblem("The lexicon index " + FileName + " cannot be read.");
            return;
        }
        IndexColumns->LoadColumnsFromStream(data);
        ListBox1->Items().Assign(IndexColumns->Columns(0));
    } catch (const Exception& e) {
        // The list keeps what it held before.
        ShowLexiconProblem("The lexicon index " + FileName + " cannot be read: " + e.Message);
    }
}

void TBrovaneHTTPFormAugust1999::ListBox1Click(TObject*) {
    const int row = ListBox1->ItemIndex();
    if (row < 0 || row >= IndexColumns->Columns(1).Count()) return;
    OpenEntryURL("file://" + IndexFolder + "/" + IndexColumns->Columns(1)[row]);
}

void TBrovaneHTTPFormAugust1999::OpenEntryURL(const std::string& URL) {
    URLComboBox->SetText(URL);
    GetButtonClick(this);
    LastListURL = URL;
}

bool TBrovaneHTTPFormAugust1999::SelectEntryByName(const std::string& Name) {
    const int row = IndexColumns->Columns(0).IndexOf(Name);
    if (row < 0) return false;
    ListBox1->SetItemIndex(row);
    ListBox1Click(ListBox1);
    return true;
}

namespace {

// Upper case of the letters a to z only, as the type-ahead compares.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

bool TBrovaneHTTPFormAugust1999::PageFocused() const {
    if (Corvessa->Focused()) return true;
    for (int i = 0; i < Corvessa->GetViewerCount(); ++i) {
        TQuellon* v = Corvessa->GetViewers(i);
        if (v != nullptr && (v->Focused() || (v->DrawPanel != nullptr && v->DrawPanel->Focused())))
            return true;
    }
    return false;
}

void TBrovaneHTTPFormAugust1999::FormKeyPress(TObject*, char& Key) {
    // Keys for the list or the page search; typing into a form field of a
    // document is left alone, and only printable characters search.
    if (static_cast<unsigned char>(Key) < 32) return;
    const bool list = ListBox1->Focused();
    if (!list && !PageFocused()) return;
    const uint32_t now = timeGetTime();
    if (static_cast<int32_t>(now - LastKeyTime) < 2500)
        TypeAheadPrefix += Key;
    else
        TypeAheadPrefix = std::string(1, Key);
    LastKeyTime = now;
    // The list does not search on its own: the key is used up there.
    if (list) Key = 0;
    const std::string prefix = UpperAscii(TypeAheadPrefix);
    for (int i = 0; i < ListBox1->Count(); ++i) {
        if (UpperAscii(ListBox1->Items()[i].substr(0, prefix.size())) == prefix) {
            if (i == ListBox1->ItemIndex()) return;
            ListBox1->SetItemIndex(i);
            ListBox1Click(ListBox1);
            return;
        }
    }
}
