#include <algorithm>

#include "app/app_exceptions.h"
#include "app/download_form.h"
#include "app/main_form.h"
#include "engine/document/url_file_name.h"
#include "engine/objects/image_obj.h"
#include "frames/url_helpers.h"
#include "platform/runtime/files.h"
#include "platform/system/file_drops.h"
#include "platform/windowing/application.h"

namespace {

// An item anywhere below Root, by its name.
TMenuItem* ItemNamed(TMenuItem* root, const std::string& name) {
    // Depth-first search that returns the first match; the root's own name is not compared. A null
    // root counts as an empty menu, which also ends the search below an absent item.
    if (root == nullptr) return nullptr;
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (item->Name() == name) return item;
        if (TMenuItem* found = ItemNamed(item, name)) return found;
    }
    return nullptr;
}

// The base that a link or image of viewer V is read against.
std::string ViewerBase(TQuellon* v) {
    // A base set by the document itself comes first; otherwise the base is derived from the
    // address of the current file. Without a viewer it is empty.
    if (v == nullptr) return {};
    if (!v->GetBase().empty()) return v->GetBase();
    return GetURLBase(v->GetCurrentFile());
}

}  // namespace

void TBrovaneHTTPFormAugust1999::BuildLinkHandling() {
    PopupMenu = new TPopupMenu(this);
    PopupMenu->SetName("PopupMenu");
    SaveImageAs = new TMenuItem(this);
    SaveImageAs->SetName("SaveImageAs");
    SaveImageAs->SetCaption("&Save image as...");
    SaveImageAs->OnClick = [this](TObject* s) { SaveImageAsClick(s); };
    PopupMenu->Items()->Add(SaveImageAs);
    auto* n3 = new TMenuItem(this);
    n3->SetName("N3");
    n3->SetCaption("-");
    PopupMenu->Items()->Add(n3);
    OpenInNewWindow = new TMenuItem(this);
    OpenInNewWindow->SetName("OpenInNewWindow");
    OpenInNewWindow->SetCaption("&Open in new window");
    OpenInNewWindow->OnClick = [this](TObject* s) { OpenInNewWindowClick(s); };
    PopupMenu->Items()->Add(OpenInNewWindow);
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->Filter =
        "html files|*.htm;*.html|"
        "image files|*.bmp;*.gif;*.jpg;*.jpeg;*.png|"
        "text files|*.txt|"
        "all files|*.*";
    FindDialog = new TFindDialog(this);
    FindDialog->SetName("FindDialog");
    FindDialog->OnFind = [this](TObject* s) { FindDialogFind(s); };

    Corvessa->OnHotSpotTargetCovered = [this](TObject* s, const std::string& t,
                                              const std::string& u) {
        HotSpotTargetCovered(s, t, u);
    };
    Corvessa->SetOnRightClick([this](TObject* s, TRightClickParameters* p) { RightClick(s, p); });
    Corvessa->OnHotSpotTargetClick = [this](TObject* s, const std::string& t, const std::string& u,
                                            bool& h) { HotSpotTargetClick(s, t, u, h); };
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Openfile1"))
        item->OnClick = [this](TObject* s) { Openfile1Click(s); };
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Find1"))
        item->OnClick = [this](TObject* s) { Find1Click(s); };
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Copy1"))
        item->OnClick = [this](TObject* s) { Copy1Click(s); };
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "SelectAll1"))
        item->OnClick = [this](TObject* s) { SelectAll1Click(s); };
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Edit1"))
        item->OnClick = [this](TObject* s) { Edit1Click(s); };
    AcceptDroppedFiles(this, [this](const std::vector<std::string>& names) { WMDropFiles(names); });
    RunDownload = [this](const std::string& fileName, const std::string& url) {
        TDownLoadForm form(nullptr);
        form.FileName = fileName;
        form.URL = url;
        form.Proxy = ProxyHost;
        form.ProxyPort = ProxyPort;
        form.ShowModal();
    };
}

void TBrovaneHTTPFormAugust1999::HotSpotTargetCovered(TObject*, const std::string& Target,
                                                      const std::string& URL) {
    if (URL.empty())
        Status3->SetCaption("");
    else if (Target.empty())
        Status3->SetCaption("URL: " + URL);
    else
        Status3->SetCaption("Target: " + Target + "  URL: " + URL);
}

