#include "engine/blocks/indent_manager.h"

#include <algorithm>
#include <memory>
#include <utility>

void IndentManagerBasic::Clear() {
    LeftIndents.Clear();
    RightIndents.Clear();
    left_ = Side{};
    right_ = Side{};
}

void IndentManagerBasic::Reset(int leftEdge, int rightEdge) {
    LeftEdge = leftEdge;
    RightEdge = rightEdge;
    CurrentLevel = 0;
}

void IndentManagerBasic::AddFloat(int y, int width, int height, int justify) {
    if (justify != 1 && justify != 3) return;
    auto rec = std::make_unique<IndentRec>();
    rec->TopY = y;
    rec->BottomY = y + height;
    rec->LevelId = 0;
    if (justify == 1) {
        // The float sits after whatever already narrows the left side at Y.
        rec->X = LeftEdgeAt(y) - LeftEdge + width;
        LeftIndents.Add(std::move(rec));
    } else {
        rec->X = RightEdgeAt(y) - RightEdge - width;
        RightIndents.Add(std::move(rec));
    }
}

void IndentManagerBasic::TakeFloat(Side& side, int index, const IndentRec* rec) {
    side.FloatBottom = std::max(side.FloatBottom, rec->BottomY);
    side.LastFloat = std::max(side.LastFloat, index);
    auto [it, added] = side.FloatBottomAtX.try_emplace(rec->X, rec->BottomY);
    if (!added) it->second = std::max(it->second, rec->BottomY);
}

void IndentManagerBasic::SyncSide(const TFreeList& list, Side& side) {
    // Fewer bands than seen: the list was cleared behind the manager's back.
    if (list.Count() < side.Seen) side = Side{};
    for (; side.Seen < list.Count(); ++side.Seen) {
        auto* rec = static_cast<IndentRec*>(list.Items(side.Seen));
        if (rec->LevelId == 0)
            TakeFloat(side, side.Seen, rec);
        else
            side.Open.emplace_back(side.Seen, rec);
        if (rec->BottomY > side.LiveY) side.Live.push_back(rec);
    }
}

void IndentManagerBasic::SyncAll() const {
    SyncSide(LeftIndents, left_);
    SyncSide(RightIndents, right_);
}

int IndentManagerBasic::ExtentAt(const TFreeList& list, Side& side, int y, bool left) {
    int x = 0;
    if (y < side.LiveY) {
        for (int i = 0; i < list.Count(); ++i) {
            const auto* rec = static_cast<const IndentRec*>(list.Items(i));
            if (rec->TopY <= y && y < rec->BottomY)
                x = left ? std::max(x, rec->X) : std::min(x, rec->X);
        }
        return x;
    }
    // Asked again at the same Y: only the bands added since count.
    if (side.AnswerKept && y == side.LiveY && side.Counted <= side.Live.size()) {
        x = side.KeptX;
        bool floats = true;
        for (size_t i = side.Counted; i < side.Live.size() && floats; ++i) {
            const IndentRec* rec = side.Live[i];
            floats = rec->LevelId == 0;
            if (rec->TopY <= y && y < rec->BottomY)
                x = left ? std::max(x, rec->X) : std::min(x, rec->X);
        }
        if (floats) {
            side.Counted = side.Live.size();
            side.KeptX = x;
            return x;
        }
        x = 0;
    }
    // A band that ends at or above y ends above every later question too.
    size_t kept = 0;
    bool floats = true;
    for (IndentRec* rec : side.Live) {
        if (rec->BottomY <= y) continue;
        side.Live[kept++] = rec;
        floats = floats && rec->LevelId == 0;
        if (rec->TopY <= y) x = left ? std::max(x, rec->X) : std::min(x, rec->X);
    }
    side.Live.resize(kept);
    side.LiveY = y;
    side.AnswerKept = floats;
    side.Counted = kept;
    side.KeptX = x;
    return x;
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
    Sync();
    return ExtentAt(LeftIndents, left_, y, true) + LeftEdge;
}

int IndentManagerBasic::RightEdgeAt(int y) const {
    Sync();
    return ExtentAt(RightIndents, right_, y, false) + RightEdge;
}

int IndentManagerBasic::LowestFloatBottom() const {
    Sync();
    return std::max({0, left_.FloatBottom, right_.FloatBottom});
}

int IndentManagerBasic::NextFloatEndBelow(int y) const {
    Sync();
    int next = INT_MAX;
    const auto take = [&](const IndentRec* rec) {
        if (rec->LevelId == 0 && rec->TopY <= y && y < rec->BottomY)
            next = std::min(next, rec->BottomY);
    };
    for (const auto& [list, side] :
         {std::pair{&LeftIndents, &left_}, std::pair{&RightIndents, &right_}}) {
        // At or below the live position every band that covers y is a live one.
        if (y >= side->LiveY) {
            for (const IndentRec* rec : side->Live) take(rec);
        } else {
            for (int i = 0; i < list->Count(); ++i)
                take(static_cast<const IndentRec*>(list->Items(i)));
        }
    }
    return next == INT_MAX ? y : next;
}

void IndentManagerBasic::FloatBottoms(int& leftBottom, int& rightBottom) const {
    Sync();
    leftBottom = std::max(-1, left_.FloatBottom) + 1;
    rightBottom = std::max(-1, right_.FloatBottom) + 1;
}

int IndentManagerBasic::BottomInsideLevel() const {
    Sync();
    // The X of the last left band of the current level.
    int a = 0;
    if (CurrentLevel == 0) {
        if (left_.LastFloat >= 0) a = Left(left_.LastFloat)->X;
    } else {
        for (auto it = left_.Open.rbegin(); it != left_.Open.rend(); ++it)
            if (it->second->LevelId == CurrentLevel) {
                a = it->second->X;
                break;
            }
    }
    // The lowest bottom of the left bands further in.
    int b = 0;
    for (const auto& [index, rec] : left_.Open)
        if (rec->X > a) b = std::max(b, rec->BottomY);
    for (auto it = left_.FloatBottomAtX.upper_bound(a); it != left_.FloatBottomAtX.end(); ++it)
        b = std::max(b, it->second);
    return b + 1;
}

void IndentManagerBasic::SetListLevel(int y, int level) {
    if (level > CurrentLevel) {
        // Each new level is already counted by LeftEdgeAt for the next one, so
        // level n starts one indent further in than level n - 1.
        for (int l = CurrentLevel + 1; l <= level; ++l) {
            auto rec = std::make_unique<IndentRec>();
            rec->LevelId = l;
            rec->TopY = y;
            rec->BottomY = OpenBottom;
            rec->X = LeftEdgeAt(y) - LeftEdge + ListIndent;
            LeftIndents.Add(std::move(rec));
        }
    } else if (level < CurrentLevel) {
        // A closed level keeps its band above Y and counts like a float from now on.
        Sync();
        if (level < 0) {
            // Below level 0 even the floats close; the summaries start again.
            for (int i = 0; i < LeftIndents.Count(); ++i) {
                IndentRec* rec = Left(i);
                if (rec->LevelId > level) {
                    rec->LevelId = 0;
                    rec->BottomY = y - 1;
                }
            }
            left_ = Side{};
        } else {
            size_t kept = 0;
            for (auto& entry : left_.Open) {
                IndentRec* rec = entry.second;
                if (rec->LevelId > level) {
                    rec->LevelId = 0;
                    rec->BottomY = y - 1;
                    TakeFloat(left_, entry.first, rec);
                } else {
                    left_.Open[kept++] = entry;
                }
            }
            left_.Open.resize(kept);
        }
    }
    CurrentLevel = level;
}
