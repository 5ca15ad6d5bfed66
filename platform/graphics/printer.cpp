#include "platform/graphics/printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/runtime/ansi.h"

const char* const PdfPrinterName = "PDF";

namespace {

bool testMode = false;
std::vector<TTestPrinterSpec> testPrinters;

// The job side of a printer context.
class TPrintDevice : public TDeviceOwner {
  public:
    virtual bool Start(TDeviceContext& dc, const std::string& docName,
                       const std::string& output) = 0;
    virtual bool NewPage(TDeviceContext& dc) = 0;
    virtual void FinishPage(TDeviceContext& /*dc*/) {}
    virtual bool End(TDeviceContext& dc) = 0;
    virtual void Cancel(TDeviceContext& dc) = 0;
    bool informationOnly = false;
    bool started = false;
    bool pageOpen = false;
    ABORTPROC abortProc;
};

// A system printer or the PDF file, through QPrinter.
class TQtPrintDevice : public TPrintDevice {
  public:
    TQtPrintDevice(const std::string& device, const DEVMODE* mode) {
        if (device == PdfPrinterName) {
            pdf = true;
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(600);
            printer->setPageSize(QPageSize(QPageSize::A4));
            // An unprintable band of 1/6 inch, as a laser printer has.
            printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Point);
            file = mode != nullptr && !mode->OutputFile.empty() ? mode->OutputFile
                                                                : Printer().PdfFileName;
        } else {
            printer = std::make_unique<QPrinter>(
                QPrinterInfo::printerInfo(QString::fromStdString(device)),
                QPrinter::HighResolution);
        }
        printer->setFullPage(false);
    }
    bool Valid() const { return printer && printer->isValid(); }
    void Describe(TDeviceContext& dc) {
        const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        dc.width = page.width();
        dc.height = page.height();
        dc.physicalWidth = paper.width();
        dc.physicalHeight = paper.height();
        dc.physicalOffsetX = page.left() - paper.left();
        dc.physicalOffsetY = page.top() - paper.top();
        dc.logPixelsX = printer->resolution();
        dc.logPixelsY = printer->resolution();
    }
    bool Start(TDeviceContext& dc, const std::string& docName, const std::string& output) override {
        printer->setDocName(QString::fromLocal8Bit(docName.c_str()));
        if (!output.empty())
            printer->setOutputFileName(QString::fromStdString(AnsiToUtf8(output)));
        else if (pdf && file.empty())
            // No file was named: the PDF printer writes nowhere of its own choosing.
            return false;
        else if (pdf)
            printer->setOutputFileName(QString::fromStdString(AnsiToUtf8(file)));
        if (!painter.begin(printer.get())) return false;
        dc.external = &painter;
        pages = 0;
        return true;
    }
    bool NewPage(TDeviceContext& dc) override {
        if (pages > 0 && !printer->newPage()) return false;
        ++pages;
        dc.InvalidateClip();
        return true;
    }
    bool End(TDeviceContext& dc) override {
        dc.EndPainting();
        dc.external = nullptr;
        return painter.end();
    }
    void Cancel(TDeviceContext& dc) override {
        dc.EndPainting();
        dc.external = nullptr;
        printer->abort();
        if (painter.isActive()) painter.end();
        if (pdf) QFile::remove(printer->outputFileName());
    }
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    bool pdf = false;
    std::string file;
    int pages = 0;
};

struct JobLog {
    std::vector<TPrintedJob> jobs;
};
JobLog& Log() {
    static JobLog log;
    return log;
}

}  // namespace

struct TPrintedPage::Data {
    QImage image;
};

