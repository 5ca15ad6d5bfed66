#pragma once

#include <functional>

#include "platform/graphics/gdi.h"

// What the document's animation timer needs of an animated GIF. The image
// objects of the text own their GIFs and enter them in the document's list;
// the images subsystem's GIF answers through this.
class TAnimatedImage {
  public:
    virtual ~TAnimatedImage() = default;

    // Back to frame 1 with the animation stopped; with animate it runs again.
    virtual void RestartAnimation(bool animate) = 0;
    // One step of the animation; invalidate receives the area of the window
    // that shows the frame and must be painted again.
    virtual void StepAnimation(const std::function<void(const TRect&)>& invalidate) = 0;

    // Set by the image object when it paints the GIF; the document clears it
    // before each paint, so only GIFs on the screen are stepped.
    bool Drawn = false;
    // The image object that owns the GIF: a block dropped from the document
    // takes its GIFs out of the document's list by it.
    const void* Holder = nullptr;
    // In the document's list, so that joining it again needs no search.
    bool Listed = false;
};
