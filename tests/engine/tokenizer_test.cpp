/*
 * Feeds short HTML strings to an HtmlReader and compares the symbols it returns, written out as
 * one line of text each, with expected lists. Tokenize starts the reader, sets the modes, primes
 * it with a first character and calls NextSymbol until the end or a parse error, while Describe
 * turns the reader's current state into a line. The table tests run through RunCases with a new
 * reader per input, so cases cannot affect each other. The tests of flags, attribute lists,
 * include calls and restarting drive a reader themselves, because they check state that the lines
 * don't show or that must not outlast a parse.
 */
#include "engine/parse/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/parse/html_vocabulary.h"

namespace {

// Searches TagNames for a row whose start or end symbol matches, so one row yields both <P> and
// </P>. A symbol found in no row is printed by number, which keeps a failing comparison readable.
std::string SymbolName(THtmlSymbol symbol, int headingLevel) {
    if (symbol == SymUnknownTag) return "<?>";
    for (const TagNameRow& row : TagNames) {
        // The digit belongs to the heading row alone, and level 0 adds nothing: symbol TagH prints
        // as <H2> at level 2 but as <H> at level 0, which is what the <H7> case expects.
        std::string level =
            (row.Symbol == TagH && headingLevel) ? std::to_string(headingLevel) : "";
        if (row.Symbol == symbol || row.EndSymbol == symbol) {
            std::string out(row.Symbol == symbol ? "<" : "</");
            out.append(row.Name).append(level).append(">");
            return out;
        }
    }
    return "symbol " + std::to_string(symbol);
}

// A symbol without a row becomes "?", so an attribute the table does not know still shows up in
// the output, as with nowrap on a TD.
std::string AttributeName(THtmlSymbol symbol) {
    for (const AttributeNameRow& row : AttributeNames)
        if (row.Symbol == symbol) return std::string(row.Name);
    return "?";
}

// Makes control and high bytes visible. Quotes and backslashes are left as they are, so the value
// x "y" prints as "x "y"" and the expected strings are written that way.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    // The bytes are taken as unsigned because a signed char would be sign-extended when passed to
    // the %02X format: byte E4 would print as FFFFFFE4, cut off by the small buffer.
    for (unsigned char ch : text) {
        if (ch == '\r')
            out += "\\r";
        else if (ch < 32 || ch >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", ch);
            out += hex;
        } else
            out += static_cast<char>(ch);
    }
    return out + "\"";
}

