#include "app/main_form.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_exceptions.h"
#include "app/new_control.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/files.h"
#include "platform/windowing/application.h"
#include "platform/windowing/messages.h"

namespace {

// The owner is passed on to the item's constructor, while the parent decides which menu shows it.
// Items appear in the order of the calls, and the returned item lets a caller chain one more
// setting.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::string& name,
                   const std::string& caption, bool visible = true) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetVisible(visible);
    parent->Add(item);
    return item;
}

}  // namespace

TBrovaneHTTPFormAugust1999::TBrovaneHTTPFormAugust1999(TComponent* AOwner,
                                                       std::vector<std::string> Arguments)
    : TForm(AOwner), arguments_(std::move(Arguments)) {
    // The order matters: FormCreate uses components such as Status1, Corvessa and HistoryMenuItem,
    // which BuildWindow creates.
    BuildWindow();
    FormCreate(this);
}

TBrovaneHTTPFormAugust1999::~TBrovaneHTTPFormAugust1999() {
    // OnDestroy runs while the components are still there.
    if (OnDestroy) {
        // The handler is moved to a local and the member cleared before the call, so it stays
        // alive while it runs and cannot be started a second time.
        TNotifyEvent handler = std::move(OnDestroy);
        OnDestroy = nullptr;
        handler(this);
    }
}

