#pragma once

#include <memory>

#include "engine/blocks/indent_manager.h"
#include "engine/objects/floating_objects.h"

// The cell's indent manager as the document model uses it: the basic manager
// plus the registration of floating images and panels, which comes with the
// line layout of text blocks.
class IndentManager : public IndentManagerBasic {
  public:
    // Registers a left or right floating object at y and records its X
    // relative to the cell in its Indent. The object sits at the edge with its
    // HSpace on the text side only. Nil and non-floating objects register
    // nothing.
    void AddImageFloat(int y, TFloatingObj* obj) {
        if (!obj || !obj->IsFloat()) return;
        const int w = obj->ObjWidth + obj->HSpace;
        auto rec = std::make_unique<IndentRec>();
        rec->TopY = y;
        rec->BottomY = y + obj->ObjHeight;
        rec->LevelId = 0;
        if (obj->ObjAlign == TFloatingObj::AlignLeft) {
            const int x0 = LeftEdgeAt(y) - LeftEdge;
            obj->Indent = x0;
            rec->X = x0 + w;
            LeftIndents.Add(std::move(rec));
        } else {
            rec->X = RightEdgeAt(y) - RightEdge - w;
            obj->Indent = RightEdge + rec->X + obj->HSpace;
            RightIndents.Add(std::move(rec));
        }
    }
};