// Positions as a list with runs of three or more folded: 0-3,7,8.
std::string PositionList(const TokenObj& token) {
    std::string out;
    for (int i = 0; i < token.Length();) {
        // j walks to the last position of the run starting at i. Only a step of exactly one
        // extends a run, so the repeated positions of an include text, such as 13,13,13, are
        // listed singly.
        int j = i;
        while (j + 1 < token.Length() && token.Position(j + 1) == token.Position(j) + 1) ++j;
        if (!out.empty()) out += ",";
        out += std::to_string(token.Position(i));
        // A run of two is not folded: i advances by one and the second position is printed in the
        // next round. Positions 0,1,2,3,7,8 therefore give 0-3 with i jumping to index 4, then 7,
        // then 8.
        if (j - i >= 2) {
            out.append("-").append(std::to_string(token.Position(j)));
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// One line per symbol: text as «"ab"@0,5», tags as «<H2 ALIGN=0:"x">@0» (the
// attributes shown for the tags that keep them), other characters as
// «other "\x01"@3»; a parse error ends the list with «error: message».
std::string Describe(const HtmlReader& reader) {
    const THtmlSymbol symbol = reader.CurrentSymbol;
    if (symbol == SymText)
        return Quoted(reader.ParserToken.Text()) + "@" + PositionList(reader.ParserToken);
    if (symbol == SymOtherChar)
        return "other " + Quoted(reader.ParserToken.Text()) + "@" +
               PositionList(reader.ParserToken);
    std::string out = SymbolName(symbol, reader.HeadingLevel);
    // For other tags the list must not be printed, since it still holds the attributes of an
    // earlier tag. The closing > is taken off first so that the attributes can go inside the
    // brackets.
    if (IsAttributeTag(symbol)) {
        out.pop_back();
        for (int i = 0; i < reader.TagAttributes.Count(); ++i) {
            const TAttribute* a = reader.TagAttributes.Items(i);
            out += " " + AttributeName(a->Symbol) + "=" + std::to_string(a->Value) + ":" +
                   Quoted(a->Text);
        }
        out += ">";
    }
    return out + "@" + std::to_string(reader.TagPosition);
}

struct Modes {
    bool pre = false, noBreak = false, script = false;
};

// Returns one line per symbol. An EParseError becomes the last line, after the symbols completed
// before it; the symbol being read when it was thrown is lost.
std::vector<std::string> Tokenize(HtmlReader& reader, const std::string& input, Modes modes = {},
                                  TIncludeType include = nullptr) {
    std::vector<std::string> out;
    // The length is passed explicitly, so a NUL byte inside the input is part of the document and
    // does not end it.
    reader.Start(skBuffer, input.data(), static_cast<int>(input.size()), std::move(include));
    // The modes have to be set between Start and the first read. Start switches them off, and the
    // first read can already consume a comment, which script mode must prevent for an input that
    // begins with <!--.
    reader.PreMode = modes.pre;
    reader.NoBreakMode = modes.noBreak;
    reader.ScriptMode = modes.script;
    try {
        // NextSymbol works from a character already read, so one is fetched here. It sits inside
        // the try because a comment left open at the very start is reported by this call.
        reader.ReadCharSkipComments();
        for (reader.NextSymbol(); reader.CurrentSymbol != SymEof; reader.NextSymbol()) {
            out.push_back(Describe(reader));
            // Stops a reader that never reaches SymEof from looping forever; the oversized list
            // then fails the comparison.
            if (out.size() > 10000) break;
        }
    } catch (const EParseError& e) {
        out.push_back(std::string("error: ") + e.what());
    }
    // Reached after a normal end and after a parse error alike, so a reader passed in by the
    // caller can be started again.
    reader.Finish();
    return out;
}

std::vector<std::string> Tokenize(const std::string& input, Modes modes = {}) {
    HtmlReader reader;
    return Tokenize(reader, input, modes);
}

struct Case {
    const char* title;
    std::string input;
    std::vector<std::string> expected;
    Modes modes = {};
};

// EXPECT_EQ does not abort, so the remaining cases still run after a failure, and the trace names
// the case that failed.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Tokenize(c.input, c.modes), c.expected) << "input: " << Quoted(c.input);
    }
}

// Holds the prefix added by Tokenize plus the exception's message, so it has to match both to the
// letter.
const char* const OpenComment = "error: Open Comment at End of HTML File";

}  // namespace

// Comments leave no symbol and do not split text, but their characters still count as positions:
// in a<!-- c -->b the comment covers 1 to 10, so b is at 11. The reader is one character ahead
// when it returns a symbol, so an open comment directly after </p> raises the error before that
// end tag is delivered.
TEST(Tokenizer, CommentsAndDeclarations) {
    RunCases({
        {"comment inside text", "a<!-- c -->b", {"\"ab\"@0,11"}},
        {"adjacent comments", "a<!--x--><!--y-->b", {"\"ab\"@0,17"}},
        {"four dashes are an empty comment", "<!---->x", {"\"x\"@7"}},
        {"<!--> opens and does not close", "<!-->x-->y", {"\"y\"@9"}},
        {"dashes inside do not close", "<!-- a -- b -->c", {"\"c\"@15"}},
        {"extra dashes, blanks and line ends before >", "<!-- a ---  \r\n  >c", {"\"c\"@17"}},
        {"doctype", "<!DOCTYPE html>x", {"\"x\"@15"}},
        {"<!- is a declaration", "<!-x>y", {"\"y\"@5"}},
        {"<!> is an empty declaration", "<!>y", {"\"y\"@3"}},
        {"comment inside a tag", "<p <!-- c --> align=x>", {"<P ALIGN=0:\"x\">@0"}},
        {"end tag read into the open comment", "<p>a</p><!-- c", {"<P>@0", "\"a\"@3", OpenComment}},
        {"text run read into the open comment", "<p>a<!-- c", {"<P>@0", OpenComment}},
        {"open declaration", "x<!DOCTYPE", {OpenComment}},
        {"half closed comment", "<!-- a --", {OpenComment}},
        {"script mode opens no comment",
         "<!-- x -->",
         {"\"<\"@0", "\"!-- x -->\"@1-9"},
         {.script = true}},
    });
}

