#pragma once

// The base of every GDI handle the layer hands out (regions, fonts, pens,
// brushes, bitmaps, palettes): DeleteObject frees any of them.
class TGdiObject {
  public:
    TGdiObject() = default;
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    virtual ~TGdiObject() = default;
};

using HGDIOBJ = TGdiObject*;

// Frees the object; a null handle answers false.
bool DeleteObject(HGDIOBJ object);
