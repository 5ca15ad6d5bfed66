#include "platform/runtime/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and pattern holds the
        // real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "lexfiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // With the slash already in dir_, tests can append relative names directly.
        dir_ = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Creates the parent folders first, since ofstream makes none. The stream is a temporary that
    // closes at the end of its statement, so the file is complete when Touch returns.
    void Touch(const std::string& relative, const std::string& contents = "x") {
        std::filesystem::create_directories(std::filesystem::path(dir_ + relative).parent_path());
        std::ofstream(dir_ + relative) << contents;
    }

    std::string dir_;
};

}  // namespace

TEST_F(FilesTest, ResolveFindsEachComponentIgnoringCase) {
    Touch("lexikon/index.idx");
    Touch("lexikon/Bilder/Aal.GIF");
    // For "Lexikon/Neu/Datei.htm" the first component matches "lexikon", "Neu" matches nothing,
    // and from there on the asked spelling stays. A "." component also stays in place instead of
    // being folded away.
    struct Case {
        std::string asked, found;
    } cases[] = {
        {"Lexikon/INDEX.IDX", "lexikon/index.idx"},
        {"LEXIKON/bilder/aal.gif", "lexikon/Bilder/Aal.GIF"},
        {"lexikon/index.idx", "lexikon/index.idx"},
        {"Lexikon/./Index.idx", "lexikon/./index.idx"},
        {"Lexikon/", "lexikon/"},
        // Nothing by that name: the folder that exists is still found, the rest kept.
        {"Lexikon/new.tmp", "lexikon/new.tmp"},
        {"Lexikon/Neu/Datei.htm", "lexikon/Neu/Datei.htm"},
        {"Missing/index.idx", "Missing/index.idx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFileName(dir_ + c.asked), dir_ + c.found) << c.asked;
    EXPECT_EQ(ResolveFileName(""), "");
}

TEST_F(FilesTest, ResolveWorksOnRelativeNames) {
    Touch("Lexikon/index.idx");
    // The current folder belongs to the whole process, so it is put back before TearDown removes
    // dir_. The checks in between are EXPECTs, so a failing one still reaches the line that
    // restores it.
    std::string old = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir_));
    EXPECT_EQ(ResolveFileName("lexikon/INDEX.idx"), "Lexikon/index.idx");
    EXPECT_TRUE(FileExists("LEXIKON/index.IDX"));
    ASSERT_TRUE(SetCurrentDir(old));
}

TEST_F(FilesTest, ResolvePrefersAnExactNameAndFoldersInTheMiddle) {
    Touch("Index.htm", "upper");
    Touch("index.htm", "lower");
    EXPECT_EQ(ResolveFileName(dir_ + "index.htm"), dir_ + "index.htm");
    EXPECT_EQ(ResolveFileName(dir_ + "Index.htm"), dir_ + "Index.htm");
    EXPECT_EQ(ResolveFileName(dir_ + "INDEX.HTM"), dir_ + "Index.htm");  // first in byte order

    Touch("DATA");  // a file that shares the name of the folder below
    // "DATA" sorts before "data", so byte order alone would pick the file. A component with more
    // path after it has to be a folder.
    Touch("data/a.txt");
    EXPECT_EQ(ResolveFileName(dir_ + "Data/A.txt"), dir_ + "data/a.txt");
}

TEST_F(FilesTest, AnAnsiNameFindsItsFileStoredUnderUtf8) {
    // The literal is cut before the "e" because that letter is a hex digit and would otherwise
    // become part of the \x9F escape.
    Touch(
        "Gr\xC3\xB6\xC3\x9F"
        "e.htm");  // "Größe.htm" in UTF-8
    EXPECT_EQ(ResolveFileName(dir_ + "GR\xD6\xDF"
                                     "E.HTM"),
              dir_ +
                  "Gr\xC3\xB6\xC3\x9F"
                  "e.htm");  // in 1252
    // The same name asked for in UTF-8, with a capital Ö (C3 96) that has to match the stored ö
    // (C3 B6).
    EXPECT_EQ(ResolveFileName(dir_ + "GR\xC3\x96\xC3\x9F"
                                     "E.htm"),
              dir_ +
                  "Gr\xC3\xB6\xC3\x9F"
                  "e.htm");
}