// A tag whose name is not recognised still yields one symbol, printed as <?>, at the position of
// its <. Attribute reading stops at the first thing that is not a name: in <p 3 "x" align=y>z the
// 3 ends it, align is dropped and z follows at 17.
TEST(Tokenizer, TagsAndNames) {
    RunCases({
        {"blank after < is text", "a < b", {"\"a \"@0,1", "\"<\"@2", "\" b\"@3,4"}},
        {"letter after < opens a tag", "a<b", {"\"a\"@0", "<B>@1"}},
        {"end tag", "</td>", {"</TD>@0"}},
        {"empty end tags vanish", "</>x</3>", {"<?>@0", "\"x\"@3", "<?>@4"}},
        {"unknown tag", "<blink>", {"<?>@0"}},
        {"end tag of a tag without one", "</br></li>", {"<?>@0", "<?>@5"}},
        {"names in any case", "<TaBlE><Br>", {"<TABLE>@0", "<BR>@7"}},
        {"heading level", "<h2 align=center>", {"<H2 ALIGN=0:\"center\">@0"}},
        {"heading 7 has level 0", "<H7>", {"<H>@0"}},
        {"heading end tag", "</h3>", {"</H3>@0"}},
        {"heading digit after blanks", "<h 4>", {"<H4>@0"}},
        {"long unknown name", "<" + std::string(300, 'q') + ">x", {"<?>@0", "\"x\"@302"}},
        {"unterminated tag", "<p align=x", {"<P ALIGN=0:\"x\">@0"}},
        {"rest of the tag is skipped", "<p 3 \"x\" align=y>z", {"<P>@0", "\"z\"@17"}},
        {"tag positions", "ab<p>c<br>", {"\"ab\"@0,1", "<P>@2", "\"c\"@5", "<BR>@6"}},
    });
}

// Each attribute is shown as number and text. The number is 0 when the text is not a whole number,
// with an optional sign or trailing percent, or does not fit; BORDER instead gets 1 when it has no
// value or a word. In size2=3 the digit ends the name, so SIZE comes out empty and the rest is
// skipped.
TEST(Tokenizer, Attributes) {
    RunCases({
        {"unquoted and quoted with references",
         "<img src=pic.gif alt=\"A &amp; B\">",
         {"<IMG SRC=0:\"pic.gif\" ALT=0:\"A & B\">@0"}},
        {"two references in a value", "<img alt=\"&lt;b&gt;\">", {"<IMG ALT=0:\"<b>\">@0"}},
        {"percentage", "<td width=50%>", {"<TD WIDTH=50:\"50%\">@0"}},
        {"percentage after blanks", "<td width = 50 %>", {"<TD WIDTH=50:\"50%\">@0"}},
        {"quoted percentage", "<td width=\"50%\">", {"<TD WIDTH=50:\"50%\">@0"}},
        {"percent inside is no number", "<td width=\"5%0\">", {"<TD WIDTH=0:\"5%0\">@0"}},
        {"border without value", "<table border>", {"<TABLE BORDER=1:\"\">@0"}},
        {"border with a word", "<table border=abc>", {"<TABLE BORDER=1:\"abc\">@0"}},
        {"border 0", "<table border=0>", {"<TABLE BORDER=0:\"0\">@0"}},
        {"other attribute without value", "<td nowrap>", {"<TD ?=0:\"\">@0"}},
        {"signs", "<font size=+2 color=-1>", {"<FONT SIZE=2:\"+2\" COLOR=-1:\"-1\">@0"}},
        {"number with letters", "<img width=12px>", {"<IMG WIDTH=0:\"12PX\">@0"}},
        {"number too large", "<img width=99999999999>", {"<IMG WIDTH=0:\"99999999999\">@0"}},
        {"quoted number", "<img width=\" -7 \">", {"<IMG WIDTH=-7:\"-7\">@0"}},
        {"> inside quotes", "<a href=\"a>b\">x", {"<A HREF=0:\"a>b\">@0", "\"x\"@14"}},
        {"line ends vanish in quotes", "<a href=\"a\r\nb\tc\">", {"<A HREF=0:\"ab c\">@0"}},
        {"single quotes", "<a href='x \"y\"'>", {"<A HREF=0:\"x \"y\"\">@0"}},
        {"quoted value trimmed", "<a href=\"  x  \">", {"<A HREF=0:\"x\">@0"}},
        {"unterminated quote", "<p align=\"abc", {"<P ALIGN=0:\"abc\">@0"}},
        {"references stay in unquoted values", "<a href=x&amp;y>", {"<A HREF=0:\"x&amp;y\">@0"}},
        {"hyphen in a name",
         "<meta http-equiv=\"refresh\">",
         {"<META HTTP-EQUIV=0:\"refresh\">@0"}},
        {"digits end a name", "<font size2=3>", {"<FONT SIZE=0:\"\">@0"}},
        {"shared symbols",
         "<body text=red><option selected><textarea wrap>",
         {"<BODY TEXT=0:\"red\">@0", "<OPTION SELECTED=0:\"\">@15", "<TEXTAREA WRAP=0:\"\">@32"}},
        {"duplicates kept in order", "<p align=a align=b>", {"<P ALIGN=0:\"a\" ALIGN=0:\"b\">@0"}},
        {"value of the other quote kind", "<p align=\"it's\">", {"<P ALIGN=0:\"it's\">@0"}},
    });
}

