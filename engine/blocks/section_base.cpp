#include "engine/blocks/section_base.h"

#include "engine/blocks/indent_manager_floats.h"

TSectionBase::TSectionBase(TSectionList* /*owner*/, const TSectionBase& source)
    : SectionHeight(source.SectionHeight) {}

std::unique_ptr<TSectionBase> TSectionBase::CreateClone(TSectionList* owner) const {
    return std::make_unique<TSectionBase>(owner, *this);
}

int TSectionBase::Layout(TCanvas* /*canvas*/, int /*y*/, IndentManager& indents, int& maxWidth,
                         int& cursor) {
    FirstCursor = cursor;
    DrawHeight = SectionHeight;
    maxWidth = indents.Width;
    return SectionHeight;
}

int TSectionBase::Draw(TCanvas* /*canvas*/, const TRect& /*clipRect*/, IndentManager& /*indents*/,
                       int /*x*/, int y) {
    YPosition = y;
    return y + SectionHeight;
}

void TSectionBase::GetWidthRange(TCanvas* /*canvas*/, int& min, int& max) {
    min = 0;
    max = 0;
}

void TSectionBase::SetOwner(TSectionList* owner) {
    Owner = owner;
    ApplyDocumentSettings();
}
