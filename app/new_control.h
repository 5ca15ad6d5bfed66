#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/windowing/controls.h"

// A control made the way the forms lay out their windows: owned by the form
// (which frees it), named for lookup, and shown inside `parent`.
template <typename T>
T* NewControl(TComponent* owner, TWinControl* parent, const std::string& name) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}