// A decoded reference is a text symbol of its own, placed at its &, so a&lt;b gives three symbols
// with b at 5. One that cannot be decoded stays as literal text with the positions of its own
// characters. When the digits or letters exceed the accepted length, the text stops before the
// semicolon, which then follows as a separate symbol.
TEST(Tokenizer, CharacterReferences) {
    RunCases({
        {"decimal", "&#65;", {"\"A\"@0"}},
        {"decimal without ;", "&#65 x", {"\"A\"@0", "\" x\"@4,5"}},
        {"six digits are literal", "&#123456;", {"\"&#123456\"@0-7", "\";\"@8"}},
        {"five digits too large", "&#12345;", {"\"&#12345;\"@0-7"}},
        {"control code", "&#8;", {"\"&#8;\"@0-3"}},
        {"tab gives a blank", "&#9;", {"\" \"@0"}},
        {"line feed code", "&#10;", {"\"\\x0A\"@0"}},
        {"above 255", "&#256;", {"\"&#256;\"@0-5"}},
        {"no digits", "&#;", {"\"&#;\"@0-2"}},
        {"nbsp", "&nbsp;", {"\"\\xA0\"@0"}},
        {"names are case-sensitive", "&NBSP;", {"\"&NBSP;\"@0-5"}},
        {"without ; before a blank", "&copy x", {"\"\\xA9\"@0", "\" x\"@5,6"}},
        {"amp without ;", "&amp b", {"\"&\"@0", "\" b\"@4,5"}},
        {"hellip", "&hellip;", {"\"...\"@0-2"}},
        {"seven letters are literal", "&abcdefg;", {"\"&abcdefg\"@0-7", "\";\"@8"}},
        {"unknown name", "&foo;x", {"\"&foo;\"@0-4", "\"x\"@5"}},
        {"lone ampersand", "a & b", {"\"a \"@0,1", "\"&\"@2", "\" b\"@3,4"}},
        {"reference splits text", "a&lt;b", {"\"a\"@0", "\"<\"@1", "\"b\"@5"}},
        {"last rows", "&yuml;&frac14;&sup2;", {"\"\\xFF\"@0", "\"\\xBC\"@6", "\"\\xB2\"@14"}},
    });
}

