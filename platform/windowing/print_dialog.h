#pragma once

#include <functional>

#include "platform/runtime/component.h"
#include "platform/runtime/set.h"

// The common print dialog: the printer to use, one of the system's or a file
// the user names (through the save dialog, or typed), and the pages.
// Confirming makes the choice the printer object's; a print to a file
// cannot be confirmed before a file is named. Tests answer it through the
// hook; headless without a hook it is confirmed as it stands, where the
// printer object could print so.
enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption {
    poPrintToFile,
    poPageNums,
    poSelection,
    poWarning,
    poHelp,
    poDisablePrintToFile
};
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrintDialog : public TComponent {
  public:
    explicit TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // True when the user confirmed.
    bool Execute();

    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    TPrintRange PrintRange = prAllPages;
    TPrintDialogOptions Options;
};

// Answers each Execute in place of the user: true confirms with the
// dialog's values as the hook leaves them.
using TPrintDialogHook = std::function<bool(TPrintDialog& dialog)>;
void SetPrintDialogHook(TPrintDialogHook hook);
