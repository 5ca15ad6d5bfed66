#pragma once

#include <string>

#include "platform/windowing/forms.h"
#include "platform/windowing/text_controls.h"
#include "viewer/quellon.h"

// The About box: a short page about the program in a viewer that cannot be
// scrolled, selected or clicked, and an OK button.
class TAboutBox : public TForm {
  public:
    // The stored box with its empty viewer.
    explicit TAboutBox(TComponent* AOwner);
    // The box showing the page for this program and component.
    static TAboutBox* CreateForProgram(TComponent* AOwner, const std::string& ProgramTitle,
                                       const std::string& ComponentName);
    // The page CreateForProgram loads (cut to its first 210 characters).
    static std::string AboutPage(const std::string& ProgramTitle, const std::string& ComponentName);

    TPanel* Panel1;
    TQuellon* Viewer;
    TBitBtn* BitBtn1;
};
