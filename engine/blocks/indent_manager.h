#pragma once

#include <climits>
#include <map>
#include <vector>

#include "engine/parse/free_list.h"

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
//
// A long document leaves one band behind for every list it closes, so the
// answers come from summaries kept beside the band lists rather than from a
// walk over every band: bands added to the lists are taken into the summaries
// before the next question, and clearing the lists (through Clear or
// directly) starts them again.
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
    // The first Y below y at which a float covering y ends, on either side;
    // y itself when no float covers it.
    int NextFloatEndBelow(int y) const;
    void FloatBottoms(int& leftBottom, int& rightBottom) const;
    int BottomInsideLevel() const;
    void SetListLevel(int y, int level);

  protected:
    IndentRec* Left(int index) const { return static_cast<IndentRec*>(LeftIndents.Items(index)); }
    IndentRec* Right(int index) const { return static_cast<IndentRec*>(RightIndents.Items(index)); }

  private:
    // What one side's bands sum up to.
    struct Side {
        // Bands taken into the summary so far: the list's first Seen items.
        int Seen = 0;
        // Every band that may still reach below LiveY. Layout asks at Y
        // values that grow, so a band that ends above the last Y asked is
        // dropped here for good; a question above LiveY walks the whole list.
        std::vector<IndentRec*> Live;
        int LiveY = INT_MIN;
        // The answer at LiveY over the first Counted bands of Live, kept
        // while those are all floats (level 0), which never change: a row
        // of thousands of floats asks at one Y after each float it adds.
        bool AnswerKept = false;
        size_t Counted = 0;
        int KeptX = 0;
        // The lowest bottom of the bands of level 0 (floats and closed list
        // levels), which never change again.
        int FloatBottom = INT_MIN;
        // The index of the last band of level 0, -1 while there is none.
        int LastFloat = -1;
        // Per X, the lowest bottom of the bands of level 0 with that X.
        std::map<int, int> FloatBottomAtX;
        // The open list levels (level > 0) in list order, with their index.
        std::vector<std::pair<int, IndentRec*>> Open;
    };

    // Brings both summaries up to the lists; asked before every answer, so
    // the common case (nothing new) stays inline.
    void Sync() const {
        if (LeftIndents.Count() != left_.Seen || RightIndents.Count() != right_.Seen) SyncAll();
    }
    void SyncAll() const;
    static void SyncSide(const TFreeList& list, Side& side);
    static void TakeFloat(Side& side, int index, const IndentRec* rec);
    // The largest (left) or smallest (right) X of the bands covering y.
    static int ExtentAt(const TFreeList& list, Side& side, int y, bool left);

    mutable Side left_;
    mutable Side right_;
};
