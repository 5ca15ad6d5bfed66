// The program's texts are ANSI bytes at run time: no string or character
// literal of the sources may hold a byte beyond ASCII, which would be
// whatever the editor saved (UTF-8 today) rather than the text's 1252 bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The lines of text whose literals hold a byte beyond ASCII: comments and
// code outside literals may hold any bytes.
std::vector<int> LinesWithRawLiteralBytes(const std::string& text) {
    // One pass over the bytes with one state at a time: a quote inside a comment opens no literal,
    // and slashes inside a literal open no comment.
    enum class State { Code, LineComment, BlockComment, Literal, RawLiteral };
    State state = State::Code;
    // The quote that opened the current literal, so that an apostrophe inside a double-quoted text
    // does not end it.
    char quote = 0;
    std::string rawEnd;
    std::vector<int> lines;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        switch (state) {
            case State::Code:
                if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                    state = State::LineComment;
                } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                    state = State::BlockComment;
                    ++i;
                } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
                    const size_t open = text.find('(', i);
                    if (open == std::string::npos) return lines;
                    // The end mark repeats the delimiter between quote and parenthesis: R"x( ends
                    // at )x". Raw literals are told apart before plain ones because quotes inside
                    // them do not end them.
                    rawEnd = ")" + text.substr(i + 1, open - i - 1) + "\"";
                    state = State::RawLiteral;
                    // The loop's own step then lands on the first byte of the contents.
                    i = open;
                } else if (c == '"' ||
                           (c == '\'' &&
                            !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
                    // A quote after a digit is a digit separator (1'000).
                    quote = c;
                    state = State::Literal;
                }
                break;
            case State::LineComment:
                if (c == '\n') state = State::Code;
                break;
            case State::BlockComment:
                if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                    state = State::Code;
                    ++i;
                }
                break;
            case State::Literal:
                if (c == '\\') {
                    ++i;
                } else if (c == quote || c == '\n') {
                    // An ordinary literal cannot run over a line end, so a lone apostrophe, as in
                    // a preprocessor message, affects no later line.
                    state = State::Code;
                } else if (static_cast<unsigned char>(c) >= 0x80 &&
                           (lines.empty() || lines.back() != line)) {
                    // The cast is needed where char is signed: there 0xFC is -4 and would not
                    // reach 0x80. Lines come in rising order, so a look at the last entry keeps a
                    // line from being listed twice.
                    lines.push_back(line);
                }
                break;
            case State::RawLiteral:
                if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
                    // Stops on the last byte of the end mark; the loop steps past it.
                    i += rawEnd.size() - 1;
                    state = State::Code;
                } else if (static_cast<unsigned char>(c) >= 0x80 &&
                           (lines.empty() || lines.back() != line)) {
                    lines.push_back(line);
                }
                break;
        }
    }
    return lines;
}

TEST(SourceTexts, TheScanFindsRawBytesInLiteralsOnly) {
    // The doubled backslash puts the four ASCII characters of an escape into the scanned text,
    // which is the allowed way to write such a byte.
    EXPECT_EQ(LinesWithRawLiteralBytes("// \xC3\xBC\nint a; /* \xC3\xBC */ f(\"ung\\xFCltig\");"),
              std::vector<int>{});
    EXPECT_EQ(LinesWithRawLiteralBytes("a\nf(\"x\\\"\xC3\xBC\");\nc = '\xFC';\nR\"(\xC3\xBC)\""),
              (std::vector<int>{2, 3, 4}));
    // If the apostrophe opened a literal, it would run on into the comment and report the bytes
    // there.
    EXPECT_EQ(LinesWithRawLiteralBytes("int n = 1'000; // \xC3\xBC"), std::vector<int>{});
}

TEST(SourceTexts, LiteralsHoldAsciiOnly) {
    const std::filesystem::path root(LEX_SOURCE_DIR);
    int files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::filesystem::path& path = it->path();
        const std::string name = path.filename().string();
        // Build trees and hidden folders hold no sources of ours.
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            // Must come before the iterator advances, since the advance is what would enter the
            // folder.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string ext = path.extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        // Binary mode hands the scan the bytes as they are stored.
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ++files;
        for (int line : LinesWithRawLiteralBytes(text))
            ADD_FAILURE() << path.lexically_relative(root).string() << ":" << line
                          << ": a literal holds a byte beyond ASCII; write its windows-1252 "
                             "byte as a \\x escape (or a \\u escape for a Unicode text)";
    }
    // A wrong root folder would yield few or no files and pass without having looked at anything,
    // hence a least number.
    EXPECT_GT(files, 50);
}

}  // namespace
