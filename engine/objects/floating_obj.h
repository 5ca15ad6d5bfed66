#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/object.h"

class TSectionList;

// What layout and painting need of any object standing in running text: an
// image or a panel, one character of its block's text that stands for a
// rectangle of a known size.
class TFloatingObj : public TObject {
  public:
    enum Alignment {
        AlignTop = 0,
        AlignMiddle = 1,
        AlignBottom = 2,
        AlignLeft = 3,
        AlignRight = 4
    };

    // A float (left or right) does not count as text where it stands.
    bool IsFloat() const { return ObjAlign == AlignLeft || ObjAlign == AlignRight; }

    // The text position of the object character in its block.
    int Pos = 0;
    // The rectangle the object takes in the line, a link frame included.
    int ObjHeight = 0;
    int ObjWidth = 0;
    uint8_t ObjAlign = AlignBottom;
    // For a float, its X relative to the cell (set by the text layout).
    int Indent = 0;
    // Free space beside a float on its text side.
    int HSpace = 5;

    // Copy for printing and preview, for a document of its own.
    virtual std::unique_ptr<TFloatingObj> CreateClone(TSectionList* document) const = 0;

  protected:
    void CopyFloatingFields(const TFloatingObj& source);
};

// ALIGN of an IMG or PANEL: TOP, MIDDLE or ABSMIDDLE, LEFT, RIGHT; anything
// else leaves the bottom alignment.
uint8_t ObjAlignFromText(const std::string& text);
