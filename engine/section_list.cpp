#include "engine/section_list.h"

TSectionList::TSectionList() : TCell(this) {}

TSectionList::~TSectionList() { Clear(); }

void TSectionList::Clear() {
    SelBegin = SelEnd = 0;
    if (LinkList) LinkList->Clear();
    ActiveLink = ActiveImage = nullptr;
    Panels.Clear();
    if (FormControls) FormControls->Clear();
    // Blocks refer to form controls, forms own them: blocks go first.
    TCell::Clear();
    Forms.Clear();
    BuildState.Reset();
}

void TSectionList::SetFonts(const std::string& fontName, const std::string& preFontName, int size,
                            TColor color, TColor hotSpotColor, TColor visitedColor,
                            TColor overColor, TColor background, bool overLinksActive) {
    FontName = fontName.substr(0, 33);
    PreFontName = preFontName.substr(0, 33);
    FontSize = size;
    FontColor = color;
    HotSpotColor = hotSpotColor;
    VisitedColor = visitedColor;
    HoverColor = overColor;
    OverLinksActive = overLinksActive;
    SetBackgroundColor(background);
    RefreshFonts();
}

void TSectionList::SetBackgroundColor(TColor color) {
    Background = color;
    if (OnBackgroundChange) OnBackgroundChange(this);
}
