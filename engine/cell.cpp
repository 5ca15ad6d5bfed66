#include "engine/cell.h"

#include "engine/section_base.h"
#include "engine/text_section.h"

TCell::TCell(TSectionList* owner) : Owner(owner), Indents(std::make_unique<IndentManager>()) {}

TCell::~TCell() = default;

void TCell::AddSection(std::unique_ptr<TSectionBase> section) {
    if (!section) return;
    TSectionBase* block = section.get();
    Add(section.release());
    if (auto* text = dynamic_cast<TSection*>(block)) text->FinishText();
    block->SetOwner(Owner);
}

TSectionBase* TCell::Section(int index) const { return static_cast<TSectionBase*>(Items(index)); }

void TCell::RefreshFonts() {
    for (int i = 0; i < Count(); ++i) Section(i)->RefreshFonts();
}
