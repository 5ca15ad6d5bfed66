/*
 * Each function passes its arguments straight to the viewer and returns what that gives back,
 * keeping no state here; the pointer is used without a null test, and copying also needs the
 * viewer's Document to be set.
 */
#include "frames/viewer_commands.h"

#include "viewer/quellon.h"

namespace viewer_commands {

int SelLength(TQuellon* viewer) {
    return viewer->GetSelLength();
}

void SetSelLength(TQuellon* viewer, int value) {
    viewer->SetSelLength(value);
}

int SelStart(TQuellon* viewer) {
    return viewer->GetSelStart();
}

void SetSelStart(TQuellon* viewer, int value) {
    viewer->SetSelStart(value);
}

void CopyToClipboard(TQuellon* viewer) {
    viewer->Document->CopyToClipboard();
}

void SelectAll(TQuellon* viewer) {
    viewer->SelectAll();
}

bool Find(TQuellon* viewer, const std::string& toFind, bool matchCase) {
    return viewer->Find(toFind, matchCase);
}

void Print(TQuellon* viewer, int fromPage, int toPage) {
    viewer->Print(fromPage, toPage);
}

}  // namespace viewer_commands
