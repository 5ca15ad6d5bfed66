#pragma once

#include "engine/text/text_section.h"

// A bulleted list item (LI of UL, MENU, DIR): the text painting draws a disc
// before its first line, unless the list is marked plain.
class TUListItem : public TSection {
  public:
    TUListItem(TSectionList* document, int level, const TMyFont& font, const TUrlTarget* urlTarget);
    TUListItem(TSectionList* owner, const TUListItem& source)
        : TSection(owner, source), Plain(source.Plain) {}

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    bool IsPlainItem() const override { return Plain; }

    // The list is marked plain: no bullet.
    bool Plain = false;
};

// A definition term or description (DT, DD): no marker.
class TDListItem : public TUListItem {
  public:
    TDListItem(TSectionList* document, int level, const TMyFont& font, const TUrlTarget* urlTarget);
    TDListItem(TSectionList* owner, const TDListItem& source) : TUListItem(owner, source) {}

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
};

// A numbered list item (LI of OL): its number drawn before the first line
// as a letter ("A", "a"), a Roman numeral ("I", "i") or in decimal (any other
// type), followed by a period.
class TOListItem : public TUListItem {
  public:
    TOListItem(TSectionList* document, int level, int number, char numType, const TMyFont& font,
               const TUrlTarget* urlTarget);
    TOListItem(TSectionList* owner, const TOListItem& source)
        : TUListItem(owner, source), NumType(source.NumType), Number(source.Number) {}

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    char ListNumType() const override { return NumType; }
    int ListNumber() const override { return Number; }

    char NumType;
    int Number;
};