// Each kept character carries its source position, so gaps show what was folded. In a, three
// blanks, CR, LF, b the normal mode keeps one blank at 1 and b at 6; PRE keeps the blanks and one
// line end at 4. The control character literal is split because \x01b would be read as the single
// byte 1B, and the NUL case gives its length because the string would otherwise end at the NUL.
TEST(Tokenizer, TextRunsAndLineEnds) {
    // 250 letters are more than two full runs, so the expected split is 100, 100 and 50.
    const std::string letters(250, 'x');
    RunCases({
        {"runs of 100",
         letters,
         {Quoted(std::string(100, 'x')) + "@0-99", Quoted(std::string(100, 'x')) + "@100-199",
          Quoted(std::string(50, 'x')) + "@200-249"}},
        {"blanks and a line end collapse", "a   \r\nb", {"\"a b\"@0,1,6"}},
        {"PRE keeps blanks and line ends", "a   \r\nb", {"\"a   \\rb\"@0-4,6"}, {.pre = true}},
        {"CR LF is one line end", "a\r\nb", {"\"a\\rb\"@0,1,3"}, {.pre = true}},
        {"LF CR is one line end", "a\n\rb", {"\"a\\rb\"@0,1,3"}, {.pre = true}},
        {"CR CR is two", "a\r\rb", {"\"a\\r\\rb\"@0-3"}, {.pre = true}},
        {"LF LF is two", "a\n\nb", {"\"a\\r\\rb\"@0-3"}, {.pre = true}},
        {"CR LF LF is two", "a\r\n\nb", {"\"a\\r\\rb\"@0,1,3,4"}, {.pre = true}},
        {"a letter between CR and LF parts them", "a\rb\nc", {"\"a\\rb\\rc\"@0-4"}, {.pre = true}},
        {"a run between LF and CR parts them",
         "a\nbc d\re",
         {"\"a\\rbc d\\re\"@0-7"},
         {.pre = true}},
        {"tab is a blank", "a\tb", {"\"a b\"@0-2"}, {.pre = true}},
        {"NOBR blanks", "a  \r\n b", {"\"a\\x05b\"@0,1,6"}, {.noBreak = true}},
        {"control character",
         "a\x01"
         "b",
         {"\"a\"@0", "other \"\\x01\"@1", "\"b\"@2"}},
        {"NUL byte", std::string("a\0b", 3), {"\"a\"@0", "other \"\\x00\"@1", "\"b\"@2"}},
        {"byte 26 ends the text", "ab\x1a<p>c", {"\"ab\"@0,1"}},
        {"high bytes are text", "\xE4\xF6", {"\"\\xE4\\xF6\"@0,1"}},
        {"leading blanks", "  x", {"\" x\"@0,2"}},
        {"empty document", "", {}},
    });
}

// Content such as text, images, tables and form fields clears the flag, while paragraph and style
// tags and a stray control character leave it set.
TEST(Tokenizer, SkipParagraphSpaceEndsAtContent) {
    struct Case {
        const char* input;
        bool stillSet;
    } cases[] = {
        {"<br>", false},     {"<h1>", false},    {"<hr>", false},    {"<img>", false},
        {"x", false},        {"<table>", false}, {"<input>", false}, {"<textarea>", false},
        {"<select>", false}, {"<panel>", false}, {"<p>", true},      {"<b>", true},
        {"</p>", true},      {"\x01", true},     {"&amp;", false},
    };
    HtmlReader reader;
    for (const Case& c : cases) {
        reader.Start(skBuffer, c.input, static_cast<int>(std::strlen(c.input)));
        reader.ReadCharSkipComments();
        // Set again for every case after Start, which clears it, and right before NextSymbol, so
        // the check sees the effect of that one symbol only.
        reader.SkipParagraphSpace = true;
        reader.NextSymbol();
        EXPECT_EQ(reader.SkipParagraphSpace, c.stillSet) << c.input;
    }
}

