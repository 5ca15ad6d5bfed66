#include "frames/viewer_commands.h"

#include "viewer/quellon.h"

namespace viewer_commands {

int SelLength(TQuellon* viewer) {
    const TSectionList& doc = *viewer->Document;
    const int length = doc.SelEnd - doc.SelBegin;
    // A selection made backwards has its anchor after the caret.
    return viewer->SelAnchor >= 0 && viewer->CaretIndex < viewer->SelAnchor ? -length : length;
}

void SetSelLength(TQuellon* viewer, int value) {
    TSectionList& doc = *viewer->Document;
    if (value >= 0) {
        doc.SelEnd = doc.SelBegin + value;
    } else {
        doc.SelEnd = doc.SelBegin;
        doc.SelBegin = doc.SelBegin + value < 0 ? 0 : doc.SelBegin + value;
    }
    viewer->Invalidate();
}

int SelStart(TQuellon* viewer) {
    return viewer->Document->SelBegin;
}

void SetSelStart(TQuellon* viewer, int value) {
    TSectionList& doc = *viewer->Document;
    doc.SelBegin = doc.SelEnd = value < 0 ? 0 : value;
    viewer->CaretIndex = doc.SelBegin;
    viewer->SelAnchor = -1;
    viewer->Invalidate();
}

void CopyToClipboard(TQuellon* viewer) {
    viewer->Document->CopyToClipboard();
}

void SelectAll(TQuellon*) {}

bool Find(TQuellon*, const std::string&, bool) {
    return false;
}

void Print(TQuellon* viewer, int fromPage, int toPage) {
    viewer->Print(fromPage, toPage);
}

}  // namespace viewer_commands