namespace {

// A test printer: pages become pictures, calls go into the log.
class TTestPrintDevice : public TPrintDevice {
  public:
    explicit TTestPrintDevice(const TTestPrinterSpec& spec) : spec_(spec) {}
    void Describe(TDeviceContext& dc) const {
        dc.width = spec_.PageWidth;
        dc.height = spec_.PageHeight;
        dc.physicalWidth = spec_.PaperWidth;
        dc.physicalHeight = spec_.PaperHeight;
        dc.physicalOffsetX = spec_.OffsetX;
        dc.physicalOffsetY = spec_.OffsetY;
        dc.logPixelsX = spec_.DpiX;
        dc.logPixelsY = spec_.DpiY;
    }
    bool Start(TDeviceContext& /*dc*/, const std::string& docName,
               const std::string& /*output*/) override {
        if (spec_.FailStart) return false;
        Log().jobs.push_back({});
        job_ = Log().jobs.size() - 1;
        Job().DocName = docName;
        Job().Calls.push_back("StartDoc");
        return true;
    }
    bool NewPage(TDeviceContext& dc) override {
        Job().Calls.push_back("StartPage");
        image_ = QImage(spec_.PageWidth, spec_.PageHeight, QImage::Format_RGB32);
        image_.fill(Qt::white);
        painter_.begin(&image_);
        dc.external = &painter_;
        dc.InvalidateClip();
        return true;
    }
    void FinishPage(TDeviceContext& dc) override {
        Job().Calls.push_back("EndPage");
        ClosePage(dc, true);
    }
    bool End(TDeviceContext& dc) override {
        ClosePage(dc, true);
        Job().Calls.push_back("EndDoc");
        return true;
    }
    void Cancel(TDeviceContext& dc) override {
        ClosePage(dc, false);
        Job().Calls.push_back("AbortDoc");
    }

  private:
    TPrintedJob& Job() { return Log().jobs[job_]; }
    void ClosePage(TDeviceContext& dc, bool keep) {
        if (!painter_.isActive()) return;
        dc.EndPainting();
        dc.external = nullptr;
        painter_.end();
        if (keep) {
            TPrintedPage page;
            page.data = std::make_shared<TPrintedPage::Data>();
            page.data->image = image_;
            Job().Pages.push_back(page);
        }
    }
    TTestPrinterSpec spec_;
    size_t job_ = 0;
    QImage image_;
    QPainter painter_;
};

TPrintDevice* DeviceOf(HDC dc) {
    return dc != nullptr ? dynamic_cast<TPrintDevice*>(dc->device.get()) : nullptr;
}

HDC MakeContext(const std::string& device, const DEVMODE* mode, bool informationOnly) {
    auto* dc = new TDeviceContext;
    dc->technology = DT_RASPRINTER;
    dc->isMemory = true;  // freed by DeleteDC
    dc->bitmap = nullptr;
    if (testMode && device != PdfPrinterName) {
        for (const TTestPrinterSpec& spec : testPrinters)
            if (spec.Name == device) {
                auto d = std::make_unique<TTestPrintDevice>(spec);
                d->Describe(*dc);
                d->informationOnly = informationOnly;
                dc->device = std::move(d);
                return dc;
            }
        delete dc;
        return nullptr;
    }
    auto d = std::make_unique<TQtPrintDevice>(device, mode);
    if (!d->Valid()) {
        delete dc;
        return nullptr;
    }
    d->Describe(*dc);
    d->informationOnly = informationOnly;
    dc->device = std::move(d);
    return dc;
}

}  // namespace

int TPrintedPage::Width() const {
    return data ? data->image.width() : 0;
}
int TPrintedPage::Height() const {
    return data ? data->image.height() : 0;
}
TColor TPrintedPage::Pixel(int x, int y) const {
    if (!data || x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    const QRgb c = data->image.pixel(x, y);
    return static_cast<TColor>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}
int TPrintedPage::InkCount() const {
    int n = 0;
    for (int y = 0; y < Height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(data->image.constScanLine(y));
        for (int x = 0; x < Width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) ++n;
    }
    return n;
}
bool TPrintedPage::SavePng(const std::string& fileName) const {
    return data && data->image.save(QString::fromLocal8Bit(fileName.c_str()), "PNG");
}

HDC CreateDC(const std::string& /*driver*/, const std::string& device, const std::string& /*port*/,
             const DEVMODE* devMode) {
    return MakeContext(device, devMode, false);
}

HDC CreateIC(const std::string& /*driver*/, const std::string& device, const std::string& /*port*/,
             const DEVMODE* devMode) {
    return MakeContext(device, devMode, true);
}

bool IsPrinterDC(HDC dc) {
    return DeviceOf(dc) != nullptr;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr) return -1;
    d->abortProc = std::move(proc);
    return 1;
}

