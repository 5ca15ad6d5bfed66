#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/image_jobs.h"
#include "app/link_handling.h"
#include "app/string_columns.h"
#include "fetch/cookie_list.h"
#include "fetch/url_connection.h"
#include "frames/corvessa.h"
#include "platform/runtime/list.h"
#include "platform/system/program_start.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/forms.h"
#include "platform/windowing/gauge.h"
#include "platform/windowing/list_box.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/popup_menu.h"
#include "platform/windowing/splitter.h"
#include "platform/windowing/text_controls.h"
#include "platform/windowing/timer.h"
#include "viewer/quellon.h"

class TAboutBox;

// The window's private messages.
constexpr UINT WM_GETURL = WM_USER + 124;
constexpr UINT WM_DOWNLOADLINK = WM_USER + 125;
constexpr UINT WM_ABORTDOCUMENT = WM_USER + 126;

class TPrintDialog;

// The lexicon viewer's one window: the entry list, the splitter, the frame
// browser and the status bar, with the hidden tool panel and menus. The
// window owns (as components) every control, the string columns of the
// index and the browser; DocStream and DocConnection belong to it as well.
//
// Files: main_form.cpp builds the window and runs its life (create, show,
// close, destroy, the exception handler); entry_list.cpp reads index.idx and
// opens entries; document_requests.cpp answers the browser's document
// requests; busy_state.cpp keeps the busy and idle states and loads the URL box;
// image_requests.cpp answers image requests; navigation.cpp holds back,
// forward, reload and the history menu; new_window.cpp opens links meant for
// another window.
class TBrovaneHTTPFormAugust1999 : public TForm {
  public:
    // Builds the stored window and runs FormCreate. Arguments are the
    // program's command-line arguments after the program name.
    explicit TBrovaneHTTPFormAugust1999(TComponent* AOwner,
                                        std::vector<std::string> Arguments = {});
    ~TBrovaneHTTPFormAugust1999() override;

    // The window's components, as the stored window names them.
    TPanel* Panel1;
    TButton* BackButton;
    TButton* FwdButton;
    TButton* ReloadButton;
    TLabel* Label1;
    TComboBox* URLComboBox;
    TBitBtn* CancelButton;
    TButton* SaveURL;
    TQuellon* loop;
    TPanel* Panel3;
    TListBox* ListBox1;
    TSplitter* Splitter2;
    TPanel* Panel4;
    TCorvessa* Corvessa;
    TPanel* Panel2;
    TTextPanel* Status1;
    TTextPanel* Status2;
    TGauge* Gauge;
    TTextPanel* Status3;
    TTimer* Timer;
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Print1;
    TMenuItem* N1;
    TMenuItem* Exit1;
    TMenuItem* HistoryMenuItem;
    TMenuItem* PrintPreview = nullptr;
    TPrintDialog* PrintDialog = nullptr;

    // Printing and the preview (print_commands.cpp).
    void InstallPrintCommands();
    void File1Click(TObject* Sender);
    void Print1Click(TObject* Sender);
    void PrintPreviewClick(TObject* Sender);
    void PrintHeader(TObject* Sender, TCanvas* Canvas, int NumPage, int W, int H,
                     bool& StopPrinting);
    void PrintFooter(TObject* Sender, TCanvas* Canvas, int NumPage, int W, int H,
                     bool& StopPrinting);
    void DemoInformation1Click(TObject* Sender);

    // The About box and the proxy dialog (dialog_commands.cpp).
    void InstallDialogCommands();
    void About1Click(TObject* Sender);
    void Proxy1Click(TObject* Sender);
    // Made at start-up, owned by the window.
    TAboutBox* AboutBox = nullptr;

    // Life of the window.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    void ApplicationException(TObject* Sender, Exception& E);
    void Exit1Click(TObject* Sender);
    void DeleteCacheClick(TObject* Sender);

    // The lexicon index and the entry list.
    void LoadIndexFile(const std::string& FileName);
    void ListBox1Click(TObject* Sender);
    void OpenEntryURL(const std::string& URL);
    // Answers whether an entry of that name (in any letter case) was found.
    bool SelectEntryByName(const std::string& Name);
    void FormKeyPress(TObject* Sender, char& Key);
    // The page shown (a viewer of the browser, not a field of its forms) has the focus.
    bool PageFocused() const;

