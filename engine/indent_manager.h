#pragma once

#include "engine/free_list.h"

// One band that narrows the text at one side over a range of Y values.
class IndentRec : public TObject {
public:
    // Extent from the side's edge: positive from LeftEdge on the left,
    // zero or negative from RightEdge on the right.
    int X = 0;
    int TopY = 0;
    // The band covers TopY <= Y < BottomY; an open list level reaches 9999999.
    int BottomY = 0;
    // The list level of a list indent; 0 for a float or a closed level.
    int LevelId = 0;
};

// Answers where text may start and end at a given Y inside one cell: list
// levels indent by 35 pixels each, floats occupy bands at either edge.
class IndentManagerBasic : public TObject {
public:
    static constexpr int ListIndent = 35;
    static constexpr int OpenBottom = 9999999;

    int Width = 0;
    int ClipWidth = 0;
    TFreeList LeftIndents;
    TFreeList RightIndents;
    int CurrentLevel = 0;
    int LeftEdge = 0;
    int RightEdge = 0;

    // Frees every band; the fields stay.
    void Clear();
    void Reset(int leftEdge, int rightEdge);
    // Justify 1 registers on the left, 3 on the right, anything else nothing.
    void AddFloat(int y, int width, int height, int justify);
    int LeftEdgeAt(int y) const;
    int RightEdgeAt(int y) const;
    int LowestFloatBottom() const;
    void FloatBottoms(int& leftBottom, int& rightBottom) const;
    int BottomInsideLevel() const;
    void SetListLevel(int y, int level);

protected:
    IndentRec* Left(int index) const { return static_cast<IndentRec*>(LeftIndents.Items(index)); }
    IndentRec* Right(int index) const { return static_cast<IndentRec*>(RightIndents.Items(index)); }
};
