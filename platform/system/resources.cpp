#include "platform/system/resources.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/screen_cursors.h"

HINSTANCE HInstance = nullptr;

namespace {

// A picture of resources/: a first line "bitmap W H BITS" or "cursor W H X Y",
// comment lines "# ...", for bitmaps a legend of lines "C RRGGBB", then H
// rows of W characters. Cursors use '.' transparent, '#' black, 'o' white.
struct TextPicture {
    std::string kind;
    int width = 0, height = 0, bits = 0, hotX = 0, hotY = 0;
    std::map<char, QRgb> legend;
    std::vector<std::string> rows;
};

std::string FileName(const TResourceName& name, const char* prefix) {
    std::string id = name.Name.empty() ? std::to_string(name.Id) : name.Name;
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(":/resources/") + prefix + id + ".txt";
}

bool ReadPicture(const std::string& path, TextPicture& picture) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::istringstream in(file.readAll().toStdString());
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream head(line);
    head >> picture.kind >> picture.width >> picture.height;
    if (picture.kind == "bitmap")
        head >> picture.bits;
    else
        head >> picture.hotX >> picture.hotY;
    if (!head || picture.width <= 0 || picture.height <= 0 || picture.width > 64 ||
        picture.height > 64)
        return false;
    while (std::getline(in, line)) {
        if (line.size() == 8 && line[1] == ' ' && picture.kind == "bitmap") {
            picture.legend[line[0]] = 0xFF000000u | std::stoul(line.substr(2), nullptr, 16);
        } else if (line.rfind("# ", 0) == 0 && static_cast<int>(line.size()) != picture.width) {
            continue;
        } else if (static_cast<int>(line.size()) == picture.width) {
            picture.rows.push_back(line);
        }
    }
    return static_cast<int>(picture.rows.size()) == picture.height;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE /*instance*/, const TResourceName& name) {
    TextPicture picture;
    if (!ReadPicture(FileName(name, "bitmap_"), picture) || picture.kind != "bitmap")
        return nullptr;
    bool mono = picture.bits == 1;
    auto* bitmap = new TBitmapHandle(picture.width, picture.height, mono ? 1 : ScreenColorDepth());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            auto found = picture.legend.find(picture.rows[size_t(y)][size_t(x)]);
            bitmap->image.setPixel(x, y,
                                   found != picture.legend.end() ? found->second : qRgb(0, 0, 0));
        }
    return bitmap;
}

bool LoadCursorPicture(const TResourceName& name, TCursorPicture& cursor) {
    TextPicture picture;
    if (!ReadPicture(FileName(name, "cursor_"), picture) || picture.kind != "cursor") return false;
    cursor.Width = picture.width;
    cursor.Height = picture.height;
    cursor.HotSpotX = picture.hotX;
    cursor.HotSpotY = picture.hotY;
    int stride = (picture.width + 31) / 32 * 4;
    cursor.AndPlane.assign(size_t(stride) * picture.height, 0);
    cursor.XorPlane.assign(size_t(stride) * picture.height, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            char c = picture.rows[size_t(y)][size_t(x)];
            unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
            size_t at = size_t(y) * stride + x / 8;
            if (c == '.')
                cursor.AndPlane[at] |= bit;
            else if (c == 'o')
                cursor.XorPlane[at] |= bit;
        }
    return true;
}

HCURSOR LoadCursor(HINSTANCE /*instance*/, const TResourceName& name) {
    TCursorPicture picture;
    if (!LoadCursorPicture(name, picture)) return nullptr;
    // CreateCursor takes rows of whole bytes.
    int stride = (picture.Width + 31) / 32 * 4, bytes = (picture.Width + 7) / 8;
    std::vector<unsigned char> andPlane, xorPlane;
    for (int y = 0; y < picture.Height; ++y) {
        andPlane.insert(andPlane.end(), picture.AndPlane.begin() + y * stride,
                        picture.AndPlane.begin() + y * stride + bytes);
        xorPlane.insert(xorPlane.end(), picture.XorPlane.begin() + y * stride,
                        picture.XorPlane.begin() + y * stride + bytes);
    }
    return CreateCursor(picture.HotSpotX, picture.HotSpotY, picture.Width, picture.Height,
                        andPlane.data(), xorPlane.data());
}

// ---- Documents and pictures by type and name

struct TResourceInfo {
    std::string Type;  // upper case
    std::string Name;  // upper case
    QString Path;      // ":/resources/documents/..." or a file added at run time
};

struct TResourceData {
    QByteArray Bytes;
};

namespace {

// The compiled-in table (resources/documents.txt: lines "TYPE NAME FILE",
// comments "# ...") read once, and the resources added at run time.
struct ResourceTable {
    std::deque<TResourceInfo> compiled;
    std::deque<std::unique_ptr<TResourceInfo>> added;

    ResourceTable() {
        QFile file(QStringLiteral(":/resources/documents.txt"));
        if (!file.open(QIODevice::ReadOnly)) return;
        std::istringstream in(file.readAll().toStdString());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string type, name, fileName;
            if (!(fields >> type >> name >> fileName) || type[0] == '#') continue;
            compiled.push_back(
                {UpperCase(type), UpperCase(name),
                 QStringLiteral(":/resources/documents/") + QString::fromStdString(fileName)});
        }
    }
};

ResourceTable& Resources() {
    static ResourceTable table;
    return table;
}

}  // namespace

HRSRC FindResource(HINSTANCE /*instance*/, const std::string& name, const std::string& type) {
    std::string upperName = UpperCase(name), upperType = UpperCase(type);
    ResourceTable& table = Resources();
    for (const auto& info : table.added)
        if (info->Type == upperType && info->Name == upperName) return info.get();
    for (const TResourceInfo& info : table.compiled)
        if (info.Type == upperType && info.Name == upperName) return &info;
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE /*instance*/, HRSRC resource) {
    if (!resource) return nullptr;
    QFile file(resource->Path);
    // A name added at run time may since have become a folder, a FIFO or a device.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return nullptr;
    auto data = std::make_unique<TResourceData>();
    data->Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return nullptr;
    return data.release();
}

const void* LockResource(HGLOBAL data) {
    return data ? data->Bytes.constData() : nullptr;
}

uint32_t SizeofResource(HINSTANCE /*instance*/, HGLOBAL data) {
    return data ? static_cast<uint32_t>(data->Bytes.size()) : 0;
}

void FreeResource(HGLOBAL data) {
    delete data;
}

void AddResourceFile(const std::string& type, const std::string& name,
                     const std::string& fileName) {
    RemoveResourceFile(type, name);
    Resources().added.push_back(std::make_unique<TResourceInfo>(
        TResourceInfo{UpperCase(type), UpperCase(name), QString::fromStdString(fileName)}));
}

void RemoveResourceFile(const std::string& type, const std::string& name) {
    auto& added = Resources().added;
    std::string upperName = UpperCase(name), upperType = UpperCase(type);
    for (auto it = added.begin(); it != added.end(); ++it)
        if ((*it)->Type == upperType && (*it)->Name == upperName) {
            added.erase(it);
            return;
        }
}
