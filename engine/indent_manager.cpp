#include "engine/indent_manager.h"

#include <algorithm>

void IndentManagerBasic::Clear() {
    LeftIndents.Clear();
    RightIndents.Clear();
}

void IndentManagerBasic::Reset(int leftEdge, int rightEdge) {
    LeftEdge = leftEdge;
    RightEdge = rightEdge;
    CurrentLevel = 0;
}

void IndentManagerBasic::AddFloat(int y, int width, int height, int justify) {
    if (justify != 1 && justify != 3) return;
    auto* rec = new IndentRec;
    rec->TopY = y;
    rec->BottomY = y + height;
    rec->LevelId = 0;
    if (justify == 1) {
        // The float sits after whatever already narrows the left side at Y.
        rec->X = LeftEdgeAt(y) - LeftEdge + width;
        LeftIndents.Add(rec);
    } else {
        rec->X = RightEdgeAt(y) - RightEdge - width;
        RightIndents.Add(rec);
    }
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
    int x = 0;
    for (int i = 0; i < LeftIndents.Count(); ++i) {
        const IndentRec* rec = Left(i);
        if (rec->TopY <= y && y < rec->BottomY) x = std::max(x, rec->X);
    }
    return x + LeftEdge;
}

int IndentManagerBasic::RightEdgeAt(int y) const {
    int x = 0;
    for (int i = 0; i < RightIndents.Count(); ++i) {
        const IndentRec* rec = Right(i);
        if (rec->TopY <= y && y < rec->BottomY) x = std::min(x, rec->X);
    }
    return x + RightEdge;
}

int IndentManagerBasic::LowestFloatBottom() const {
    int bottom = 0;
    for (int i = 0; i < LeftIndents.Count(); ++i)
        if (Left(i)->LevelId == 0) bottom = std::max(bottom, Left(i)->BottomY);
    for (int i = 0; i < RightIndents.Count(); ++i)
        if (Right(i)->LevelId == 0) bottom = std::max(bottom, Right(i)->BottomY);
    return bottom;
}

void IndentManagerBasic::FloatBottoms(int& leftBottom, int& rightBottom) const {
    leftBottom = -1;
    rightBottom = -1;
    for (int i = 0; i < LeftIndents.Count(); ++i)
        if (Left(i)->LevelId == 0) leftBottom = std::max(leftBottom, Left(i)->BottomY);
    for (int i = 0; i < RightIndents.Count(); ++i)
        if (Right(i)->LevelId == 0) rightBottom = std::max(rightBottom, Right(i)->BottomY);
    ++leftBottom;
    ++rightBottom;
}

int IndentManagerBasic::BottomInsideLevel() const {
    int a = 0;
    for (int i = 0; i < LeftIndents.Count(); ++i)
        if (Left(i)->LevelId == CurrentLevel) a = Left(i)->X;
    int b = 0;
    for (int i = 0; i < LeftIndents.Count(); ++i)
        if (Left(i)->X > a) b = std::max(b, Left(i)->BottomY);
    return b + 1;
}

void IndentManagerBasic::SetListLevel(int y, int level) {
    if (level > CurrentLevel) {
        // Each new level is already counted by LeftEdgeAt for the next one, so
        // level n starts one indent further in than level n - 1.
        for (int l = CurrentLevel + 1; l <= level; ++l) {
            auto* rec = new IndentRec;
            rec->LevelId = l;
            rec->TopY = y;
            rec->BottomY = OpenBottom;
            rec->X = LeftEdgeAt(y) - LeftEdge + ListIndent;
            LeftIndents.Add(rec);
        }
    } else if (level < CurrentLevel) {
        // A closed level keeps its band above Y and counts like a float from now on.
        for (int i = 0; i < LeftIndents.Count(); ++i) {
            IndentRec* rec = Left(i);
            if (rec->LevelId > level) {
                rec->LevelId = 0;
                rec->BottomY = y - 1;
            }
        }
    }
    CurrentLevel = level;
}
