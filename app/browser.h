#pragma once

// The frame browser the window shows its documents in. Until the frame
// browser is part of the build, a single-frame browser over one viewer stands
// in for it, with the members the window uses.
#if __has_include("frames/corvessa.h")
#include "frames/corvessa.h"
#else
#include "app/browser_stand_in.h"
#endif
