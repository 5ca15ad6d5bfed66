#pragma once

#include <cstdint>

#include "engine/blocks/section_base.h"
#include "platform/runtime/color.h"

class TAttributeList;

// A page break: nothing on screen; on a printed page it ends the page here.
class TPage : public TSectionBase {
  public:
    using TSectionBase::TSectionBase;

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    int Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) override;
};

// The vertical space of a paragraph, scaled with the document's font size.
class TParagraphSpace : public TSectionBase {
  public:
    using TSectionBase::TSectionBase;

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    void CopyToClipBuffer() override;
    void ApplyDocumentSettings() override;
};

// The vertical space around a heading of level 1 to 6.
class THeadingSpace : public TSectionBase {
  public:
    THeadingSpace(TSectionList* owner, int level) : TSectionBase(owner), Level(level) {}
    THeadingSpace(TSectionList* owner, const THeadingSpace& source)
        : TSectionBase(owner, source), Level(source.Level) {}

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    void CopyToClipBuffer() override;
    void ApplyDocumentSettings() override;

    int Level;
};

// A horizontal rule (HR).
class THorzLine : public TSectionBase {
  public:
    enum { AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    THorzLine(TSectionList* owner, const TAttributeList& attributes);
    THorzLine(TSectionList* owner, const THorzLine& source);

    std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override;
    void CopyToClipBuffer() override;
    int Draw(TCanvas* canvas, const TRect& clipRect, IndentManager& indents, int x, int y) override;
    void ApplyDocumentSettings() override;

    // Thickness in pixels.
    int VSize = 2;
    // Pixels or percent; -1 when not given (full width less 10 each side).
    int Width = -1;
    bool Percent = false;
    TColor Color = 0;
    uint8_t Align = AlignCenter;
    bool NoShade = false;
    // A COLOR attribute gave a valid colour.
    bool UseColor = false;
};
