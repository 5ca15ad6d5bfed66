// The list items: they only choose the marker that the text painting draws.

#include "engine/blocks/list_items.h"

namespace {
constexpr int JustifyLeft = 1;
constexpr uint8_t NumberedItem = 1;
constexpr uint8_t BulletedItem = 2;
constexpr uint8_t DefinitionItem = 3;
}  // namespace

TUListItem::TUListItem(TSectionList* document, int level, const TMyFont& font,
                       const TUrlTarget* urlTarget)
    : TSection(document, level, font, urlTarget, JustifyLeft) {
    ListType = BulletedItem;
}

std::unique_ptr<TSectionBase> TUListItem::CreateClone(TSectionList* owner) const {
    return std::make_unique<TUListItem>(owner, *this);
}

TDListItem::TDListItem(TSectionList* document, int level, const TMyFont& font,
                       const TUrlTarget* urlTarget)
    : TUListItem(document, level, font, urlTarget) {
    ListType = DefinitionItem;
}

std::unique_ptr<TSectionBase> TDListItem::CreateClone(TSectionList* owner) const {
    return std::make_unique<TDListItem>(owner, *this);
}

TOListItem::TOListItem(TSectionList* document, int level, int number, char numType,
                       const TMyFont& font, const TUrlTarget* urlTarget)
    : TUListItem(document, level, font, urlTarget), NumType(numType), Number(number) {
    ListType = NumberedItem;
}

std::unique_ptr<TSectionBase> TOListItem::CreateClone(TSectionList* owner) const {
    return std::make_unique<TOListItem>(owner, *this);
}
