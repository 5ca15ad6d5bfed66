#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/free_list.h"

class TAttributeList;
class TCell;
class TImageFormControlObj;
class TSectionList;

// What layout and painting need of any object standing in running text: an
// image or a panel, one character of its block's text.
//
// These classes hold what the text blocks call; fetching, sizing, painting,
// hit testing and the panel control are completed with the images and panels
// work.
class TFloatingObj : public TObject {
public:
    enum Alignment { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2, AlignLeft = 3, AlignRight = 4 };

    // A float (left or right) does not count as text where it stands.
    bool IsFloat() const { return ObjAlign == AlignLeft || ObjAlign == AlignRight; }

    // The text position of the object character in its block.
    int Pos = 0;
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

// An IMG in running text.
class TImageObj : public TFloatingObj {
public:
    // Reading the IMG attributes comes with the images work; for now the
    // object takes its position and the defaults.
    TImageObj(int pos, const TAttributeList* attributes);

    std::unique_ptr<TFloatingObj> CreateClone(TSectionList* document) const override;

    // The document root, set at each fetch.
    TSectionList* Document = nullptr;
    // The image input control this image shows, or nil (owned by its form).
    TImageFormControlObj* FormControl = nullptr;
    // The cell holding the image's block (borrowed).
    TCell* Cell = nullptr;
};

// A PANEL in running text: an empty platform panel the host fills.
class TPanelObj : public TFloatingObj {
public:
    // Joins the document's panels; the panel control and the host's
    // OnPanelCreate come with the panels work.
    TPanelObj(TSectionList* document, int pos, const TAttributeList* attributes, TCell* cell);
    ~TPanelObj() override;

    std::unique_ptr<TFloatingObj> CreateClone(TSectionList* document) const override;

    // The document root; nil in a print copy.
    TSectionList* Document = nullptr;
    std::string Alt;
    // Set by the last painting; the document hides panels not drawn.
    bool Drawn = false;

private:
    TPanelObj() = default;
};

// The images and panels of one text block, owned, in ascending Pos order.
class TImageObjList : public TFreeList {
public:
    TImageObjList() = default;
    // The copies of every object of source for a print copy document.
    TImageObjList(TSectionList* document, const TImageObjList& source);

    TFloatingObj* Object(int index) const { return static_cast<TFloatingObj*>(Items(index)); }
    // The first object at text position pos, or nil.
    TFloatingObj* ObjectAt(int pos) const;
};
