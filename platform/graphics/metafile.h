#pragma once

#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/object.h"

class TMetafileRecording;

// One recorded page: the layer's drawing calls made on a metafile canvas,
// each with the DC state it ran in. Played onto any DC, the page draws
// under that DC's own mapping, so a preview scales the page that a printer
// would have received.
class TMetafile : public TObject {
  public:
    TMetafile();
    ~TMetafile() override;
    // The drawing calls recorded.
    int RecordCount() const;
    bool Empty() const { return RecordCount() == 0; }
    // The reference device's printable area, in its pixels.
    int Width = 0;
    int Height = 0;

  private:
    friend class TMetafileCanvas;
    friend void PlayMetafile(HDC dc, const TMetafile& metafile);
    std::shared_ptr<TMetafileRecording> recording_;
};

// A canvas whose drawing goes into a metafile. Its DC answers the device
// caps of the reference device (a printer's resolution and sheet), so code
// that measures the page works as on that printer. The page is complete
// when the canvas is freed.
class TMetafileCanvas : public TCanvas {
  public:
    TMetafileCanvas(TMetafile& metafile, HDC referenceDevice);
    ~TMetafileCanvas() override;

  private:
    HDC recordingDc_ = nullptr;
};

// Draws the recorded page onto dc: page point (0, 0) at dc's logical (0, 0),
// scaled by dc's mapping. dc's own state is the same afterwards.
void PlayMetafile(HDC dc, const TMetafile& metafile);