// Collects the documents the link may belong to, lets DecideLinkClick choose an action, then
// carries it out. Handled comes from the decision alone, so a launch that fails afterwards does
// not change it.
void TBrovaneHTTPFormAugust1999::HotSpotTargetClick(TObject* Sender, const std::string&,
                                                    const std::string& URL, bool& Handled) {
    // The documents the link came from: the clicking viewer's and the page's.
    std::vector<std::string> documents;
    // A sender that is not a viewer is replaced by the active one, which may also be missing; then
    // only the page's own address remains.
    TQuellon* viewer = dynamic_cast<TQuellon*>(Sender);
    if (viewer == nullptr) viewer = Corvessa->GetActiveViewer();
    if (viewer != nullptr) documents.push_back(viewer->GetCurrentFile());
    documents.push_back(Corvessa->GetCurrentFile());
    // A viewer or page without a document gives an empty name, which must not count as the link's
    // origin.
    documents.erase(std::remove(documents.begin(), documents.end(), std::string()),
                    documents.end());

    const TLinkDecision d = DecideLinkClick(URL, documents, IndexFolder);
    Handled = d.Handled();
    switch (d.Action) {
        case TLinkAction::LeaveToBrowser:
            return;
        case TLinkAction::OpenMail:
            if (Launcher.OpenURL) Launcher.OpenURL(d.Target);
            return;
        case TLinkAction::Download:
            // The save dialog must not open inside the browser's click event, so the work is
            // posted and runs later from the message loop. The message carries no data: the URL
            // waits in DownloadURL, and a second download click before delivery would replace it.
            DownloadURL = d.Target;
            PostMessage(Handle(), WM_DOWNLOADLINK, 0, 0);
            return;
        case TLinkAction::PlaySound:
            if (Launcher.PlaySound) Launcher.PlaySound(d.File);
            return;
        case TLinkAction::RunProgram:
            // The status text appears only when a launcher is set and reports failure; without a
            // launcher nothing happens.
            if (Launcher.StartProgram && !Launcher.StartProgram(d.File, d.Arguments))
                Status3->SetCaption("Could not start " + d.File);
            return;
        case TLinkAction::PlayMedia:
            if (Launcher.OpenMedia) Launcher.OpenMedia(d.File);
            return;
        case TLinkAction::Refused:
            Status3->SetCaption(d.Refusal);
            return;
    }
}

// Second half of a download click, working on the URL left in DownloadURL. Cancelling the dialog
// ends it with nothing fetched.
void TBrovaneHTTPFormAugust1999::WMDownloadLink() {
    SaveDialog->FileName = SuggestedDownloadName(DownloadURL);
    SaveDialog->InitialDir = CacheDir;
    if (!SaveDialog->Execute()) return;
    std::string chosen = SaveDialog->FileName;
    // A bare name is taken in the folder the dialog offered.
    if (chosen.find('/') == std::string::npos)
        chosen = IncludeTrailingPathDelimiter(CacheDir) + chosen;
    if (RunDownload) RunDownload(chosen, DownloadURL);
}

void TBrovaneHTTPFormAugust1999::OpenInNewWindowClick(TObject*) {
    OpenInOwnWindow(LinkURL);
}

void TBrovaneHTTPFormAugust1999::RightClick(TObject* Sender, TRightClickParameters* Parameters) {
    if (Parameters == nullptr) return;
    TQuellon* v = dynamic_cast<TQuellon*>(Sender);
    RightClickImage = Parameters->ClickedImage;
    // An image without a bitmap has nothing to save. ImageURL then keeps its earlier value, which
    // does no harm while the menu item is disabled.
    if (RightClickImage != nullptr && RightClickImage->GetBitmap() != nullptr) {
        const std::string& s = RightClickImage->Source;
        ImageURL = IsFullURL(s) ? s : CombineURL(ViewerBase(v), s);
        SaveImageAs->SetEnabled(true);
    } else {
        SaveImageAs->SetEnabled(false);
    }
    if (!Parameters->LinkURL.empty()) {
        std::string l = Parameters->LinkURL;
        std::string anchor;
        // The anchor is taken off before combining and put back afterwards: "page.htm#top" is
        // combined as "page.htm" and then gets "#top" again. At most 255 characters of the anchor
        // are kept, its "#" included.
        const size_t hash = l.find('#');
        if (hash != std::string::npos) {
            anchor = l.substr(hash, 255);
            l = l.substr(0, hash);
        }
        // A link of only "#top" leaves nothing before the anchor, so it points into the document
        // the viewer is showing.
        if (l.empty() && v != nullptr) l = v->GetCurrentFile();
        LinkURL = (IsFullURL(l) ? l : CombineURL(ViewerBase(v), l)) + anchor;
        OpenInNewWindow->SetEnabled(true);
    } else {
        OpenInNewWindow->SetEnabled(false);
    }
    const TPoint p = MouseScreenPos();
    if (!Parameters->ClickedWord.empty()) {
        THintWindow hint(nullptr);
        const TRect r = hint.CalcTextRect(Parameters->ClickedWord);
        // Places the word above and to the right of the pointer. For a text 60 wide and 16 high
        // with the pointer at (100, 200), the box runs from (120, 169) to (190, 185): 10 wider
        // than the text, its bottom 15 above the pointer.
        hint.ActivateHint(Rect(p.X + 20, p.Y - r.Height() - 15, p.X + r.Width() + 30, p.Y - 15),
                          Parameters->ClickedWord);
        PopupMenu->Popup(p.X, p.Y);
        // The hint stays up beside the menu and is taken down once Popup returns.
        hint.ReleaseHandle();
    } else {
        PopupMenu->Popup(p.X, p.Y);
    }
}

