// Any byte sequence is a document: parsing it (as HTML, as plain text, as a
// frameset), laying the result out and painting its top must end without
// crashing, reading outside the data or running out of stack, however the
// tags nest. The first byte picks the layout width.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/document/layout_dump.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

namespace {

// A frame browser stand-in: framesets are plain objects it owns.
class FuzzViewer : public TPellatineBase {
  public:
    FuzzViewer() : TPellatineBase(nullptr) {}
    TObject* InsertFrame(TObject*, const TAttributeList& attributes, const std::string&) override {
        frames += attributes.Count() + 1;
        return nullptr;
    }
    TObject* OpenSubFrameSet(TObject*) override {
        sets.push_back(std::make_unique<TObject>());
        return sets.back().get();
    }
    void ApplyFrameSetAttributes(TObject*, const TAttributeList&) override {}
    void CloseFrameSet(TObject*) override {}

    std::vector<std::unique_ptr<TObject>> sets;
    int frames = 0;
};

std::unique_ptr<TSectionList> NewDocument() {
    auto doc = std::make_unique<TSectionList>();
    doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed, clWhite,
                  true);
    return doc;
}

void LayOut(TSectionList& doc, int width) {
    TCanvas canvas;
    int maxWidth = 0;
    int cursor = 0;
    doc.Layout(&canvas, 0, width, maxWidth, cursor);
    LayoutDump(doc);
}

// Paints the top of the page into a small window's worth of pixels: huge
// objects must cost what the window shows.
void Paint(TSectionList& doc, int width) {
    constexpr int WindowHeight = 120;
    TBitmap window(width, WindowHeight);
    doc.Draw(&window.Canvas(), Rect(0, 0, width, WindowHeight), width, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (EnsureGuiApplication(), true);
    (void)ready;
    if (size > 200000) return 0;
    const int width = size > 0 ? 50 + data[0] * 4 : 600;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    {
        auto doc = NewDocument();
        TStringList anchors;
        static const std::string answer = "<ul><li>included <b>text</b></ul><pre>x\ny</pre>";
        TIncludeType include = [](TObject*, const std::string&, std::unique_ptr<TStrings>,
                                  const char*& buffer, int& buffSize) {
            buffer = answer.data();
            buffSize = static_cast<int>(answer.size());
        };
        ParseDocumentFromBuffer(
            doc.get(), &anchors, text, length, include,
            [](TObject*, const std::string&, int, bool) {},
            [](TObject*, const std::string&, const std::string&, const std::string&) {});
        LayOut(*doc, width);
        Paint(*doc, width);
    }
    {
        auto doc = NewDocument();
        TStringList anchors;
        TMemoryStream stream;
        stream.Write(data, static_cast<int64_t>(size));
        ParsePlainTextStream(doc.get(), &anchors, &stream);
        LayOut(*doc, width);
    }
    IsFrameSetDocument(skBuffer, "", nullptr, nullptr, text, length, nullptr);
    FuzzViewer viewer;
    TObject root;
    ParseFrameSetDocument(&viewer, &root, skBuffer, "", nullptr, nullptr, text, length, nullptr);
    return 0;
}
