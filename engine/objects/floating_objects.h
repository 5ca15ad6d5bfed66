#pragma once

#include "engine/objects/floating_obj.h"
#include "engine/objects/image_obj.h"
#include "engine/objects/panel_obj.h"
#include "engine/parse/free_list.h"

class TMapItem;
class TSectionList;

// The images and panels of one text block, owned, in ascending Pos order
// (the order in which the builder adds them).
class TImageObjList : public TFreeList {
  public:
    TImageObjList() = default;
    // The copies of every object of source for a print copy document.
    TImageObjList(TSectionList* document, const TImageObjList& source);

    TFloatingObj* Object(int index) const { return static_cast<TFloatingObj*>(Items(index)); }
    // Index of the first object at or after text position pos; Count() for none.
    int FirstAtOrAfter(int pos) const;
    // The first object at text position pos, or nil.
    TFloatingObj* ObjectAt(int pos) const;
    // ObjHeight or ObjWidth of the object at pos with its alignment; -1 (align
    // untouched) when there is none.
    int HeightAt(int pos, uint8_t& align) const;
    int WidthAt(int pos, uint8_t& align) const;
    // Characters from pos to the next object at or after it; 9999 for none.
    int CharsToNextObject(int pos) const;
    // The image under (x window, y document); panels never answer. ix, iy
    // are the point in the picture. With USEMAP the document's maps are
    // searched for the image's map name.
    bool FindImageAt(int x, int y, int& ix, int& iy, int& objPos, bool& isMap, bool& useMapFound,
                     TMapItem*& mapItem, TImageObj*& obj) const;
    bool FindObjectAt(int x, int y, TImageObj*& obj, int& ix, int& iy) const;
};