TEST_F(FilesTest, ExistsDeleteAndForceDirectories) {
    Touch("Lexikon/Index.idx");
    EXPECT_TRUE(FileExists(dir_ + "lexikon/index.IDX"));
    EXPECT_FALSE(FileExists(dir_ + "lexikon"));  // a folder is no file
    EXPECT_FALSE(FileExists(dir_ + "lexikon/none"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(dir_ + "LEXIKON"));
    EXPECT_TRUE(DirectoryExists(dir_ + "lexikon/"));
    EXPECT_FALSE(DirectoryExists(dir_ + "lexikon/index.idx"));

    EXPECT_TRUE(ForceDirectories(dir_ + "lexikon/cache/a/b/"));
    // std::filesystem takes names exactly as written, so these checks bypass the case folding and
    // show what is really on disk.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "Lexikon/cache/a/b"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "lexikon"));  // went into the existing folder
    EXPECT_TRUE(ForceDirectories(dir_ + "Lexikon/cache"));    // already there
    // Index.idx is a file, so no folder can be made below it.
    EXPECT_FALSE(ForceDirectories(dir_ + "Lexikon/Index.idx/sub"));
    EXPECT_FALSE(ForceDirectories(""));

    EXPECT_TRUE(DeleteFile(dir_ + "LEXIKON/INDEX.IDX"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "Lexikon/Index.idx"));
    EXPECT_FALSE(DeleteFile(dir_ + "Lexikon/Index.idx"));
    EXPECT_FALSE(DeleteFile(dir_ + "Lexikon"));
}

TEST(FileNames, SplitAtTheLastSlash) {
    // The path keeps its slash, so path plus file gives the name back. The extension starts at the
    // last dot of the file part: "b.tar.gz" gives ".gz", the dot in "/home/a.d/" does not count,
    // and ".profile" is extension from its first character.
    struct Case {
        std::string name, path, file, ext;
    } cases[] = {
        {"/home/a/b.htm", "/home/a/", "b.htm", ".htm"},
        {"b.tar.gz", "", "b.tar.gz", ".gz"},
        {"/home/a.d/readme", "/home/a.d/", "readme", ""},
        {"/home/a/", "/home/a/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {".profile", "", ".profile", ".profile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
}

TEST(FileNames, ChangeFileExtReplacesOrAppends) {
    EXPECT_EQ(ChangeFileExt("/a/b.htm", ".idx"), "/a/b.idx");
    EXPECT_EQ(ChangeFileExt("/a/b", ".idx"), "/a/b.idx");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".idx"), "/a.d/b.idx");
    EXPECT_EQ(ChangeFileExt("/a/b.htm", ""), "/a/b");
}

TEST(FileNames, ExpandFileNameFoldsDotsAndMakesNamesAbsolute) {
    // Double slashes collapse and a trailing slash stays. ".." at the root remains at the root,
    // and an empty name stays empty instead of becoming the current folder.
    struct Case {
        std::string name, expanded;
    } cases[] = {
        {"/a/b/../c.htm", "/a/c.htm"},
        {"/a/./b//c", "/a/b/c"},
        {"/a/b/", "/a/b/"},
        {"/../..", "/"},
        {"/a/..", "/"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.name), c.expanded) << c.name;
    std::string cwd = GetCurrentDir();
    EXPECT_EQ(ExpandFileName("x/../y.htm"), ExpandFileName(cwd + "/y.htm"));
    EXPECT_EQ(ExpandFileName("y.htm")[0], '/');
}

TEST(FileNames, IncludeTrailingPathDelimiter) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    // An added slash would turn the empty name into the root folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST(ProgramDir, IsTheFolderOfThisTestProgram) {
    std::string dir = ProgramDir();
    // Fatal, because front() and back() are undefined on an empty string.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    // Ties the test to the name of its executable: renaming the program means changing this line
    // too.
    EXPECT_TRUE(FileExists(dir + "platform_tests"));
}