// Fetches the image again from ImageURL into memory and writes the file only after Get has
// returned, so an exception from Get leaves no file behind.
void TBrovaneHTTPFormAugust1999::SaveImageAsClick(TObject*) {
    SaveDialog->InitialDir = CacheDir;
    SaveDialog->FileName = SuggestedDownloadName(ImageURL);
    if (!SaveDialog->Execute()) return;
    TMemoryStream m;
    // Declared after the stream, so the connection is destroyed first and never outlives the
    // stream it writes to.
    std::unique_ptr<TURLConnection> c = TURLConnection::GetConnection(ImageURL);
    if (!c) return;
    c->SetOutputStream(&m);
    c->Get(ImageURL);
    m.SaveToFile(SaveDialog->FileName);
}

// Only the first dropped file is opened, and its name is cut to 199 characters; a longer path
// would no longer name the same file.
void TBrovaneHTTPFormAugust1999::WMDropFiles(const std::vector<std::string>& FileNames) {
    if (FileNames.empty()) return;
    const std::string name = FileNames.front().substr(0, 199);
    if (name.empty()) return;
    URLComboBox->SetText("file:///" + FileNameToURLPath(name));
    GetButtonClick(this);
    // Remembered so that Openfile1Click can start in the folder of this file.
    LocalFileURL = Corvessa->GetCurrentFile();
}

void TBrovaneHTTPFormAugust1999::Openfile1Click(TObject*) {
    // The dialog starts in the folder of the last local file, or in the program's folder when none
    // is known yet.
    const std::string last = UrlToFileName(LocalFileURL);
    OpenDialog->InitialDir = last.empty() ? ProgramDir() : ExtractFilePath(last);
    OpenDialog->FilterIndex = 1;
    // The dialog object is reused, so the name chosen last time is cleared first.
    OpenDialog->FileName = "";
    if (!OpenDialog->Execute()) return;
    URLComboBox->SetText("file:///" + FileNameToURLPath(OpenDialog->FileName));
    GetButtonClick(this);
    SetCaption(Corvessa->GetTitle());
    LocalFileURL = Corvessa->GetCurrentFile();
}

void TBrovaneHTTPFormAugust1999::Find1Click(TObject*) {
    FindDialog->Execute();
}

void TBrovaneHTTPFormAugust1999::FindDialogFind(TObject*) {
    // The message appears when the browser finds no further match for the text and case setting in
    // the dialog.
    if (!Corvessa->Find(FindDialog->FindText, FindDialog->MatchCase))
        MessageDlg("No further occurances of \"" + FindDialog->FindText + "\"", mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
}

// Refreshes the commands when the Edit menu is clicked: Copy needs a selection, while Select All
// and Find need an active viewer with a document loaded.
void TBrovaneHTTPFormAugust1999::Edit1Click(TObject*) {
    TQuellon* active = Corvessa->GetActiveViewer();
    const bool document = active != nullptr && !active->GetCurrentFile().empty();
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Copy1"))
        item->SetEnabled(Corvessa->SelLength() > 0);
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "SelectAll1")) item->SetEnabled(document);
    if (TMenuItem* item = ItemNamed(MainMenu1->Items(), "Find1")) item->SetEnabled(document);
}

void TBrovaneHTTPFormAugust1999::SelectAll1Click(TObject*) {
    Corvessa->SelectAll();
}

void TBrovaneHTTPFormAugust1999::Copy1Click(TObject*) {
    Corvessa->CopyToClipboard();
}