// The stored window: its settings and components, top to bottom and left to right.
void TBrovaneHTTPFormAugust1999::BuildWindow() {
    SetName("BrovaneHTTPFormAugust1999");
    SetCaption("Browser");
    SetBounds(Left(), Top(), 848, 588);
    SetPosition(poScreenCenter);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    SetKeyPreview(true);

    // The tool panel with the URL box, hidden with everything in it.
    Panel1 = NewControl<TPanel>(this, this, "Panel1");
    Panel1->SetVisible(false);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(41);
    BackButton = NewControl<TButton>(this, Panel1, "BackButton");
    BackButton->SetCaption("Back");
    BackButton->SetEnabled(false);
    BackButton->SetBounds(8, 8, 41, 25);
    FwdButton = NewControl<TButton>(this, Panel1, "FwdButton");
    FwdButton->SetCaption("Fwd");
    FwdButton->SetEnabled(false);
    FwdButton->SetBounds(52, 8, 41, 25);
    ReloadButton = NewControl<TButton>(this, Panel1, "ReloadButton");
    ReloadButton->SetCaption("Reload");
    ReloadButton->SetEnabled(false);
    ReloadButton->SetBounds(96, 8, 49, 25);
    Label1 = NewControl<TLabel>(this, Panel1, "Label1");
    Label1->SetCaption("URL");
    Label1->SetBounds(152, 12, 25, 17);
    URLComboBox = NewControl<TComboBox>(this, Panel1, "URLComboBox");
    URLComboBox->SetBounds(180, 10, 420, 21);
    CancelButton = NewControl<TBitBtn>(this, Panel1, "CancelButton");
    CancelButton->SetCaption("Stop");
    CancelButton->SetEnabled(false);
    CancelButton->SetCancel(true);
    CancelButton->SetBounds(608, 8, 57, 25);
    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
    SaveURL = NewControl<TButton>(this, Panel1, "SaveURL");
    SaveURL->SetCaption("Save URL");
    SaveURL->SetBounds(672, 8, 65, 25);
    loop = NewControl<TQuellon>(this, Panel1, "loop");
    loop->SetBounds(744, 9, 25, 23);
    loop->SetBorderStyle(htNone);
    loop->SetScrollBars(ssNone);
    loop->SetMarginHeight(0);
    loop->SetMarginWidth(0);
    loop->SetViewImages(true);
    loop->SetHistoryMaxCount(0);
    loop->SetVisible(false);

    // The entry list on the left.
    Panel3 = NewControl<TPanel>(this, this, "Panel3");
    Panel3->SetBounds(0, 0, 327, 400);
    Panel3->SetAlign(alLeft);
    ListBox1 = NewControl<TListBox>(this, Panel3, "ListBox1");
    ListBox1->SetAlign(alClient);
    ListBox1->Font().SetName("Arial");
    ListBox1->Font().SetHeight(-16);
    ListBox1->Font().SetStyle(TFontStyles{fsBold});
    ListBox1->SetItemHeight(19);
    ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };

    Splitter2 = NewControl<TSplitter>(this, this, "Splitter2");
    Splitter2->SetBounds(327, 0, 20, 400);
    Splitter2->SetAlign(alLeft);

    // The browser fills the rest.
    Panel4 = NewControl<TPanel>(this, this, "Panel4");
    Panel4->SetAlign(alClient);
    Corvessa = NewControl<TCorvessa>(this, Panel4, "Corvessa");
    Corvessa->SetAlign(alClient);
    Corvessa->SetDefBackground(clWhite);
    Corvessa->SetDefFontName("Times New Roman");
    Corvessa->SetDefPreFontName("Courier New");
    Corvessa->SetHistoryMaxCount(0);
    Corvessa->SetPrintMarginLeft(2.0);
    Corvessa->SetPrintMarginRight(2.0);
    Corvessa->SetPrintMarginTop(2.0);
    Corvessa->SetPrintMarginBottom(3.0);
    Corvessa->SetptOptions(TPellatineOptions{ptMetaRefresh});
    Corvessa->OnProcessing = [this](TObject* s, bool on) { Processing(s, on); };
    Corvessa->OnBlankWindowRequest = [this](TObject* s, const std::string& target,
                                            const std::string& url) {
        BlankWindowRequest(s, target, url);
    };

    // The status bar of three fields; the gauge shows while a load runs.
    Panel2 = NewControl<TPanel>(this, this, "Panel2");
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(29);
    Status1 = NewControl<TTextPanel>(this, Panel2, "Status1");
    Status1->SetBounds(0, 0, 216, 29);
    Status1->SetAlign(alLeft);
    Status1->SetAlignment(taLeftJustify);
    Status1->SetBevelOuter(bvLowered);
    Status2 = NewControl<TTextPanel>(this, Panel2, "Status2");
    Status2->SetBounds(216, 0, 143, 29);
    Status2->SetAlign(alLeft);
    Status2->SetBevelOuter(bvLowered);
    Status2->OnResize = [this](TObject* s) { Status2Resize(s); };
    Gauge = NewControl<TGauge>(this, Status2, "Gauge");
    Gauge->SetMinValue(0);
    Gauge->SetMaxValue(100);
    Gauge->SetShowText(false);
    Gauge->SetForeColor(clBtnShadow);
    Gauge->SetVisible(false);
    Status3 = NewControl<TTextPanel>(this, Panel2, "Status3");
    Status3->SetAlign(alClient);
    Status3->SetAlignment(taLeftJustify);
    Status3->SetBevelOuter(bvLowered);
    Status2Resize(Status2);

    Timer = new TTimer(this);
    Timer->SetName("Timer");
    Timer->SetEnabled(false);
    Timer->SetInterval(100);

    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    TMenuItem* bar = MainMenu1->Items();
    File1 = NewItem(this, bar, "File1", "&Datei");
    NewItem(this, File1, "Openfile1", "&Open local file", false)->SetShortCut(VK_F1 + 2);
    NewItem(this, File1, "PrintPreview", "Print Pre&view", false)->SetEnabled(false);
    Print1 = NewItem(this, File1, "Print1", "&Drucken");
    N1 = NewItem(this, File1, "N1", "-");
    Exit1 = NewItem(this, File1, "Exit1", "E&xit");
    Exit1->OnClick = [this](TObject* s) { Exit1Click(s); };
    InstallPrintCommands();
    TMenuItem* edit = NewItem(this, bar, "Edit1", "&Edit", false);
    NewItem(this, edit, "Find1", "&Find")->SetShortCut(scCtrl | 'F');
    TMenuItem* copy = NewItem(this, edit, "Copy1", "&Copy");
    copy->SetShortCut(scCtrl | 'C');
    // The desktop's other copy key copies as well.
    copy->SetSecondaryShortCuts({static_cast<TShortCut>(scCtrl | VK_INSERT)});
    NewItem(this, edit, "N2", "-");
    NewItem(this, edit, "SelectAll1", "&Select all");
    HistoryMenuItem = NewItem(this, bar, "HistoryMenuItem", "&History", false);
    TMenuItem* options = NewItem(this, bar, "Options1", "&Options", false);
    NewItem(this, options, "Proxy1", "&Proxy...");
    NewItem(this, options, "DeleteCache1", "&Delete Cache")->OnClick = [this](TObject* s) {
        DeleteCacheClick(s);
    };
    NewItem(this, options, "ShowImages", "&Show images")->SetChecked(true);
    TMenuItem* help = NewItem(this, bar, "Help1", "&Help", false);
    help->SetShortCut(VK_F1);
    NewItem(this, help, "DemoInformation1", "Demo Information")->OnClick = [this](TObject* s) {
        DemoInformation1Click(s);
    };
    NewItem(this, help, "About1", "About");
    SetMenu(MainMenu1);
    InstallDialogCommands();

    BuildLinkHandling();

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnKeyPress = [this](TObject* s, char& k) {
        if (!StopKey(k)) FormKeyPress(s, k);
    };
}

