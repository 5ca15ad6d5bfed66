#include "platform/windowing/screen_cursors.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>

#include "platform/graphics/screen.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"

class TCursorHandle {
  public:
    QCursor cursor;
};

TScreen* Screen = new TScreen();

HCURSOR CreateCursor(int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
    if (width <= 0 || height <= 0 || andPlane == nullptr || xorPlane == nullptr) return nullptr;
    TApplication::Initialize();
    const auto* andBits = static_cast<const unsigned char*>(andPlane);
    const auto* xorBits = static_cast<const unsigned char*>(xorPlane);
    const int stride = (width + 7) / 8;
    // Qt's bitmap cursor: bitmap 1 = black, mask 1 = opaque.
    QImage bits(width, height, QImage::Format_Mono);
    QImage mask(width, height, QImage::Format_Mono);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int byte = y * stride + x / 8;
            const int bit = 7 - x % 8;
            const bool a = (andBits[byte] >> bit) & 1;
            const bool o = (xorBits[byte] >> bit) & 1;
            const bool transparent = a && !o;
            const bool black = !o || a;
            mask.setPixel(x, y, transparent ? 0 : 1);
            bits.setPixel(x, y, black && !transparent ? 1 : 0);
        }
    }
    auto* handle = new TCursorHandle;
    handle->cursor =
        QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), xHotSpot, yHotSpot);
    return handle;
}

bool DestroyCursor(HCURSOR cursor) {
    if (cursor == nullptr) return false;
    delete cursor;
    return true;
}

TScreen::TScreen() : TComponent(nullptr) {}

TScreen::~TScreen() {
    for (auto& [id, cursor] : cursors_) delete cursor;
}

void TScreen::SetCursor(TCursor value) {
    if (value == cursor_) return;
    TApplication::Initialize();
    if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
    cursor_ = value;
    if (cursor_ != crDefault) QApplication::setOverrideCursor(platform_detail::CursorFor(cursor_));
}

HCURSOR TScreen::Cursors(TCursor id) const {
    auto it = cursors_.find(id);
    return it != cursors_.end() ? it->second : nullptr;
}

void TScreen::SetCursors(TCursor id, HCURSOR cursor) {
    auto it = cursors_.find(id);
    if (it != cursors_.end()) {
        if (it->second == cursor) return;
        delete it->second;
        cursors_.erase(it);
    }
    if (cursor != nullptr) cursors_[id] = cursor;
}

TWinControl* TScreen::ActiveControl() const {
    if (QCoreApplication::instance() == nullptr) return nullptr;
    return dynamic_cast<TWinControl*>(platform_detail::ControlOf(QApplication::focusWidget()));
}

int TScreen::Width() const {
    return ScreenWidth();
}

int TScreen::Height() const {
    return ScreenHeight();
}

QCursor platform_detail::CursorFor(TCursor id) {
    switch (id) {
        case crNone:
            return QCursor(Qt::BlankCursor);
        case crCross:
            return QCursor(Qt::CrossCursor);
        case crIBeam:
            return QCursor(Qt::IBeamCursor);
        case crSizeNESW:
            return QCursor(Qt::SizeBDiagCursor);
        case crSizeNS:
            return QCursor(Qt::SizeVerCursor);
        case crSizeNWSE:
            return QCursor(Qt::SizeFDiagCursor);
        case crSizeWE:
            return QCursor(Qt::SizeHorCursor);
        case crUpArrow:
            return QCursor(Qt::UpArrowCursor);
        case crHourGlass:
            return QCursor(Qt::WaitCursor);
        case crDrag:
            return QCursor(Qt::DragCopyCursor);
        case crNoDrop:
        case crNo:
            return QCursor(Qt::ForbiddenCursor);
        case crHSplit:
            return QCursor(Qt::SplitHCursor);
        case crVSplit:
            return QCursor(Qt::SplitVCursor);
        case crAppStart:
            return QCursor(Qt::BusyCursor);
        case crHelp:
            return QCursor(Qt::WhatsThisCursor);
        case crHandPoint:
            return QCursor(Qt::PointingHandCursor);
        case crSizeAll:
            return QCursor(Qt::SizeAllCursor);
        default:
            break;
    }
    if (id > 0)
        if (HCURSOR c = Screen->Cursors(id)) return c->cursor;
    return QCursor(Qt::ArrowCursor);
}