int StartDoc(HDC dc, const DOCINFO& info) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr || d->informationOnly || d->started) return -1;
    if (!d->Start(*dc, info.lpszDocName, info.lpszOutput)) return -1;
    d->started = true;
    return 1;
}

int StartPage(HDC dc) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->started || d->pageOpen) return -1;
    if (!d->NewPage(*dc)) return -1;
    d->pageOpen = true;
    return 1;
}

int EndPage(HDC dc) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->started || !d->pageOpen) return -1;
    d->pageOpen = false;
    d->FinishPage(*dc);
    // The job's abort procedure runs after each page: it keeps the
    // program's windows alive and may cancel the job.
    if (d->abortProc && !d->abortProc(dc, 0)) {
        AbortDoc(dc);
        return -1;
    }
    return 1;
}

int EndDoc(HDC dc) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->started) return -1;
    d->started = false;
    d->pageOpen = false;
    return d->End(*dc) ? 1 : -1;
}

int AbortDoc(HDC dc) {
    TPrintDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->started) return -1;
    d->started = false;
    d->pageOpen = false;
    d->Cancel(*dc);
    return 1;
}

// ---- The printer object ----------------------------------------------------------

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
    if (ic_ != nullptr) DeleteDC(ic_);
}

void TPrinter::Reload() {
    listed_ = false;
    Refresh();
}

void TPrinter::Refresh() {
    if (listed_) return;
    listed_ = true;
    printers_.Clear();
    modes_.clear();
    if (ic_ != nullptr) DeleteDC(ic_);
    ic_ = nullptr;
    icIndex_ = -1;
    index_ = -1;
    if (testMode) {
        for (const TTestPrinterSpec& spec : testPrinters) printers_.Add(spec.Name);
        index_ = printers_.Count() > 0 ? 0 : -1;
    } else {
        const QString preferred = QPrinterInfo::defaultPrinterName();
        for (const QString& name : QPrinterInfo::availablePrinterNames()) {
            if (name == preferred) index_ = printers_.Count();
            printers_.Add(name.toStdString());
        }
        if (index_ < 0) index_ = printers_.Count();
        printers_.Add(PdfPrinterName);
    }
    for (int i = 0; i < printers_.Count(); ++i) modes_.push_back(DEVMODE{printers_[i], {}});
}

const TStrings& TPrinter::Printers() {
    Refresh();
    return printers_;
}

int TPrinter::PrinterIndex() {
    Refresh();
    return index_;
}

void TPrinter::SetPrinterIndex(int index) {
    Refresh();
    if (index < -1 || index >= printers_.Count()) throw EPrinter("Printer index out of range");
    index_ = index;
}

void TPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port,
                          const DEVMODE*& devMode) {
    Refresh();
    driver.clear();
    port.clear();
    if (index_ < 0) {
        device.clear();
        devMode = nullptr;
        return;
    }
    device = printers_[index_];
    devMode = &modes_[size_t(index_)];
}

HDC TPrinter::Handle() {
    Refresh();
    if (index_ < 0) return nullptr;
    if (ic_ == nullptr || icIndex_ != index_) {
        if (ic_ != nullptr) DeleteDC(ic_);
        ic_ = CreateIC("", printers_[index_], "", &modes_[size_t(index_)]);
        icIndex_ = index_;
    }
    return ic_;
}

int TPrinter::PageWidth() {
    HDC dc = Handle();
    return dc != nullptr ? GetDeviceCaps(dc, HORZRES) : 0;
}

int TPrinter::PageHeight() {
    HDC dc = Handle();
    return dc != nullptr ? GetDeviceCaps(dc, VERTRES) : 0;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

void UseTestPrinters(const std::vector<TTestPrinterSpec>& printers) {
    testMode = true;
    testPrinters = printers;
    Printer().Reload();
}

void RestoreSystemPrinters() {
    testMode = false;
    testPrinters.clear();
    Printer().Reload();
}

std::vector<TPrintedJob>& PrintedJobs() {
    return Log().jobs;
}
