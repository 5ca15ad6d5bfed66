#include "engine/objects/floating_objects.h"

#include "engine/document/section_list.h"
#include "engine/objects/image_map.h"
#include "platform/runtime/sysutils.h"

namespace {
constexpr int NoObjectDistance = 9999;
}

void TFloatingObj::CopyFloatingFields(const TFloatingObj& source) {
    Pos = source.Pos;
    ObjHeight = source.ObjHeight;
    ObjWidth = source.ObjWidth;
    ObjAlign = source.ObjAlign;
    Indent = source.Indent;
    HSpace = source.HSpace;
}

uint8_t ObjAlignFromText(const std::string& text) {
    const std::string s = UpperCase(text);
    if (s == "TOP") return TFloatingObj::AlignTop;
    if (s == "MIDDLE" || s == "ABSMIDDLE") return TFloatingObj::AlignMiddle;
    if (s == "LEFT") return TFloatingObj::AlignLeft;
    if (s == "RIGHT") return TFloatingObj::AlignRight;
    return TFloatingObj::AlignBottom;
}

TImageObjList::TImageObjList(TSectionList* document, const TImageObjList& source) {
    for (int i = 0; i < source.Count(); ++i) Add(source.Object(i)->CreateClone(document));
}

int TImageObjList::FirstAtOrAfter(int pos) const {
    // The objects are in ascending Pos order: a block of thousands of pictures
    // is asked at every character and every line.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (Object(mid)->Pos < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TFloatingObj* TImageObjList::ObjectAt(int pos) const {
    const int i = FirstAtOrAfter(pos);
    return i < Count() && Object(i)->Pos == pos ? Object(i) : nullptr;
}

int TImageObjList::HeightAt(int pos, uint8_t& align) const {
    const TFloatingObj* obj = ObjectAt(pos);
    if (!obj) return -1;
    align = obj->ObjAlign;
    return obj->ObjHeight;
}

int TImageObjList::WidthAt(int pos, uint8_t& align) const {
    const TFloatingObj* obj = ObjectAt(pos);
    if (!obj) return -1;
    align = obj->ObjAlign;
    return obj->ObjWidth;
}

int TImageObjList::CharsToNextObject(int pos) const {
    const int i = FirstAtOrAfter(pos);
    return i < Count() ? Object(i)->Pos - pos : NoObjectDistance;
}

bool TImageObjList::FindObjectAt(int x, int y, TImageObj*& obj, int& ix, int& iy) const {
    for (int i = 0; i < Count(); ++i) {
        auto* image = dynamic_cast<TImageObj*>(Object(i));
        if (image && ImageHit(*image, x, y, ix, iy)) {
            obj = image;
            return true;
        }
    }
    return false;
}

bool TImageObjList::FindImageAt(int x, int y, int& ix, int& iy, int& objPos, bool& isMap,
                                bool& useMapFound, TMapItem*& mapItem, TImageObj*& obj) const {
    if (!FindObjectAt(x, y, obj, ix, iy)) return false;
    objPos = obj->Pos;
    isMap = obj->IsMap;
    if (obj->UseMap && obj->Document) {
        const TFreeList& maps = obj->Document->Maps;
        for (int m = 0; m < maps.Count(); ++m) {
            mapItem = static_cast<TMapItem*>(maps.Items(m));
            if (mapItem->MapName == obj->MapName) {
                useMapFound = true;
                break;
            }
        }
    }
    return true;
}
