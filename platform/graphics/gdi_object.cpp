#include "platform/graphics/gdi_object.h"

bool DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return false;
    delete object;
    return true;
}