    // Document requests of the browser.
    void HandleGetPostRequest(TObject* Sender, bool IsGet, const std::string& URL,
                              const std::string& Query, bool Reload, std::string& NewURL,
                              ThtmlFileType& DocType, TMemoryStream*& Stream);
    // One response header line of the connection of a document request.
    void HTTPHeaderData(TURLConnection* Connection);
    void HTTPDocData1(TURLConnection* Connection, const void* Buffer, int Len);
    void WMAbortDocument();
    void SetProgress(int Done, int Total);

    // The busy state and the one road of every load.
    void GetButtonClick(TObject* Sender);
    void EnterBusyState();
    void EnterIdleState();
    void CheckIdle();
    void Processing(TObject* Sender, bool ProcessingOn);
    void CancelButtonClick(TObject* Sender);
    void Status2Resize(TObject* Sender);

    // Images of the documents: local ones at once, web ones queued
    // (image_requests.cpp).
    void GetImageRequest(TObject* Sender, const std::string& SRC, TMemoryStream*& Stream);
    void StartImageJobs();
    void ImageJobDone(TObject* Sender, THttpRequest RqType, uint16_t Error);
    void TimerTimer(TObject* Sender);
    void ViewerClear(TObject* Sender);
    void FreeImageWork();
    std::vector<std::unique_ptr<ImageRec>> PendingImages;
    std::vector<std::unique_ptr<TImageHTTP>> ImageJobs;
    std::vector<std::unique_ptr<ImageRec>> FinishedImages;
    // Pictures still waiting, downloading or to be handed to their viewer.
    bool ImagesOutstanding() const {
        return !PendingImages.empty() || !ImageJobs.empty() || !FinishedImages.empty();
    }
    // The connection of the latest local image: the viewer reads its stream
    // during the request, and it never touches the document's connection.
    std::unique_ptr<TURLConnection> ImageConnection;
    int64_t ImageSizeCap = 16 * 1024 * 1024;
    unsigned ImageTimeoutMs = 60000;
    // Called after each image was handed to its viewer (tests and the
    // benchmark watch it).
    std::function<void(const ImageRec& Rec)> OnImageInserted;

    // Back, forward, reload, the image switch, the URL box and the history
    // menu (navigation.cpp).
    void BackButtonClick(TObject* Sender);
    void FwdButtonClick(TObject* Sender);
    void ReloadClick(TObject* Sender);
    void ShowImagesClick(TObject* Sender);
    void SaveURLClick(TObject* Sender);
    void URLComboBoxKeyPress(TObject* Sender, char& Key);
    void URLComboBoxClick(TObject* Sender);
    void HistoryChange(TObject* Sender);
    void HistoryItemClick(TObject* Sender);
    // Escape is Stop while the window is busy: answers whether it was used.
    bool StopKey(char& Key);

    // A link for a window that does not exist: a new window shows it.
    void BlankWindowRequest(TObject* Sender, const std::string& Target, const std::string& URL);
    // A full URL in a window of its own: a mail link goes to the mail
    // handler instead, and a URL that a new window would not take for one
    // (no "://") starts nothing.
    void OpenInOwnWindow(const std::string& URL);
    // Starts the program anew with these arguments (tests watch it).
    std::function<bool(const std::vector<std::string>& Arguments)> StartNewWindow =
        StartThisProgram;

    // Links, downloads, the pop-up menu, dropped files and the edit commands
    // (window_links.cpp).
    void BuildLinkHandling();
    void HotSpotTargetCovered(TObject* Sender, const std::string& Target, const std::string& URL);
    void HotSpotTargetClick(TObject* Sender, const std::string& Target, const std::string& URL,
                            bool& Handled);
    void WMDownloadLink();
    void RightClick(TObject* Sender, TRightClickParameters* Parameters);
    void SaveImageAsClick(TObject* Sender);
    void OpenInNewWindowClick(TObject* Sender);
    void WMDropFiles(const std::vector<std::string>& FileNames);
    void Openfile1Click(TObject* Sender);
    void Find1Click(TObject* Sender);
    void FindDialogFind(TObject* Sender);
    void Edit1Click(TObject* Sender);
    void SelectAll1Click(TObject* Sender);
    void Copy1Click(TObject* Sender);
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* SaveImageAs = nullptr;
    TMenuItem* OpenInNewWindow = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TFindDialog* FindDialog = nullptr;
    std::string DownloadURL;
    TImageObj* RightClickImage = nullptr;
    std::string ImageURL;
    std::string LinkURL;
    // Where linked mail, sounds, media and programs go (tests record them).
    TLinkLauncher Launcher = TLinkLauncher::System();
    // Runs the download window on the chosen file (tests watch it).
    std::function<void(const std::string& FileName, const std::string& URL)> RunDownload;

