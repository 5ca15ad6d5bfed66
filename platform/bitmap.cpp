#include "bitmap.h"

#include "qt_bridge_p.h"
#include "screen.h"

struct TBitmap::Image {
    QImage image;
};

TBitmap::TBitmap() : depth_(ScreenColorDepth()), dc_(new TDeviceContext), image_(std::make_unique<Image>()) {
    dc_->depth = depth_;
    dc_->image = &image_->image;
}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() {
    canvas_.reset();
    delete dc_;
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_) return;
    dc_->EndPainting();
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!image_->image.isNull()) {
            QPainter p(&resized);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, image_->image);
        }
    }
    image_->image = std::move(resized);
    width_ = width;
    height_ = height;
    dc_->width = width;
    dc_->height = height;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(dc_);
    return *canvas_;
}

TColor TBitmap::Pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    dc_->EndPainting();
    QRgb rgb = image_->image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    dc_->EndPainting();
    TColor rgb = ColorToRGB(color);
    image_->image.setPixel(x, y, qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

void TBitmap::SetDeviceDepth(int bits) {
    depth_ = bits;
    dc_->EndPainting();  // text anti-aliasing follows the depth
    dc_->depth = bits;
}

QImage& TBitmapAccess::Image(TBitmap& bitmap) {
    bitmap.dc_->EndPainting();
    return bitmap.image_->image;
}
