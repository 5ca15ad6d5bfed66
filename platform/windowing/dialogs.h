#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

// The common dialogs: file save and open, and find. Every file dialog goes
// through one hook, as message boxes do, so tests and headless runs answer
// it; without a hook the toolkit's dialog asks the user (headless: cancelled).

enum TFileDialogKind { fdSave, fdOpen };

struct TFileDialogRequest {
    TFileDialogKind Kind = fdSave;
    std::string Title;
    std::string InitialDir;
    std::string Filter;
    // In: the suggested name; out: the chosen file (a full path).
    std::string FileName;
};

// The toolkit's filters for a filter text of the class library's kind,
// "description|patterns|description|patterns" with patterns apart by ";":
// one "description (pattern pattern)" each, and "*.*" as "*" (every file,
// also one without an extension).
std::vector<std::string> FileDialogFilters(const std::string& Filter);

// Answers whether the user confirmed; the hook may change Request.FileName.
using TFileDialogHook = std::function<bool(TFileDialogRequest& Request)>;
void SetFileDialogHook(TFileDialogHook hook);

class TFileDialog : public TComponent {
  public:
    TFileDialog(TComponent* AOwner, TFileDialogKind kind) : TComponent(AOwner), kind_(kind) {}

    std::string FileName;
    std::string InitialDir;
    std::string Filter;
    int FilterIndex = 1;
    std::string Title;

    // Asks for a file; true (and FileName set) when confirmed.
    bool Execute();

  private:
    TFileDialogKind kind_;
};

class TSaveDialog : public TFileDialog {
  public:
    explicit TSaveDialog(TComponent* AOwner) : TFileDialog(AOwner, fdSave) {}
};

class TOpenDialog : public TFileDialog {
  public:
    explicit TOpenDialog(TComponent* AOwner) : TFileDialog(AOwner, fdOpen) {}
};

// The find dialog is not modal: Execute opens it and returns; each search
// the user asks for raises OnFind with FindText and MatchCase set.
class TFindDialog : public TComponent {
  public:
    explicit TFindDialog(TComponent* AOwner) : TComponent(AOwner) {}
    ~TFindDialog() override;

    std::string FindText;
    bool MatchCase = false;
    TNotifyEvent OnFind;

    void Execute();
    bool Showing() const { return showing_; }
    void CloseDialog();
    // What the dialog's Find button does.
    void Find();

  private:
    bool showing_ = false;
    void* window_ = nullptr;
};
