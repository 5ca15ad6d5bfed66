#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/build_state.h"
#include "engine/cell.h"
#include "platform/color.h"
#include "platform/font.h"
#include "platform/list.h"

class SelTextCount;

// One parsed document: the outermost cell and what belongs to the document as
// a whole. This holds the settings, lists and state the blocks, fonts and
// objects read and write; loading, layout, painting, the queries, hover
// tracking, image fetching and the animation timer are completed with the
// document root work.
class TSectionList : public TCell {
public:
    TSectionList();
    ~TSectionList() override;

    // Empties the document: the lists that refer into the blocks first, then
    // the forms and the blocks.
    void Clear();

    // The viewer's default fonts and colours; every block refreshes its fonts.
    void SetFonts(const std::string& fontName, const std::string& preFontName, int size,
                  TColor color, TColor hotSpotColor, TColor visitedColor, TColor overColor,
                  TColor background, bool overLinksActive);
    void SetBackgroundColor(TColor color);

    bool ShowImages = false;
    // A print or preview copy: page breaks honoured, print colours.
    bool Printing = false;
    // Document Y at the top of the window.
    int YOffset = 0;
    int SelBegin = 0;
    int SelEnd = 0;
    std::string FontName;
    std::string PreFontName;
    TColor FontColor = 0;
    TColor VisitedColor = 0;
    TColor HoverColor = 0;
    TColor HotSpotColor = 0;
    int Charset = 0;
    TFontStyles LinkStyle = {fsUnderline};
    bool PrintTableBackground = false;
    bool OverLinksActive = false;
    TColor Background = 0;
    std::function<void(TSectionList* document)> OnBackgroundChange;
    // The selection sink of the copy in progress (borrowed), nil otherwise.
    SelTextCount* ClipBuffer = nullptr;
    // Where the page being printed ends; lowered by page breaks and lines.
    int PageBottom = 0;

    // The document's forms, which own their form controls.
    TFreeList Forms;
    // Every form control of the document in creation order (owned by the
    // forms); a print copy has none.
    std::unique_ptr<TList> FormControls = std::make_unique<TList>();
    // The panels of the document (owned by their blocks).
    TList Panels;
    // The font runs that start a link (owned by their blocks); a print copy
    // has none.
    std::unique_ptr<TList> LinkList = std::make_unique<TList>();
    // The link run under the mouse (borrowed), or nil.
    TObject* ActiveLink = nullptr;
    TObject* ActiveImage = nullptr;

    // The builder's state that new blocks, runs and controls take over.
    TBuildState BuildState;
};