void TBrovaneHTTPFormAugust1999::FormCreate(TObject*) {
    // Two columns that run in parallel: column 0 holds the entry names shown in the list, column 1
    // the file of the entry in the same row. ListBox1Click relies on equal row numbers in both.
    IndexColumns = new TBvstringcolums(this, 2);
    SetTop(Top() / 2);
    // A screen wider than 800 gets a fixed size; a smaller one gets a share of itself. At 800 by
    // 600 the window becomes 720 wide and 525 high. The multiplication comes first, as dividing
    // first in whole numbers would lose the remainder.
    if (ScreenWidth() > 800) {
        SetWidth(850);
        SetHeight(600);
    } else {
        SetLeft(Left() / 2);
        SetWidth(ScreenWidth() * 9 / 10);
        SetHeight(ScreenHeight() * 7 / 8);
    }
    CacheDir = ProgramDir() + "33Cache/";
    Status1->SetCaption("");
    CookieList = std::make_unique<TCookieList>(CacheDir);
    DocStream = std::make_unique<TMemoryStream>();
    Corvessa->OnGetPostRequest = [this](TObject* s, bool isGet, const std::string& url,
                                        const std::string& query, bool reload, std::string& newURL,
                                        ThtmlFileType& docType, TMemoryStream*& stream) {
        HandleGetPostRequest(s, isGet, url, query, reload, newURL, docType, stream);
    };
    Corvessa->SetHistoryMaxCount(15);
    // One hidden item for each of the 15 history places set above, put in front of whatever the
    // menu holds. The tag keeps the item's index, so one handler can tell the items apart.
    for (int i = 0; i < 15; ++i) {
        auto* item = new TMenuItem(HistoryMenuItem);
        HistoryMenuItem->Insert(i, item);
        item->SetVisible(false);
        item->SetTag(i);
    }
    // The busy animation; without it the window works as well (it is hidden).
    try {
        if (auto connection = TURLConnection::GetConnection("res:///circle3.gif")) {
            connection->Get("res:///circle3.gif");
            // The stream is reached through the connection, so the picture is loaded while the
            // connection is still in scope. A failure on the way is swallowed and the window opens
            // without the animation.
            if (TMemoryStream* s = connection->OutputStream()) {
                s->SetPosition(0);
                loop->LoadFromStream("res:///circle3.gif", s, ImgType);
            }
        }
    } catch (const Exception&) {
    }
    // StartImageJobs hands this port, together with ProxyHost, to the connection of each image
    // download.
    ProxyPort = "80";
    BindImageRequests();
    BindNavigation();
    // Application is not part of this window and the handler captures the window, so FormDestroy
    // has to clear it again.
    Application->OnException = [this](TObject* s, Exception& e) { ApplicationException(s, e); };
}

std::string TBrovaneHTTPFormAugust1999::DefaultLexiconFolder() {
    const std::string beside = ProgramDir() + "Lexikon";
    if (DirectoryExists(beside)) return beside;
#ifdef LEX_SOURCE_LEXICON
    if (DirectoryExists(LEX_SOURCE_LEXICON)) return LEX_SOURCE_LEXICON;
#endif
    // Returned even though it does not exist, so that FormShow can name the expected folder in its
    // message.
    return beside;
}

bool TBrovaneHTTPFormAugust1999::IsURLArgument(const std::string& Argument) {
    return Argument.find("://") != std::string::npos;
}

