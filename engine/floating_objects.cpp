#include "engine/floating_objects.h"

#include "engine/section_list.h"

// Copies field by field: a field added to TFloatingObj has to be added here too, or copies made
// with this keep its default.
void TFloatingObj::CopyFloatingFields(const TFloatingObj& source) {
    Pos = source.Pos;
    ObjHeight = source.ObjHeight;
    ObjWidth = source.ObjWidth;
    ObjAlign = source.ObjAlign;
    Indent = source.Indent;
    HSpace = source.HSpace;
}

TImageObj::TImageObj(int pos, const TAttributeList* /*attributes*/) { Pos = pos; }

std::unique_ptr<TFloatingObj> TImageObj::CreateClone(TSectionList* document) const {
    auto copy = std::make_unique<TImageObj>(Pos, nullptr);
    copy->CopyFloatingFields(*this);
    copy->Document = document;
    copy->FormControl = FormControl;
    copy->Cell = Cell;
    return copy;
}

TPanelObj::TPanelObj(TSectionList* document, int pos, const TAttributeList* /*attributes*/,
                     TCell* /*cell*/)
    : Document(document) {
    Pos = pos;
    // The size of a new panel control before the host resizes it.
    ObjWidth = 30;
    ObjHeight = 20;
    if (Document) Document->Panels.Add(this);
}

TPanelObj::~TPanelObj() {
    if (Document) Document->Panels.Remove(this);
}

std::unique_ptr<TFloatingObj> TPanelObj::CreateClone(TSectionList* /*document*/) const {
    // A copy fires no panel events and belongs to no document's panel list.
    std::unique_ptr<TPanelObj> copy(new TPanelObj);
    copy->CopyFloatingFields(*this);
    copy->Alt = Alt;
    return copy;
}

TImageObjList::TImageObjList(TSectionList* document, const TImageObjList& source) {
    for (int i = 0; i < source.Count(); ++i) Add(source.Object(i)->CreateClone(document).release());
}

TFloatingObj* TImageObjList::ObjectAt(int pos) const {
    for (int i = 0; i < Count(); ++i)
        if (Object(i)->Pos == pos) return Object(i);
    return nullptr;
}
