#include "engine/objects/image_map.h"

#include <vector>

#include "engine/document/url_target.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "engine/parse/string_utils.h"
#include "engine/support/pixel_limits.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/runtime/sysutils.h"

namespace {

enum class Shape { Rect, Circle, Poly };

// The number text is held to 20 characters.
constexpr size_t MaxNumberText = 20;

// Hit tests ask for points on a picture, and no picture is larger than a
// bitmap can be: an area's region is kept only inside that square, so an
// area of any size costs no more than the largest picture it can lie on.
constexpr TRect PictureArea{0, 0, MaxBitmapSide + 1, MaxBitmapSide + 1};

}  // namespace

std::string ReadNextCoord(std::string& s) {
    size_t comma = s.find(',');
    size_t blank = s.find(' ');
    std::string number;
    if (comma != std::string::npos && (blank == std::string::npos || comma < blank)) {
        number = s.substr(0, comma);
        s.erase(0, comma + 1);
    } else if (blank == std::string::npos) {
        number = TrimBlanks(s);
        s.clear();
    } else {
        number = s.substr(0, blank);
        s.erase(0, blank + 1);
    }
    size_t skip = 0;
    while (skip < s.size() && (s[skip] == ',' || s[skip] == ' ')) ++skip;
    s.erase(0, skip);
    if (number.size() > MaxNumberText) number.resize(MaxNumberText);
    return number;
}

TMapItem::~TMapItem() {
    for (int i = 0; i < Areas.Count(); ++i) DeleteObject(static_cast<HRGN>(Areas.Objects(i)));
}

void TMapItem::AddArea(const TAttributeList& attributes) {
    std::string url, target;
    Shape shape = Shape::Rect;
    std::vector<int> coords;

    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute* attribute = attributes.Item(i);
        switch (attribute->Symbol) {
            case AttrHref:
                url = attribute->Text;
                break;
            case AttrShape: {
                std::string kind = LowerCase(attribute->Text.substr(0, 4));
                if (kind == "circ")
                    shape = Shape::Circle;
                else if (kind == "poly")
                    shape = Shape::Poly;
                break;
            }
            case AttrCoords: {
                coords.clear();
                std::string rest = TrimBlanks(attribute->Text);
                while (static_cast<int>(coords.size()) < MaxCoords) {
                    std::string number = ReadNextCoord(rest);
                    if (number.empty()) break;
                    coords.push_back(ClampPixels(StrToIntDef(number, 0)));
                }
                break;
            }
            case AttrNoHref:
                url.clear();
                break;
            case AttrTarget:
                target = attribute->Text;
                break;
            default:
                break;
        }
    }

    HRGN region = nullptr;
    const int n = static_cast<int>(coords.size());
    switch (shape) {
        case Shape::Rect:
            // Both given corners are inside.
            if (n >= 4) {
                region = CreateRectRgn(coords[0], coords[1], coords[2] + 1, coords[3] + 1);
                HRGN within = CreateRectRgn(PictureArea.Left, PictureArea.Top, PictureArea.Right,
                                            PictureArea.Bottom);
                CombineRgn(region, region, within, RGN_AND);
                DeleteObject(within);
            }
            break;
        case Shape::Circle:
            if (n >= 3) {
                int x = coords[0], y = coords[1], r = coords[2];
                region = CreateEllipticRgn(x - r, y - r, x + r + 1, y + r + 1, PictureArea);
            }
            break;
        case Shape::Poly:
            if (n >= 6) {
                std::vector<TPoint> points;
                for (int i = 0; i + 1 < n; i += 2) points.push_back({coords[i], coords[i + 1]});
                region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING,
                                          PictureArea);
            }
            break;
    }
    if (region == nullptr) return;
    Areas.AddObject(url, region);
    AreaTargets.Add(target);
}

bool TMapItem::FindArea(int x, int y, TUrlTarget*& urlTarget) const {
    for (int i = 0; i < Areas.Count(); ++i) {
        if (!PtInRegion(static_cast<HRGN>(Areas.Objects(i)), x, y)) continue;
        // The first area that holds the point decides, even one without a link.
        if (Areas.Strings(i).empty()) return false;
        urlTarget = new TUrlTarget;
        urlTarget->Url = Areas.Strings(i);
        urlTarget->Target = AreaTargets.Strings(i);
        return true;
    }
    return false;
}
