#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/parse/free_list.h"
#include "engine/parse/html_symbols.h"

// One attribute of the tag just read: its symbol (SymUnknownAttr for a name
// the vocabulary does not hold), its value read as a number and its text.
class TAttribute : public TObject {
  public:
    TAttribute(THtmlSymbol symbol, int32_t value, std::string text)
        : Symbol(symbol), Value(value), Text(std::move(text)) {}

    THtmlSymbol Symbol;
    int32_t Value;
    std::string Text;
};

// The attributes of one tag in source order, duplicates kept. The list owns
// its attributes.
class TAttributeList : public TFreeList {
  public:
    int Add(std::unique_ptr<TAttribute> attribute) { return TFreeList::Add(std::move(attribute)); }
    [[nodiscard]] std::unique_ptr<TAttribute> Take(int index) {
        return std::unique_ptr<TAttribute>(
            static_cast<TAttribute*>(TFreeList::Take(index).release()));
    }
    TAttribute* Items(int index) const { return static_cast<TAttribute*>(TFreeList::Items(index)); }
    TAttribute* Item(int index) const { return Items(index); }
    TAttribute* operator[](int index) const { return Items(index); }

    // The first attribute with the symbol; attribute stays untouched when none has it.
    bool Find(THtmlSymbol symbol, TAttribute*& attribute) const;
};
