#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/metafile.h"
#include "platform/runtime/component.h"

// Fired for each page as it begins; StopPrinting is not looked at.
using TPageEvent = std::function<void(TObject* sender, int numPage, bool& stopPrinting)>;

enum TUnits { unInches, unCentimeters };

// Records a print run's pages as metafiles for the preview, with the metrics
// of the printer chosen when the recording starts.
class TMetaFilePrinter : public TComponent {
  public:
    explicit TMetaFilePrinter(TComponent* owner);
    ~TMetaFilePrinter() override;

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void FreePages();
    TMetafile* GetPage(int index) const { return Pages[size_t(index)].get(); }
    int GetPageCount() const { return static_cast<int>(Pages.size()); }
    int GetPageNumber() const { return GetPageCount(); }
    TMetafileCanvas* GetCanvas();
    TUnits Units() const { return units_; }
    void SetUnits(TUnits units);

    bool Printing = false;
    std::vector<std::unique_ptr<TMetafile>> Pages;
    std::unique_ptr<TMetafileCanvas> Canvas;
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
    int PaperWidth = 0;
    int PaperHeight = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int PageHeight = 0;
    int PageWidth = 0;
    double UnitFactor = 1.0;
    bool PageUsed = false;
    HDC PrinterHandle = nullptr;
    TPageEvent OnPageEvent;

  private:
    TUnits units_ = unInches;
};