    void WndProc(TMessage& Message) override;

    // The fields of the window.
    std::string DocBaseURL;
    std::string NewURL;
    std::string LocalFileURL;
    bool Reloading = false;
    std::unique_ptr<TCookieList> CookieList;
    bool AbortRequested = false;
    std::string ContentTypeError;
    int ImagesRequested = 0;
    int ImagesDone = 0;
    std::unique_ptr<TMemoryStream> DocStream;
    std::unique_ptr<TURLConnection> DocConnection;
    std::string ProxyHost;
    std::string ProxyPort;
    std::string LastListURL;
    TBvstringcolums* IndexColumns = nullptr;
    std::string IndexFolder;
    uint32_t LastKeyTime = 0;
    std::string TypeAheadPrefix;
    // The program's folder + "33Cache/": the cookie file's folder.
    std::string CacheDir;

    // The folder opened without a first argument: "Lexikon" beside the
    // program, else the one of the source tree the program was built from.
    static std::string DefaultLexiconFolder();
    // The folder used without a first argument (tests name another).
    std::string DefaultLexicon = DefaultLexiconFolder();
    // A first argument naming a URL (of a window opened for a link) rather
    // than a lexicon folder: such a start joins the running window.
    static bool IsURLArgument(const std::string& Argument);
    // Makes the connection of a document request (tests hand in their own).
    std::function<std::unique_ptr<TURLConnection>(const std::string& URL)> ConnectionFactory =
        TURLConnection::GetConnection;
    // How the index open waits between attempts (tests make it instant).
    TRetryWait IndexRetryWait = PollingRetryWait;
    // The largest index read: far above any lexicon's, far below what would
    // hold the window up.
    static constexpr int64_t MaxIndexFileSize = 32 * 1024 * 1024;
    // The message shown when the lexicon or its index cannot be read (empty
    // when all went well), also written into the status bar.
    std::string LexiconProblem;

  private:
    void BuildWindow();
    void BindImageRequests();
    void BindNavigation();
    void ReleaseRetiredJobs();
    // Jobs whose download ended: freed from the message loop, never inside
    // their own connection's completion event.
    std::vector<std::unique_ptr<TImageHTTP>> retiredJobs_;
    HWND imageWindow_ = nullptr;
    // Gets or posts U through the connection into DocStream; failures become
    // the user's message or the frame's error page.
    void FetchDocument(TObject* Sender, TURLConnection* connection, bool IsGet,
                       const std::string& U, const std::string& Query, ThtmlFileType& DocType);
    // Shows a text in place of the document: the reason the list is empty.
    void ShowLexiconProblem(const std::string& Message);

    std::vector<std::string> arguments_;
    // Document requests running now (a fetch pumps messages, so a request can
    // arrive inside another); the close waits until the last has unwound.
    int requestDepth_ = 0;
    // Loads the user asked for (the URL box, an entry, a dropped or chosen
    // file, back, forward, reload, the history) are under way: a local
    // document may come even while a web page is shown.
    int userLoads_ = 0;
    struct UserLoad {
        explicit UserLoad(TBrovaneHTTPFormAugust1999* f) : form(f) { ++form->userLoads_; }
        ~UserLoad() { --form->userLoads_; }
        UserLoad(const UserLoad&) = delete;
        UserLoad& operator=(const UserLoad&) = delete;
        TBrovaneHTTPFormAugust1999* form;
    };
    // Whether the document request of Sender (the browser or one of its
    // frames) is made in a web page's name, not the user's.
    bool AskedByWebPage(TObject* Sender);
    bool closePending_ = false;
    std::vector<std::unique_ptr<TURLConnection>> retiredConnections_;
    // The URL whose response header is being read, and the location that
    // the next response of a redirection chain will come from.
    std::string responseURL_;
    std::string pendingLocation_;
    // The first paint of each load is logged when LEXIKON_PAINT_LOG is set.
    void WatchFirstPaint(const std::string& URL);
    TQuellon* paintWatched_ = nullptr;
    std::string paintWatchURL_;
};
