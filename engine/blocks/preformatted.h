#pragma once

#include "engine/text/text_section.h"

// One line of preformatted text (PRE and plain-text documents): every blank
// is kept, the line is never broken, and it reports its full width. Painting
// clips it to the cell's visible width.
class TPreFormated : public TSection {
  public:
    // More characters than this end the line's growth: later tokens are dropped.
    static constexpr int MaxLength = 20000;

    using TSection::TSection;
    TPreFormated(TSectionList* owner, const TPreFormated& source) : TSection(owner, source) {}

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    int Layout(TCanvas* canvas, int y, IndentManager& indents, int& maxWidth, int& cursor) override;
    void GetWidthRange(TCanvas* canvas, int& min, int& max) override;
    void CopyToClipBuffer() override;
    bool IsPreformatted() const override { return true; }
    // Appends the token as it is: no blank collapsing, no no-break handling.
    void AddTokenObj(const TokenObj& token) override;
};