// The B tag's own id is not stored and neither B nor the end tag empties the list, so align from
// the P tag is still there until FONT replaces it.
TEST(Tokenizer, OnlyAttributeTagsRefillTheList) {
    HtmlReader reader;
    const std::string input = "<p align=left><b id=1></p><font size=3>";
    reader.Start(skBuffer, input.data(), static_cast<int>(input.size()));
    reader.ReadCharSkipComments();
    reader.NextSymbol();
    ASSERT_EQ(reader.CurrentSymbol, TagP);
    reader.NextSymbol();
    ASSERT_EQ(reader.CurrentSymbol, TagB);
    reader.NextSymbol();
    ASSERT_EQ(reader.CurrentSymbol, TagPEnd);
    // Asserted rather than expected, because Items(0) below needs an entry to exist.
    ASSERT_EQ(reader.TagAttributes.Count(), 1);
    EXPECT_EQ(reader.TagAttributes.Items(0)->Text, "left");
    reader.NextSymbol();
    // Still one entry: FONT's attributes replace the old list and are not appended to it.
    ASSERT_EQ(reader.TagAttributes.Count(), 1);
    EXPECT_EQ(reader.TagAttributes.Items(0)->Symbol, AttrSize);
    EXPECT_EQ(reader.TagAttributes.Items(0)->Value, 3);
}

namespace {

struct IncludeCall {
    TObject* sender;
    std::string command;
    std::vector<std::string> params;
};

// Records every call and answers each with the next of its texts.
struct RecordingHandler {
    std::vector<IncludeCall> calls;
    // The reader is handed pointers into these strings, so they must stay alive and unchanged
    // until the parse is over.
    std::vector<std::string> answers;

    // The returned function captures this, so the recorder must outlive the parse and must not be
    // moved meanwhile.
    TIncludeType Handler() {
        return [this](TObject* sender, const std::string& command, std::unique_ptr<TStrings> params,
                      const char*& buffer, int& buffSize) {
            // The parameter list is owned by this call and freed when it returns, which is why its
            // lines are copied; a null list is recorded as no parameters.
            IncludeCall call{sender, command, {}};
            for (int i = 0; params && i < params->Count(); ++i)
                call.params.push_back(params->Strings(i));
            calls.push_back(call);
            // The call has already been recorded, so the first one finds size 1 and takes
            // answers[0]. Once the answers are used up, buffer and buffSize stay as the reader
            // passed them, and the directive adds nothing to the text.
            if (calls.size() <= answers.size()) {
                buffer = answers[calls.size() - 1].data();
                buffSize = static_cast<int>(answers[calls.size() - 1].size());
            }
        };
    }
};

}  // namespace

