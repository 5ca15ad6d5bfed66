/*
 * Declares a browser control that wraps a single viewer and gets its documents through a callback.
 * Most settings pass straight to the viewer, while history size and options are only stored. There
 * is no page history, so the forward and back queries answer false.
 */
#pragma once

#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/streams.h"
#include "viewer/quellon.h"

enum ptOptionEnum {
    ptMetaRefresh,
    ptNoBorder,
    ptOverLinksActive,
    ptNoLinkUnderline,
    ptPrintTableBackground
};
using TPellatineOptions = TSet<ptOptionEnum>;

using TGetPostRequestEvent =
    std::function<void(TObject* Sender, bool IsGet, const std::string& URL,
                       const std::string& Query, bool Reload, std::string& NewURL,
                       ThtmlFileType& DocType, TMemoryStream*& Stream)>;

// One page in one viewer, requested through OnGetPostRequest.
class TCorvessa : public TWinControl {
  public:
    explicit TCorvessa(TComponent* AOwner);

    void LoadURL(const std::string& URL);
    bool GetProcessing() const;
    std::string GetTitle() const { return viewer_->GetTitle(); }
    std::string GetCurrentFile() const { return currentURL_; }
    TQuellon* GetActiveViewer() const { return viewer_; }

    void SetHistoryMaxCount(int value) { historyMaxCount_ = value; }
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetDefBackground(TColor value) { viewer_->SetDefBackground(value); }
    void SetDefFontName(const std::string& value) { viewer_->SetDefFontName(value); }
    void SetDefPreFontName(const std::string& value) { viewer_->SetDefPreFontName(value); }
    void SetptOptions(TPellatineOptions value) { options_ = value; }
    bool ViewImages() const { return viewer_->ViewImages(); }
    void SetViewImages(bool value) { viewer_->SetViewImages(value); }
    void SetDoubleBuffered(bool) {}
    bool FwdButtonEnabled() const { return false; }
    bool BackButtonEnabled() const { return false; }
    double PrintMarginLeft = 2.0, PrintMarginRight = 2.0, PrintMarginTop = 2.0,
           PrintMarginBottom = 2.0;

    // Must be set before LoadURL, which throws without it. The handler answers through its
    // reference parameters: a null Stream means failure, an empty NewURL keeps the requested URL,
    // and DocType starts as HTMLtype. LoadURL does not free the stream, so it stays the handler's.
    TGetPostRequestEvent OnGetPostRequest;
    TProcessingEvent OnProcessing;

  private:
    TQuellon* viewer_;
    bool busy_ = false;
    // The address after any redirection, without its fragment; empty until a request has first
    // delivered a stream.
    std::string currentURL_;
    int historyMaxCount_ = 0;
    TPellatineOptions options_;
};
