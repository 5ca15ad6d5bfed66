#include "fetch/resource_connection.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "fetch_test_files.h"
#include "frames/url_helpers.h"
#include "images/gif_image.h"
#include "platform/runtime/exceptions.h"
#include "platform/system/resources.h"

namespace {

// A file that cannot be opened gives an empty string and no error, so a wrong name shows up only
// in the caller's comparison.
std::string SourceFile(const std::string& name) {
    std::ifstream in(std::string(LEX_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// No stream is set, so the connection makes its own. The text is copied out before the connection
// goes at the end of the call. An exception from Get is not caught here and fails the calling
// test.
std::string Fetch(const std::string& url, ThtmlFileType* kind = nullptr) {
    TResourceConnection connection;
    connection.Get(url);
    EXPECT_EQ(connection.GetStatusCode(), 200) << url;
    if (kind) *kind = connection.GetDocKind();
    return StreamText(connection.OutputStream());
}

// The message of the resource error that fetching url raises.
std::string FailureOf(const std::string& url) {
    TResourceConnection connection;
    RequestDoneLog log;
    // Attached before Get, because the handler has to have run by the time the exception arrives
    // here.
    log.Attach(connection);
    try {
        connection.Get(url);
    } catch (const EResNotFound& e) {
        EXPECT_EQ(connection.GetStatusCode(), 404) << url;
        EXPECT_EQ(connection.GetReasonPhrase(), "Can't get file") << url;
        EXPECT_EQ(log.Calls.size(), 1u) << url;
        // EXPECT_EQ lets the test go on after a mismatch, so the index needs its own guard against
        // an empty log.
        if (!log.Calls.empty()) {
            EXPECT_EQ(log.Calls[0].Error, 1) << url;
        }
        return e.Message;
    }
    ADD_FAILURE() << url << " was fetched";
    return {};
}

TEST(ResourceConnection, DeliversTheBusyIndicatorByNameInAnyCase) {
    const std::string picture = SourceFile("resources/documents/circle3.gif");
    // Stops at the real cause if the source picture could not be read, instead of reporting three
    // mismatches.
    ASSERT_FALSE(picture.empty());
    for (const char* url : {"res:///circle3.gif", "RES:///CIRCLE3.GIF", "res://circle3.gif"}) {
        // Starts at a kind other than the expected one, so ImgType can only have come from the
        // connection.
        ThtmlFileType kind = HTMLtype;
        EXPECT_EQ(Fetch(url, &kind), picture) << url;
        EXPECT_EQ(kind, ImgType) << url;
    }
}

TEST(ResourceConnection, DeliversTheDemoPagesAsHtml) {
    for (const char* name : {"page0.htm", "page1.htm", "page2.htm"}) {
        ThtmlFileType kind = TEXTtype;
        EXPECT_EQ(Fetch(std::string("res:///") + name + "?from=menu", &kind),
                  SourceFile(std::string("resources/documents/") + name))
            << name;
        EXPECT_EQ(kind, HTMLtype) << name;
    }
}

TEST(ResourceConnection, ReportsWhatItCannotFind) {
    const struct {
        const char* url;
        const char* message;
    } cases[] = {
        {"res:///page1", "Can't find resource: page1"},  // no extension, no type
        {"res:///x.doc", "Can't find resource: x.doc"},  // no type for the extension
        {"res:///nothing.htm", "Can't find resource: nothing.htm"},
        {"res:///circle3.jpg", "Can't find resource: circle3.jpg"},  // another type
        {"res:///page0.gif", "Can't find resource: page0.gif"},
        {"res:///", "Can't find resource: "},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureOf(c.url), c.message) << c.url;
}

// Resources brought along at run time from real files of every type.
class AddedResourceTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"resources"};
    std::vector<std::pair<std::string, std::string>> added;

    // The file is named after type and name, as in "HTML-gone", which keeps equal names of two
    // types apart. Tests that delete a file behind its registration rely on this form.
    void Add(const std::string& type, const std::string& name, const std::string& bytes) {
        AddResourceFile(type, name, folder.Write(type + "-" + name, bytes));
        added.emplace_back(type, name);
    }
    void TearDown() override {
        // Runs before the folder member is destroyed, so no registration is left pointing at a
        // deleted file.
        for (const auto& [type, name] : added) RemoveResourceFile(type, name);
    }
};

TEST_F(AddedResourceTest, TheExtensionPicksTheResourceTypeAndTheKind) {
    const struct {
        const char* type;
        const char* ext;
        ThtmlFileType kind;
    } cases[] = {
        {"HTML", "htm", HTMLtype}, {"HTML", "html", HTMLtype}, {"GIF", "gif", ImgType},
        {"JPG", "jpg", ImgType},   {"JPEG", "jpeg", ImgType},  {"PNG", "png", ImgType},
        {"BMP", "bmp", ImgType},   {"TEXT", "txt", TEXTtype},
    };
    for (const auto& c : cases) {
        std::string name = std::string("sample") + c.ext;
        Add(c.type, name, std::string("bytes of ") + c.type);
        ThtmlFileType kind = HTMLtype;
        EXPECT_EQ(Fetch("res:///" + name + "." + c.ext, &kind), std::string("bytes of ") + c.type);
        EXPECT_EQ(kind, c.kind) << c.ext;
    }
}

TEST_F(AddedResourceTest, TheNameWithItsExtensionIsTriedFirst) {
    // With only "readme" registered, "readme.txt" is not found as a whole and the lookup falls
    // back to the name without its extension.
    Add("TEXT", "readme", "short name");
    ThtmlFileType kind = HTMLtype;
    EXPECT_EQ(Fetch("res:///readme.txt", &kind), "short name");
    EXPECT_EQ(kind, TEXTtype);
    // The short name stays registered, so getting "whole name" now proves the order of the two
    // tries.
    Add("TEXT", "readme.txt", "whole name");
    EXPECT_EQ(Fetch("res:///ReadMe.TXT"), "whole name");
}

TEST_F(AddedResourceTest, AResourceThatCannotBeReadIsReportedAsNotLoadable) {
    Add("HTML", "gone", "soon deleted");
    // The registration remains while its file is gone, so the resource is found but not loaded.
    // The message then gives the name that matched, here "gone" without the extension.
    std::filesystem::remove(folder / "HTML-gone");
    EXPECT_EQ(FailureOf("res:///gone.htm"), "Can't load resource: gone");

    Add("GIF", "folder.gif", "");
    std::filesystem::remove(folder / "GIF-folder.gif");
    // A folder in the file's place is a different failure: on Linux it can be opened for reading,
    // and only the read itself fails.
    std::filesystem::create_directory(folder / "GIF-folder.gif");
    EXPECT_EQ(FailureOf("res:///folder.gif"), "Can't load resource: folder.gif");
}

TEST_F(AddedResourceTest, TheBytesGoToTheStreamsPosition) {
    Add("HTML", "tail", "<p>tail");
    TResourceConnection connection;
    TMemoryStream stream;
    // Leaves the position at 4, where the fetched bytes have to begin. Get neither rewinds nor
    // clears a stream handed to it.
    stream.WriteBuffer("head", 4);
    connection.SetOutputStream(&stream);
    connection.Get("res:///tail.htm");
    EXPECT_EQ(StreamText(&stream), "head<p>tail");
}

// ---- The bundled documents

// Every document or picture a bundled page names by a relative URL is bundled too.
TEST(BundledResources, EveryNameTheDemoPagesUseExists) {
    std::set<std::string> seen, pending = {"res:///page0.htm"};
    // The captured part stops at '#', so "page1.htm#top" gives "page1.htm" and a plain "#top"
    // gives an empty target.
    const std::regex reference(R"re((?:src|href)\s*=\s*"([^"#]*)[^"]*")re", std::regex::icase);
    while (!pending.empty()) {
        std::string url = *pending.begin();
        pending.erase(pending.begin());
        // Pages may link to each other in a circle; following each URL once is what ends the loop.
        if (!seen.insert(url).second) continue;
        TResourceConnection connection;
        ASSERT_NO_THROW(connection.Get(url)) << url;
        if (connection.GetDocKind() != HTMLtype) continue;
        // The iterators below point into this string, so it has to be a variable that outlives
        // them.
        std::string page = StreamText(connection.OutputStream());
        for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it) {
            std::string target = (*it)[1];
            if (target.empty() || IsFullURL(target)) continue;
            pending.insert(CombineURL(GetURLBase(url), target));
        }
    }
    EXPECT_TRUE(seen.count("res:///page1.htm"));
    EXPECT_TRUE(seen.count("res:///page2.htm"));
    EXPECT_TRUE(seen.count("res:///circle3.gif"));
}

// Every entry of the table of documents is compiled in with its file's bytes.
TEST(BundledResources, EveryEntryOfTheTableLoads) {
    std::istringstream table(SourceFile("resources/documents.txt"));
    std::string line;
    int entries = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string type, name, file;
        // Skips blank lines, lines with fewer than three fields and '#' comments. type[0] is read
        // only after all three fields were extracted, so type is not empty.
        if (!(fields >> type >> name >> file) || type[0] == '#') continue;
        ++entries;
        HRSRC resource = FindResource(HInstance, name, type);
        ASSERT_NE(resource, nullptr) << line;
        HGLOBAL data = LoadResource(HInstance, resource);
        ASSERT_NE(data, nullptr) << line;
        // The length is passed explicitly because pictures contain zero bytes, and the copy is
        // made before the resource is freed.
        EXPECT_EQ(std::string(static_cast<const char*>(LockResource(data)),
                              SizeofResource(HInstance, data)),
                  SourceFile("resources/documents/" + file))
            << line;
        FreeResource(data);
    }
    // A table that could not be read would run the loop zero times and pass without this.
    EXPECT_GE(entries, 4);
}

TEST(BundledResources, TheDemoPageIsAFramesetOfTwoFrames) {
    std::string page = Fetch("res:///page0.htm");
    // The whitespace required after "<frame" keeps the enclosing <frameset> tag from matching.
    const std::regex frame(R"re(<frame\s[^>]*src="([^"]+)")re", std::regex::icase);
    std::vector<std::string> sources;
    for (std::sregex_iterator it(page.begin(), page.end(), frame), end; it != end; ++it)
        sources.push_back((*it)[1]);
    EXPECT_EQ(sources, (std::vector<std::string>{"page1.htm", "page2.htm"}));
}

TEST(BundledResources, TheBusyIndicatorIsASmallEndlessAnimation) {
    TResourceConnection connection;
    connection.Get("res:///circle3.gif");
    // Get leaves the position behind the bytes it wrote, and the loader reads from the current
    // position.
    connection.OutputStream()->SetPosition(0);
    bool nonAnimated = true;
    std::unique_ptr<TGIFImage> gif = LoadGIFFromStream(nonAnimated, *connection.OutputStream());
    ASSERT_TRUE(gif);
    EXPECT_FALSE(nonAnimated);
    EXPECT_GE(gif->FrameCount, 4);
    // A loop count of 0 means endless repetition in a GIF.
    EXPECT_EQ(gif->LoopCount, 0);
    // It fits the 25 by 23 pixels of the busy indicator's viewer.
    EXPECT_LE(gif->Width, 25);
    EXPECT_LE(gif->Height, 23);
    // Frames are numbered from 1.
    for (int n = 1; n <= gif->FrameCount; ++n) EXPECT_GT(gif->Frames(n)->Delay, 0);
}

}  // namespace
