/*
 * Finds an attribute by symbol in list order: the first duplicate wins, and a miss leaves the
 * caller's pointer unchanged.
 */
#include "engine/parse/attributes.h"

bool TAttributeList::Find(THtmlSymbol symbol, TAttribute*& attribute) const {
    for (void* item : *this) {
        auto* candidate = static_cast<TAttribute*>(item);
        if (candidate->Symbol == symbol) {
            attribute = candidate;
            return true;
        }
    }
    return false;
}
