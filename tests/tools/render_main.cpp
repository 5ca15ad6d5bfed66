// render FILE WIDTH HEIGHT OUT.png [Y]: shows FILE in a viewer of WIDTH x
// HEIGHT pixels, scrolled to document position Y, and writes what the
// viewer shows as a PNG. Files ending in .txt load as plain text, .gif,
// .jpg, .jpeg and .bmp as a picture, everything else as HTML.
//
// render --frames FILE WIDTH HEIGHT OUT.png: loads FILE as a page of the
// frame browser (a frameset document requests its frames' files from the
// disk), writes the picture and names each frame with its rectangle and the
// colour at its centre. With SECONDS after OUT.png the page is also shown in
// a window of its own for that long (for looking at it on a screen).
#include <QImage>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/document/url_file_name.h"
#include "fetch/file_connection.h"
#include "frames/corvessa.h"
#include "frames/url_helpers.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/files.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"
#include "platform/windowing/timer.h"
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

bool SavePicture(TBitmap& bitmap, int width, int height, const std::string& out) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const TColor c = bitmap.Pixel(col, row);
            image.setPixel(col, row, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    if (image.save(QString::fromStdString(out), "PNG")) return true;
    std::fprintf(stderr, "render: cannot write %s\n", out.c_str());
    return false;
}

// The frame browser's host: every document is a file of the disk.
int RenderFrames(const std::string& file, int width, int height, const std::string& out,
                 int showSeconds) {
    TPanel window(nullptr);  // painted into a bitmap; shown only when asked
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, width, height);
    auto* browser = new TCorvessa(&window);
    browser->SetParent(&window);
    browser->SetBounds(0, 0, width, height);
    std::map<std::string, std::unique_ptr<TMemoryStream>> streams;
    browser->OnGetPostRequest = [&](TObject*, bool, const std::string& url, const std::string&,
                                    bool, std::string&, ThtmlFileType& kind,
                                    TMemoryStream*& stream) {
        const std::string name = UrlToFileName(url);
        auto data = std::make_unique<TMemoryStream>();
        try {
            // As the program's file connection reads a file.
            data->LoadFromRegularFile(name, TFileConnection::MaxFileSize);
        } catch (const Exception& e) {
            std::fprintf(stderr, "render: %s\n", e.Message.c_str());
            stream = nullptr;
            return;
        }
        kind = KindOf(name);
        stream = data.get();
        streams[url] = std::move(data);
    };
    const std::string absolute = ExpandFileName(file);
    try {
        browser->LoadURL("file:///" + FileNameToURLPath(absolute));
    } catch (const Exception& e) {
        std::fprintf(stderr, "render: %s\n", e.Message.c_str());
        return 1;
    }
    TBitmap bitmap(width, height);
    window.PaintTo(bitmap.DC(), 0, 0);
    const bool saved = SavePicture(bitmap, width, height, out);
    std::printf("%s: title \"%s\", %d frames\n", file.c_str(), browser->GetTitle().c_str(),
                static_cast<int>(browser->CurrentSet->PageFrames.size()));
    int n = 0;
    for (TcvFrame* frame : browser->CurrentSet->PageFrames) {
        const TPoint at = window.ScreenToClient(frame->ClientToScreen(TPoint{0, 0}));
        const int cx = at.X + frame->ClientWidth() / 2;
        const int cy = at.Y + frame->ClientHeight() / 2;
        const TColor c = cx >= 0 && cy >= 0 && cx < width && cy < height ? bitmap.Pixel(cx, cy) : 0;
        std::printf("frame %d \"%s\" at %d,%d size %dx%d centre #%02X%02X%02X\n", ++n,
                    frame->SourceURL.c_str(), at.X, at.Y, frame->ClientWidth(),
                    frame->ClientHeight(), c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    if (showSeconds > 0) {
        window.Show();
        TTimer done(nullptr);
        done.SetInterval(static_cast<unsigned>(showSeconds) * 1000);
        done.OnTimer = [](TObject*) { Application->Terminate(); };
        done.SetEnabled(true);
        Application->Run();
    }
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::string(argv[1]) == "--frames") {
        const int width = StrToIntDef(argv[3], 0);
        const int height = StrToIntDef(argv[4], 0);
        if (width <= 0 || height <= 0) {
            std::fprintf(stderr, "render: WIDTH and HEIGHT must be positive\n");
            return 2;
        }
        TApplication::Initialize();
        return RenderFrames(argv[2], width, height, argv[5],
                            argc > 6 ? StrToIntDef(argv[6], 0) : 0);
    }
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: render FILE WIDTH HEIGHT OUT.png [Y]\n"
                     "       render --frames FILE WIDTH HEIGHT OUT.png [SECONDS]\n");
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
        if (!SavePicture(bitmap, width, height, out)) result = 1;
        std::printf("%s: title \"%s\", document %d x %d, shown from %d\n", file.c_str(),
                    viewer->GetTitle().c_str(), viewer->DocWidth, viewer->DocHeight,
                    viewer->GetScrollPos());
    }
    return result;
}
