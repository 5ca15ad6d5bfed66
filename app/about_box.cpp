#include "app/about_box.h"

namespace {

// The development system named on the page.
std::string Compiler() {
#if defined(__clang__)
    // Tested before __GNUC__, because Clang defines that macro too and would otherwise be reported
    // as GCC.
    return "Clang " + std::to_string(__clang_major__);
#elif defined(__GNUC__)
    return "GCC " + std::to_string(__GNUC__);
#else
    return "C++";
#endif
}

}  // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) {
    if (TForm::MainForm() == this) TForm::SetMainForm(nullptr);
    SetName("AboutBox");
    SetCaption("About");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetBounds(Left(), Top(), 306, 184);
    Font().SetName("System");
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(137);
    Panel1->SetBevelInner(bvLowered);
    Viewer = new TQuellon(this);
    Viewer->SetName("Viewer");
    Viewer->SetParent(Panel1);
    Viewer->SetAlign(alClient);
    Viewer->SetEnabled(false);
    Viewer->SetViewImages(false);
    Viewer->SetNoSelect(true);
    Viewer->SetScrollBars(ssNone);
    Viewer->SetBorderStyle(htSingle);
    Viewer->SetCursor(crIBeam);
    Viewer->SetHistoryMaxCount(0);
    Viewer->SetDefFontName("Times New Roman");
    Viewer->SetDefPreFontName("Courier New");
    Viewer->PrintMarginLeft = Viewer->PrintMarginRight = 2.0;
    Viewer->PrintMarginTop = Viewer->PrintMarginBottom = 2.0;
    Viewer->SethtOptions(TQuellonOptions{});
    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetParent(this);
    BitBtn1->SetCaption("OK");
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetBounds(115, 148, 77, 27);
    BitBtn1->OnClick = [this](TObject*) { Close(); };
}

std::string TAboutBox::AboutPage(const std::string& ProgramTitle,
                                 const std::string& ComponentName) {
    std::string page = "<body bgcolor=\"ffffeb\" text=\"000080\"><center><h1>";
    page += ProgramTitle;
    page += "</h1>";
    page += "<font color=\"Maroon\">A demo program for the ";
    page += ComponentName;
    page += " component</font><br>";
    page += "<h3>Version ";
    page += "7.02";
    page += " compiled with " + Compiler() + " ";
    page += "4</h3>";
    page += "</center>";
    page += "</body>";
    // With "Corvessa Demo", "TCorvessa" and "GCC 13" the page has 201 characters and stays whole.
    // The fixed text takes 173, so the three inserted texts may have 37 together before the
    // closing tags are cut.
    return page.substr(0, 210);
}

TAboutBox* TAboutBox::CreateForProgram(TComponent* AOwner, const std::string& ProgramTitle,
                                       const std::string& ComponentName) {
    auto* box = new TAboutBox(AOwner);
    box->Viewer->SetDefFontName("MS Sans Serif");
    box->Viewer->SetDefFontSize(9);
    box->Viewer->SetDefFontColor(0x800000);
    const std::string page = AboutPage(ProgramTitle, ComponentName);
    box->Viewer->LoadHTMLFromBuffer(page.data(), static_cast<int>(page.size()));
    return box;
}
