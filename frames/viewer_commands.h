#pragma once

#include <string>

class TQuellon;

// The commands the browser routes to one viewer, over what the viewer
// control offers: its document's selection, clipboard copy, select-all, find
// and printing.
namespace viewer_commands {

// Signed: negative when the selection was made backwards.
int SelLength(TQuellon* viewer);
void SetSelLength(TQuellon* viewer, int value);
int SelStart(TQuellon* viewer);
void SetSelStart(TQuellon* viewer, int value);
void CopyToClipboard(TQuellon* viewer);
void SelectAll(TQuellon* viewer);
bool Find(TQuellon* viewer, const std::string& s, bool matchCase);
void Print(TQuellon* viewer, int fromPage, int toPage);

}  // namespace viewer_commands
