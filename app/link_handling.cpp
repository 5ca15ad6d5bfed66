#include "app/link_handling.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/document/url_file_name.h"
#include "frames/url_helpers.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"
#include "platform/system/shell.h"

namespace {

// File names, parameter texts and command lines of a link are at most this long.
constexpr size_t kMaxLinkText = 255;

// The parameter text as an argument vector: words split at blanks.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // Blanks in a row give no empty words. Quotes have no meaning here: a quoted text with
            // a blank inside becomes two words that keep their quote signs.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Both paths are resolved before they are compared, so "/lex/../bin/x.exe" is judged as
// "/bin/x.exe" and a symbolic link by where it leads. An empty folder or a path that cannot be
// resolved answers false.
bool InsideFolder(const std::string& file, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const auto f = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    const auto d = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    std::string fs = f.string();
    std::string ds = d.string();
    // With the slash at its end, the folder "/lex" does not match the file "/lex2/a.exe".
    if (ds.empty() || ds.back() != '/') ds += '/';
    return fs.size() > ds.size() && fs.compare(0, ds.size(), ds) == 0 &&
           std::filesystem::is_regular_file(f, ec);
}

// Builds a fresh record, so nothing the caller has already put into its own, such as File, goes
// out with a refusal.
TLinkDecision Refuse(const std::string& why) {
    TLinkDecision d;
    d.Action = TLinkAction::Refused;
    d.Refusal = why;
    return d;
}

}  // namespace

bool IsLocalOrigin(const std::string& URL) {
    if (URL.empty()) return true;
    const std::string p = LowerCase(ExtractProtocol(URL));
    return p == "file" || p == "res" || p == "zip";
}

bool IsLocalDocumentURL(const std::string& URL) {
    const std::string p = LowerCase(ExtractProtocol(URL));
    return p == "file" || p == "zip";
}

std::string MailtoWithoutAttachments(const std::string& URL) {
    const size_t q = URL.find('?');
    if (q == std::string::npos) return URL;
    std::string kept;
    size_t start = q + 1;
    while (start <= URL.size()) {
        size_t end = URL.find('&', start);
        if (end == std::string::npos) end = URL.size();
        const std::string pair = URL.substr(start, end - start);
        const std::string name = LowerCase(PercentDecodedQuery(pair.substr(0, pair.find('='))));
        if (!pair.empty() && name.rfind("attach", 0) != 0) {
            kept += kept.empty() ? "" : "&";
            kept += pair;
        }
        start = end + 1;
    }
    return URL.substr(0, q) + (kept.empty() ? "" : "?" + kept);
}

std::string SuggestedDownloadName(const std::string& URL) {
    std::string path = URL.substr(0, URL.find_first_of("?#"));
    std::string name = PercentDecodedPath(path.substr(path.find_last_of("/\\") + 1));
    // An escaped slash must not make a folder of the name.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
               name.end());
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

TLinkDecision DecideLinkClick(const std::string& URL, const std::vector<std::string>& DocumentURLs,
                              const std::string& LexiconFolder) {
    TLinkDecision d;
    const std::string protocol = LowerCase(ExtractProtocol(URL));
    const std::string ext = LowerCase(ExtractURLExtension(URL));
    if (protocol == "mailto") {
        d.Action = TLinkAction::OpenMail;
        d.Target = MailtoWithoutAttachments(URL);
        return d;
    }
    if (protocol == "http") {
        if (ext == "zip" || ext == "exe") {
            d.Action = TLinkAction::Download;
            d.Target = URL;
        }
        return d;
    }
    // Sounds, programs and videos are started rather than shown.
    const bool started = ext == "wav" || ext == "exe" || ext == "mid" || ext == "avi";
    // A page from the web shows no local document, in no frame.
    const bool fromWeb = std::any_of(DocumentURLs.begin(), DocumentURLs.end(),
                                     [](const std::string& doc) { return !IsLocalOrigin(doc); });
    if (fromWeb && (protocol == "zip" || (protocol == "file" && !started)))
        return Refuse("Not opened: a page from the web cannot open " + URL.substr(0, kMaxLinkText));
    if (protocol != "file" || !started) return d;

    // The file part ends at the first blank or, without one, at the first "?".
    size_t split = URL.find(' ');
    if (split == std::string::npos) split = URL.find('?');
    const std::string filePart = URL.substr(0, split);
    std::string parameters =
        split == std::string::npos ? std::string() : URL.substr(split + 1, kMaxLinkText);
    const std::string name = UrlToFileName(filePart);

    if (fromWeb || DocumentURLs.empty())
        return Refuse("Not started: a page from the web cannot open " + name);
    // A cut name could name another file: too long a name starts nothing.
    if (name.size() > kMaxLinkText) return Refuse("Not started: the file name is too long");

    // Lexicons written on Windows spell their file names in any case: the
    // file is found as every other file name is, and the folder check runs
    // on the file found.
    d.File = ResolveFileName(name);
    if (ext == "wav") {
        d.Action = TLinkAction::PlaySound;
    } else if (ext == "exe") {
        if (!InsideFolder(d.File, ResolveFileName(LexiconFolder)))
            return Refuse("Not started: " + name + " is not a program of the lexicon folder");
        d.Action = TLinkAction::RunProgram;
        d.Arguments = SplitArguments(parameters);
    } else {
        d.Action = TLinkAction::PlayMedia;
    }
    return d;
}

TLinkLauncher TLinkLauncher::System() {
    TLinkLauncher l;
    l.OpenURL = ShellOpenURL;
    l.StartProgram = ::StartProgram;
    l.PlaySound = PlaySoundFile;
    l.OpenMedia = ShellOpenFile;
    return l;
}