void TBrovaneHTTPFormAugust1999::FormShow(TObject*) {
    const std::string argument1 = arguments_.size() > 0 ? arguments_[0] : std::string();
    const std::string argument2 = arguments_.size() > 1 ? arguments_[1] : std::string();
    // A first argument that is a URL (a window opened for a link) shows that
    // URL over the default lexicon.
    const bool urlArgument = IsURLArgument(argument1);
    IndexFolder = DefaultLexicon;
    if (!argument1.empty() && !urlArgument) IndexFolder = argument1;
    // Entry URLs are absolute: a relative folder is taken from where the program started.
    IndexFolder = ExpandFileName(IndexFolder);
    while (IndexFolder.size() > 1 && IndexFolder.back() == '/') IndexFolder.pop_back();
    if (DirectoryExists(IndexFolder) && SetCurrentDir(IndexFolder)) {
        LoadIndexFile(IndexFolder + "/index.idx");
    } else {
        const std::string problem =
            "The lexicon folder " + IndexFolder + " does not exist or cannot be opened.";
        if (!urlArgument) {
            ShowLexiconProblem(problem);
            return;
        }
        // A window for a link needs no lexicon: it says so only in its status bar.
        LexiconProblem = problem;
        Status3->SetCaption(problem);
    }
    if (urlArgument)
        OpenEntryURL(argument1);
    else if (!argument2.empty())
        // The command line comes in the system's UTF-8, the index in the
        // lexicon's single-byte code page.
        SelectEntryByName(argument2) || SelectEntryByName(Utf8ToAnsi(argument2));
}

// Reports without throwing: the exception object only carries the text to the message display, and
// the caller goes on afterwards. The text also stays in LexiconProblem and in the status bar.
void TBrovaneHTTPFormAugust1999::ShowLexiconProblem(const std::string& Message) {
    LexiconProblem = Message;
    Status3->SetCaption(Message);
    Application->ShowException(EInOutError(Message));
}

void TBrovaneHTTPFormAugust1999::FormCloseQuery(TObject*, bool& CanClose) {
    // A fetch waits inside a request of the browser: the window goes once it
    // has unwound (the abort makes that quick).
    if (requestDepth_ > 0) {
        // Set before the abort, so that an exception the aborted fetch raises already finds the
        // flag and ApplicationException keeps quiet about it.
        closePending_ = true;
        if (DocConnection) DocConnection->Abort();
        CanClose = false;
    }
}

void TBrovaneHTTPFormAugust1999::FormClose(TObject*, TCloseAction&) {
    if (DocConnection) DocConnection->Abort();
    // Drops waiting, running and finished images. Jobs already retired are not touched here; they
    // go with their posted message or, at the latest, in FormDestroy.
    FreeImageWork();
}

void TBrovaneHTTPFormAugust1999::FormDestroy(TObject*) {
    // The order from here on is handlers first, then the work they serve, then the helper window,
    // so that no event starts image work on a window that is half gone.
    if (Application->OnException) Application->OnException = nullptr;
    // Nothing of the image work may run while the components go.
    Corvessa->OnViewerClear = nullptr;
    Corvessa->SetOnImageRequest(nullptr);
    Timer->OnTimer = nullptr;
    FreeImageWork();
    // The message that normally frees these jobs goes to imageWindow_, which is removed next and
    // could no longer deliver it, so they are freed directly.
    ReleaseRetiredJobs();
    if (imageWindow_ != nullptr) DeallocateHWnd(imageWindow_);
    // Cleared so that a second run would not release the same handle again.
    imageWindow_ = nullptr;
    ImageConnection.reset();
    DocConnection.reset();
    DocStream.reset();
}

void TBrovaneHTTPFormAugust1999::ApplicationException(TObject*, Exception& E) {
    // A close is under way: the aborted fetch has nothing to tell.
    if (closePending_) return;
    // Told apart by the type at run time: this kind is shown as a plain message and also clears
    // the abort request. Other exceptions go to the application's own display and leave
    // AbortRequested as it is.
    if (dynamic_cast<ESpecialException*>(&E) != nullptr) {
        ShowMessage(E.Message);
        AbortRequested = false;
        return;
    }
    Application->ShowException(E);
}

void TBrovaneHTTPFormAugust1999::Exit1Click(TObject*) {
    // Goes the same way as closing the window by hand, so FormCloseQuery can still put it off
    // while a request is running.
    Close();
}

void TBrovaneHTTPFormAugust1999::DeleteCacheClick(TObject*) {}

// The window's own messages are answered here with result 0 and do not reach the base class.
// Everything else must be passed on, or the window would lose its normal behaviour.
void TBrovaneHTTPFormAugust1999::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_ABORTDOCUMENT:
            WMAbortDocument();
            Message.Result = 0;
            return;
        case WM_DOWNLOADLINK:
            WMDownloadLink();
            Message.Result = 0;
            return;
        case WM_GETURL:
            // The same call OpenEntryURL makes directly, here run from the message loop, after the
            // code that posted the message has returned.
            GetButtonClick(this);
            Message.Result = 0;
            return;
        default:
            TForm::WndProc(Message);
    }
}