// Text from an answer takes the position of the directive's last character: in 1<!--#echo -->2 the
// directive covers 1 to 13, so abc sits at 13,13,13 and the 2 at 14. Directives within an answer
// are dropped as comments, which rules out recursion, and a directive that is never closed does
// not reach the handler.
TEST(Tokenizer, IncludeDirectivesGoToTheHandler) {
    struct Case {
        const char* title;
        std::string input;
        std::vector<std::string> answers;
        std::vector<std::string> expected;
        std::vector<std::string> calls;  // command and parameter lines
    } cases[] = {
        {"echo with a parameter", "<!--#echo var=\"x\" -->", {}, {}, {"echo VAR=\"x\""}},
        {"answer replaces the directive",
         "1<!--#echo -->2",
         {"abc"},
         {"\"1abc2\"@0,13,13,13,14"},
         {"echo"}},
        {"parameters in upper case, values as read",
         "<!--#Include File=a.htm virtual='b c' -->",
         {},
         {},
         {"Include FILE=\"a.htm\" VIRTUAL=\"b c\""}},
        {"answer holding tags", "<!--#x -->", {"<b>y"}, {"<B>@9", "\"y\"@9"}, {"x"}},
        {"directive inside an answer is a comment",
         "<!--#a -->z",
         {"p<!--#b -->q"},
         {"\"pqz\"@9,9,10"},
         {"a"}},
        {"two directives", "<!--#a --><!--#b -->", {"1", "2"}, {"\"12\"@9,19"}, {"a", "b"}},
        {"byte 26 ends the answer", "<!--#a -->z", {"p\x1aq"}, {"\"pz\"@9,10"}, {"a"}},
        {"directive left open", "<!--#echo var=x", {}, {OpenComment}, {}},
        {"no nesting inside a directive",
         "<!--#a v=\"<!--#b -->\" -->",
         {},
         {},
         {"a V=\"<!--#b -->\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new recorder for each case, since the number of recorded calls selects the answer.
        RecordingHandler recorder;
        recorder.answers = c.answers;
        HtmlReader reader;
        EXPECT_EQ(Tokenize(reader, c.input, {}, recorder.Handler()), c.expected);
        std::vector<std::string> calls;
        for (const IncludeCall& call : recorder.calls) {
            // The command is compared exactly as the document spells it, Include or echo, while
            // parameter names arrive in upper case.
            std::string line = call.command;
            for (const std::string& p : call.params) line += " " + p;
            calls.push_back(line);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(Tokenizer, IncludeHandlerGetsTheCallingControl) {
    RecordingHandler recorder;
    TObject control;
    HtmlReader reader;
    const std::string input = "<!--#echo -->";
    reader.Start(skBuffer, input.data(), static_cast<int>(input.size()), recorder.Handler(),
                 &control);
    // This single read suffices: the directive opens the document, so the handler runs before
    // NextSymbol is ever called.
    reader.ReadCharSkipComments();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].sender, &control);
}

// The directive covers 1 to 21 and vanishes like a comment, leaving 2 at position 22 in the same
// text run.
TEST(Tokenizer, WithoutHandlerADirectiveIsAComment) {
    EXPECT_EQ(Tokenize("1<!--#echo var=\"x\" -->2"), std::vector<std::string>{"\"12\"@0,22"});
}

// Nothing of one parse may reach the next: not a pending line-end fold, not a
// mode, not an include text or an open comment.
TEST(Tokenizer, StartResetsTheWholeReader) {
    // One reader is shared by all the steps on purpose, as each step leaves behind state that the
    // next Start has to clear.
    HtmlReader reader;
    const Modes pre{.pre = true};
    // A document that ends in CR leaves the fold waiting for an LF.
    EXPECT_EQ(Tokenize(reader, "a\r", pre), std::vector<std::string>{"\"a\\r\"@0,1"});
    // If the fold were still pending, this LF would be swallowed as the second half of the earlier
    // CR and the result would be just b at 1.
    EXPECT_EQ(Tokenize(reader, "\nb", pre), std::vector<std::string>{"\"\\rb\"@0,1"});
    EXPECT_EQ(Tokenize(reader, "x\n", pre), std::vector<std::string>{"\"x\\r\"@0,1"});
    // The mirrored case: the previous document ended in LF, which would otherwise absorb this CR.
    EXPECT_EQ(Tokenize(reader, "\rb", pre), std::vector<std::string>{"\"\\rb\"@0,1"});

    // Modes switched on by the builder are off again, and positions start at 0.
    reader.Start(skBuffer, "ab", 2);
    reader.PreMode = reader.ScriptMode = reader.NoBreakMode = reader.SkipParagraphSpace = true;
    reader.ReadCharSkipComments();
    reader.NextSymbol();
    // Each leftover would change the outcome: PRE would keep both blanks, NOBR would turn them
    // into byte 5, and script mode would keep the comment as text.
    const std::string next = "  <!-- c -->b";
    reader.Start(skBuffer, next.data(), static_cast<int>(next.size()));
    // Checked before any read, so it is Start itself that clears the flags and not the handling of
    // a symbol.
    EXPECT_FALSE(reader.PreMode || reader.ScriptMode || reader.NoBreakMode ||
                 reader.SkipParagraphSpace);
    // The position stands before the first character, so the first read brings it to 0.
    EXPECT_EQ(reader.SourcePosition, -1);
    reader.ReadCharSkipComments();
    reader.NextSymbol();
    // The two blanks fold into one at 0 and the comment covers 2 to 11, which puts b at 12.
    EXPECT_EQ(Describe(reader), "\" b\"@0,12");

    // A parse that failed inside a comment, inside an include text.
    RecordingHandler recorder;
    // The answer's comment never closes, so the parse fails while the include text is being read
    // and the x before it is never delivered.
    recorder.answers = {"x<!-- never closed"};
    EXPECT_EQ(Tokenize(reader, "<!--#a -->rest", {}, recorder.Handler()),
              std::vector<std::string>{OpenComment});
    // Correct positions from 0 show that the reader is back in the main text: the empty comment
    // covers 1 to 7 and r is at 8.
    EXPECT_EQ(Tokenize(reader, "q<!---->r"), std::vector<std::string>{"\"qr\"@0,8"});
}
