#pragma once

#include <string>

#include "platform/graphics/region.h"
#include "platform/runtime/object.h"
#include "platform/runtime/string_list.h"

class TAttributeList;
class TUrlTarget;

// One client-side image map: the map's name and, for each area, a region in
// image pixels with the area's URL and target frame.
class TMapItem : public TObject {
  public:
    // At most this many numbers of a COORDS value are kept.
    static constexpr int MaxCoords = 301;

    ~TMapItem() override;

    // Upper case, as written otherwise (a leading "#" stays).
    std::string MapName;
    // Each area's URL (empty when it has no HREF, or NOHREF); the object is
    // the area's region, owned by the map.
    TStringList Areas;
    // Each area's TARGET, parallel to Areas.
    TStringList AreaTargets;

    // Appends an area for one AREA tag when its shape and coordinates give a region.
    void AddArea(const TAttributeList& attributes);
    // Hit test in image coordinates; on success a new link the caller frees.
    bool FindArea(int x, int y, TUrlTarget*& urlTarget) const;
};

// Takes the next number off the front of a COORDS text; commas, blanks or
// both separate the numbers. An empty answer ends the reading.
std::string ReadNextCoord(std::string& s);
