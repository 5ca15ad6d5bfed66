// render FILE WIDTH HEIGHT OUT.png [Y]: shows FILE in a viewer of WIDTH x
// HEIGHT pixels, scrolled to document position Y, and writes what the
// viewer shows as a PNG. Files ending in .txt load as plain text, .gif,
// .jpg, .jpeg and .bmp as a picture, everything else as HTML.
#include <QImage>
#include <cstdio>
#include <string>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/sysutils.h"
#include "viewer/quellon.h"

namespace {

ThtmlFileType KindOf(const std::string& name) {
    const std::string lower = LowerCase(name);
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".txt")) return TEXTtype;
    if (endsWith(".gif") || endsWith(".jpg") || endsWith(".jpeg") || endsWith(".bmp"))
        return ImgType;
    return HTMLtype;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render FILE WIDTH HEIGHT OUT.png [Y]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int width = StrToIntDef(argv[2], 0);
    const int height = StrToIntDef(argv[3], 0);
    const std::string out = argv[4];
    const int y = argc > 5 ? StrToIntDef(argv[5], 0) : 0;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "render: WIDTH and HEIGHT must be positive\n");
        return 2;
    }
    TApplication::Initialize();
    int result = 0;
    {
        TPanel window(nullptr);  // never shown: painted into a bitmap
        window.SetBevelOuter(bvNone);
        window.SetBounds(0, 0, width, height);
        auto* viewer = new TQuellon(&window);
        viewer->SetParent(&window);
        viewer->SetBounds(0, 0, width, height);
        viewer->SetViewImages(true);
        try {
            viewer->LoadFileOfType(file, KindOf(file));
        } catch (const Exception& e) {
            std::fprintf(stderr, "render: %s\n", e.Message.c_str());
            return 1;
        }
        viewer->SetScrollPos(y);
        TBitmap bitmap(width, height);
        window.PaintTo(bitmap.DC(), 0, 0);
        QImage image(width, height, QImage::Format_RGB32);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const TColor c = bitmap.Pixel(col, row);
                image.setPixel(col, row, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            }
        if (!image.save(QString::fromStdString(out), "PNG")) {
            std::fprintf(stderr, "render: cannot write %s\n", out.c_str());
            result = 1;
        }
        std::printf("%s: title \"%s\", document %d x %d, shown from %d\n", file.c_str(),
                    viewer->GetTitle().c_str(), viewer->DocWidth, viewer->DocHeight,
                    viewer->GetScrollPos());
    }
    return result;
}
