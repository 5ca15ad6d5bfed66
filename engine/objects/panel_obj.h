#pragma once

#include <memory>
#include <string>

#include "engine/objects/floating_obj.h"
#include "platform/windowing/controls.h"

class TAttributeList;
class TCanvas;
class TCell;

// The panel control of a PANEL: an empty platform panel the host fills in
// its OnPanelCreate handler.
class TqnPanel : public TPanel {
  public:
    using TPanel::TPanel;
    // The text painting shows the panel on screen, and prints its
    // placeholder, only while this is set; a host may clear it.
    bool ShowPanel = true;
};

// A PANEL in running text.
class TPanelObj : public TFloatingObj {
  public:
    // Creates the panel control on the document's paint panel, parked out of
    // sight, and fires OnPanelCreate; joins the document's panels.
    TPanelObj(TSectionList* document, int pos, const TAttributeList* attributes, TCell* cell);
    // Fires OnPanelDestroy (not for a print copy), then frees the panel.
    ~TPanelObj() override;

    // A copy fires no panel events and belongs to no document's panel list.
    std::unique_ptr<TFloatingObj> CreateClone(TSectionList* document) const override;

    // The printed form: a box in the panel's colour with the ALT text.
    void DrawPlaceholder(TCanvas& canvas, int x, int y);

    // The document root; nil in a print copy.
    TSectionList* Document = nullptr;
    std::string Alt;
    std::unique_ptr<TqnPanel> Panel;
    // Set by the last painting; the document hides panels not drawn.
    bool Drawn = false;

  private:
    TPanelObj() = default;
};
