// Finding text, the selection as numbers, selecting all and copying, and
// scrolling a focused form control into view.
#include "engine/objects/form_controls.h"
#include "viewer/quellon.h"

namespace {
// A match or control closer than this to the window's bottom is scrolled to.
constexpr int BottomSlack = 20;
}  // namespace

bool TQuellon::Find(const std::string& toFind, bool matchCase) {
    if (toFind.empty()) return false;
    // The whole text is searched, however long.
    const int i = Document->FindText(CaretIndex, toFind, matchCase);
    if (i < 0) return false;
    Document->SelBegin = i;
    Document->SelEnd = i + static_cast<int>(toFind.size());
    CaretIndex = Document->SelEnd;
    int x = 0, y = 0;
    if (Document->CursorToPoint(&DrawPanel->Canvas(), i, x, y)) {
        const int top = GetScrollPos();
        if (y < top || y > top + ClientHeight() - BottomSlack) SetScrollPos(y - ClientHeight() / 2);
        Invalidate();
    }
    return true;
}

void TQuellon::SelectAll() {
    if (Document->Count() == 0 || NoSelect()) return;
    const TSectionBase* last = Document->Section(Document->Count() - 1);
    Document->SelBegin = 0;
    Document->SelEnd = last->FirstCursor + last->CursorCount;
    // The caret at the start makes the selection's length count forwards.
    CaretIndex = 0;
    Invalidate();
}

void TQuellon::CopyToClipboard() {
    Document->CopyToClipboard();
}

void TQuellon::SetCaretPos(int index) {
    if (index >= 0) CaretIndex = index;
}

void TQuellon::SetSelStart(int index) {
    SetCaretPos(index);
    Document->SelBegin = Document->SelEnd = index;
    Invalidate();
}

int TQuellon::GetSelLength() const {
    const TSectionList& doc = *Document;
    if (doc.SelBegin == CaretIndex) return doc.SelEnd - doc.SelBegin;
    return doc.SelBegin - doc.SelEnd;
}

void TQuellon::SetSelLength(int length) {
    if (length >= 0) {
        Document->SelBegin = CaretIndex;
        Document->SelEnd = CaretIndex + length;
    } else {
        Document->SelEnd = CaretIndex;
        Document->SelBegin = CaretIndex + length;
    }
    Invalidate();
}

void TQuellon::ScrollControlIntoView(TObject* obj) {
    auto* control = dynamic_cast<TFormControlObj*>(obj);
    if (control == nullptr) return;
    const int y = control->YPosition;
    const int top = GetScrollPos();
    if (y < top || y > top + ClientHeight() - BottomSlack) {
        SetScrollPos(y - ClientHeight() / 2);
        Invalidate();
    }
}
