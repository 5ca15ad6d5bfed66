#pragma once

#include <functional>
#include <string>
#include <vector>

// What the window does with a clicked link the browser offers it first. The
// decision is a pure function of the link, the page it was clicked on and
// the lexicon folder, so every rule can be checked without starting anything.
//
// Safety: only a document of local origin (file, res, zip) may start a
// program, play a sound or open a media file; a program must lie inside the
// lexicon folder, and gets its parameters as an argument vector, never
// through a shell; a sound or media file is its player's one argument.
enum class TLinkAction {
    LeaveToBrowser,  // the browser loads it
    OpenMail,        // the desktop's mail handler gets Target
    Download,        // a web archive or program: the save dialog, then the download window
    PlaySound,       // the sound player gets File
    RunProgram,      // File runs with Arguments
    PlayMedia,       // the desktop's media handler gets File
    Refused          // handled, nothing started; Refusal says why
};

struct TLinkDecision {
    TLinkAction Action = TLinkAction::LeaveToBrowser;
    std::string Target;  // the URL handed on (mail, download)
    std::string File;
    std::vector<std::string> Arguments;
    std::string Refusal;  // the status bar's text for a refused link
    bool Handled() const { return Action != TLinkAction::LeaveToBrowser; }
};

// DocumentURLs: the document the link was clicked in and the page around it
// (a frame's page); every one must be of local origin to start anything.
TLinkDecision DecideLinkClick(const std::string& URL, const std::vector<std::string>& DocumentURLs,
                              const std::string& LexiconFolder);

// A document of local origin (file, res, zip), or none (empty).
bool IsLocalOrigin(const std::string& URL);
// A URL of the local disk (file, or a member of a local zip archive): a page
// from the web never opens one, as a link or as a frame.
bool IsLocalDocumentURL(const std::string& URL);

// A mailto URL without the parameters that would attach files.
std::string MailtoWithoutAttachments(const std::string& URL);

// The name offered in the save dialog for a download: the last part of the
// URL's path without query or fragment, never a folder or "..";
// "download" when nothing usable remains.
std::string SuggestedDownloadName(const std::string& URL);

// Where a link's action goes; the program's own start the desktop handlers,
// tests put recorders in.
struct TLinkLauncher {
    std::function<bool(const std::string& URL)> OpenURL;
    std::function<bool(const std::string& Program, const std::vector<std::string>& Arguments)>
        StartProgram;
    std::function<bool(const std::string& File)> PlaySound;
    std::function<bool(const std::string& File)> OpenMedia;
    // The desktop's handlers.
    static TLinkLauncher System();
};
