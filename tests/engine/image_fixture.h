#pragma once

// A document with images on, a fresh image cache for every test, the test
// image files, and small helpers to hand the document attributes, streams and
// bitmaps.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/section_list.h"
#include "engine/objects/floating_objects.h"
#include "engine/parse/attributes.h"
#include "engine/text/font_runs.h"
#include "images/display_setup.h"
#include "images/gif_image.h"
#include "images/image_cache.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/component.h"
#include "platform/runtime/streams.h"

// Named apart from the other fixtures' helpers: they share one test program.
namespace docimg {

inline std::string TestImage(const std::string& relative) {
    return std::string(LEX_TESTDATA_DIR) + "/images/" + relative;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

struct Attr {
    THtmlSymbol symbol;
    int value;
    std::string text;
};

inline std::unique_ptr<TAttributeList> Attrs(std::initializer_list<Attr> list) {
    auto attributes = std::make_unique<TAttributeList>();
    for (const Attr& a : list)
        attributes->Add(std::make_unique<TAttribute>(a.symbol, a.value, a.text));
    return attributes;
}

// A bitmap filled with one colour.
inline std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor color) {
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Canvas().Brush().SetColor(color);
    bitmap->Canvas().FillRect(Rect(0, 0, w, h));
    return bitmap;
}

// The use count of the cache entry for name; -1 when not cached.
inline int CacheUses(const std::string& name) {
    int index;
    if (!ImageCache().Find(ImageCacheKey(name), index)) return -1;
    return ImageCache().Items(index)->UseCount;
}

class ImageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        DisplayGlobals();
        FreeImageCache();
        doc.ShowImages = true;
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, false);
    }
    void TearDown() override {
        doc.Clear();
        FreeImageCache();
    }

    // A font run for an image: a link when url is not empty.
    std::unique_ptr<TFontObj> Run(const std::string& url = "") {
        auto font = std::make_unique<TMyFont>();
        font->SetName("Arial");
        font->SetSize(12);
        font->SetColor(clBlue);
        auto run = std::make_unique<TFontObj>(nullptr, 0, std::move(font));
        if (!url.empty()) {
            TUrlTarget link;
            link.Url = url;
            run->SetUrlTarget(&link);
        }
        return run;
    }

    // The host answers every bitmap request with a new bitmap of this size.
    void ServeBitmaps(int w, int h, TColor color = clRed) {
        doc.OnBitmapRequest = [=, this](TObject*, const std::string& src, TBitmap*& bitmap,
                                        TColor&) {
            requested.push_back(src);
            bitmap = SolidBitmap(w, h, color).release();
        };
    }
    // The host promises every image for later.
    void DelayImages() {
        doc.OnImageRequest = [this](TObject*, const std::string& src, TMemoryStream*& stream) {
            requested.push_back(src);
            stream = DisplayGlobals().DelayedImageStream.get();
        };
    }

    TComponent viewer{nullptr};
    TSectionList doc{&viewer, nullptr};
    TBitmap measure{50, 50};
    std::vector<std::string> requested;
};

}  // namespace docimg
