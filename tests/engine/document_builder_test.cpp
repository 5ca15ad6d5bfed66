// The document builder: HTML in, document structure out.
#include "engine/builder/document_builder.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "builder_dump.h"
#include "engine/builder/parse_entry.h"
#include "engine/document/section_list.h"
#include "engine/parse/html_vocabulary.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/string_list.h"

namespace {

// Joins n copies of s; zero or a negative n gives an empty string. The tests use it to fill the
// font stack and to nest tags thousands deep.
std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Build leaves its document and anchors in the members, so a test can look past the dump at
// colours, fonts and single blocks. Each call replaces both, which means that a block pointer
// taken from one Build must not be used after the next.
class BuilderTest : public ::testing::Test {
  protected:
    // Runs before each test body and so before the first document is made.
    void SetUp() override { EnsureGuiApplication(); }

    static std::unique_ptr<TSectionList> NewDocument() {
        auto doc = std::make_unique<TSectionList>();
        // These defaults are the yardstick of the expected dumps, which print only what differs
        // from the document's own font: text at size 12 shows no size, a heading at 18 shows
        // sz=18. Changing a value here changes many expected strings. The blue is the link colour
        // that a BODY with an unusable LINK value has to leave in place.
        doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                      clWhite, true);
        return doc;
    }

    // Parses html and answers the dump of the document and its anchors.
    std::string Build(const std::string& html, TMetaType meta = nullptr,
                      TSoundType sound = nullptr) {
        // Assigning the new document destroys that of the previous Build, together with its
        // blocks.
        doc = NewDocument();
        anchors = std::make_unique<TStringList>();
        // The text is passed as pointer and length, so html has to stay alive during the parse,
        // which it does as the caller's argument. The handlers are taken by value and moved on;
        // left out, they are empty.
        ParseDocumentFromBuffer(doc.get(), anchors.get(), html.data(),
                                static_cast<int>(html.size()), nullptr, std::move(sound),
                                std::move(meta));
        return builder_dump::Dump(*doc, anchors.get());
    }

    std::unique_ptr<TSectionList> doc;
    // Filled by the parse and printed after the blocks. With an empty text block at 0 and a space
    // at 1, an anchor in the following text appears as @2.
    std::unique_ptr<TStringList> anchors;
};

// The two text fields are std::string because some rows are put together at run time from Repeat
// or the colour constant.
struct BuildCase {
    const char* name;
    std::string html;
    // One line per block in document order, then the anchors. A mark <n ...> opens a font run at
    // character n that lasts until the next mark, and a bare <n> goes back to the default font. So
    // "abc" <1 col=...> <2> means a plain, b coloured, c plain. No mark at 0 means that the text
    // starts in the default font.
    std::string expected;
};

// Every case starts with the initial text block of the parse, which the
// first block-level tag closes (empty) into the document.
TEST_F(BuilderTest, HtmlToStructure) {
    // Colours appear in hex with the palette flag in the top byte and blue, green and red below
    // it, hence FF last for red. They are compared with the document's present default: once BODY
    // has set red, red text prints without a colour, while older black text that was kept prints
    // as 02000000.
    const std::string red = "020000FF";
    // Font sizes 2 to 5 stand for 12 give or take a step: 10, 12, 14 and 18, and size 7 is 36.
    // Size 3 is the default base, so +2 gives 5 and prints 18, and BASEFONT 5 with -1 gives 4 and
    // prints 14. PRE uses smaller values, 10 by default and 15 for size 5. In the rows with 23 red
    // fonts and one green, these and the base font make 25 and fill the stack; further fonts are
    // not pushed, and their end tags must not pop the green one.
    const BuildCase cases[] = {
        // Paragraphs and alignment.
        {"P run gives one space, the last ALIGN wins", "<p><p align=right>Text",
         "text \"\"\nspace\ntext align=3 \"Text\""},
        {"/P last counts with the current justification", "<p align=right></p>Text",
         "text \"\"\nspace\ntext \"Text\""},
        {"P does not change the justification of later blocks", "<p align=center>a<br>b",
         "text \"\"\nspace\ntext align=2 \"a\"\ntext align=2 \"b\""},
        {"text then P", "a<p>b", "text \"a\"\nspace\ntext \"b\""},
        // Breaks.
        {"BR in an empty block leaves a line of one blank", "<br>", "text \" \"\ntext \"\""},
        {"BR CLEAR goes to the block that follows", "<br clear=all>x",
         "text \" \"\ntext clear=3 \"x\""},
        {"BR keeps the block's justification", "<center>a<br>b</center>",
         "text \"\"\ntext align=2 \"a\"\ntext align=2 \"b\"\ntext \"\""},
        // Headings.
        {"heading: spaces around a bold block of size 18", "<h2>Title</h2>",
         "text \"\"\nheading 2\ntext \"Title\" <0 sz=18 B>\nheading 2"},
        {"the end tag's level gives the second space", "<h2>Title</h3>",
         "text \"\"\nheading 2\ntext \"Title\" <0 sz=18 B>\nheading 3"},
        {"heading sizes and ALIGN", "<h1 align=center>a</h1><h4>b</h4><h6>c</h6>",
         "text \"\"\nheading 1\ntext align=2 \"a\" <0 sz=24 B>\nheading 1\nheading 4\n"
         "text \"b\" <0 B>\nheading 4\nheading 6\ntext \"c\" <0 sz=8 B>\nheading 6"},
        {"a stray heading end pops nothing below the base", "</h2>x", "text \"x\""},
        // Character styles.
        {"styles are flags: a nested B ends with the first /B", "<b>a<b>b</b>c</b>",
         "text \"abc\" <0 B> <2>"},
        {"every style tag",
         "<i>a</i><u>b</u><s>c</s><strike>d</strike><em>e</em><strong>f</strong>"
         "<cite>g</cite><var>h</var>",
         "text \"abcdefgh\" <0 I> <1 U> <2 S> <4 I> <5 B> <6 I>"},
        {"SUB and SUP", "a<sub>b</sub><sup>c</sup>d",
         "text \"abcd\" <1 sz=9 sub> <2 sz=9 sup> <3>"},
        {"TT and its kin take the fixed-pitch font", "a<tt>b</tt><code>c</code>d",
         "text \"abcd\" <1 sz=10 fixed> <3>"},
        // Fonts.
        {"FONT SIZE relative to the default base", "<font size=+2>x", "text \"x\" <0 sz=18>"},
        {"BASEFONT moves the base of relative sizes", "<basefont size=5><font size=-1>x",
         "text \"x\" <0 sz=14>"},
        {"FONT SIZE is limited to 7", "<font size=9>x", "text \"x\" <0 sz=36>"},
        {"FONT FACE takes the first family", "<font face=\"Arial, Helvetica\">x",
         "text \"x\" <0 face=Arial>"},
        {"FONT COLOR and /FONT", "a<font color=red>b</font>c",
         "text \"abc\" <1 col=" + red + "> <2>"},
        {"FONT without attributes still pushes, /FONT pops it",
         "<font size=7>a<font>b</font>c</font>d", "text \"abcd\" <0 sz=36> <3>"},
        {"BIG at the top size stays but pushes", "<font size=7><big>x</big>y</font>z",
         "text \"xyz\" <0 sz=36> <2>"},
        {"BIG and SMALL step through the sizes", "<big>a</big><small>b</small>c",
         "text \"abc\" <0 sz=14> <1 sz=10> <2>"},
        {"BASEFONT after the first block sets only the base size",
         "<p>x<basefont size=1>y<font size=+1>z", "text \"\"\nspace\ntext \"xyz\" <2 sz=10>"},
        {"30 nested FONT tags: the last six have no effect",
         Repeat("<font color=red>", 23) + "<font color=green>" + Repeat("<font size=7>", 6) + "x",
         "text \"x\" <0 col=02008000>"},
        // Links and anchors.
        {"a second A ends the first link", "<a href=x>one<a href=y>two</a>",
         "text \"onetwo\" <0 U col=hotspot link=x> <3 U col=hotspot link=y>"},
        {"link with a target; text after the link is plain", "<a href=x target=f>a</a>b",
         "text \"ab\" <0 U col=hotspot link=x target=f> <1>"},
        {"an anchor name in upper case without its #", "<a name=#Top>x",
         "text \"x\"\nanchor TOP @0"},
        {"NAME and HREF in one tag", "<p><a name=n href=u>x</a>",
         "text \"\"\nspace\ntext \"x\" <0 U col=hotspot link=u>\nanchor N @2"},
        // BODY.
        {"BODY after the first block is ignored", "<p>x<body text=red>y",
         "text \"\"\nspace\ntext \"xy\""},
        {"BODY discards the text before it and applies its colour",
         "<title>x</title>text<body text=red>y", "text \"y\""},
        {"late BODY keeps a block that an anchor points to", "<a name=top>x</a><body text=red>y",
         "text \"x\" <0 col=02000000>\ntext \"y\"\nanchor TOP @0"},
        {"late BODY keeps a block that holds a link", "<a href=u>x</a><body>y",
         "text \"x\" <0 U col=hotspot link=u>\ntext \"y\""},
        {"late BODY keeps a block that holds an image", "<img src=a.gif><body>y",
         "text \"\\4\" objects=1\ntext \"y\""},
        {"late BODY keeps a block that holds an image input", "<input type=image src=a><body>y",
         "text \"\\4\" objects=1\ntext \"y\""},
        // CENTER and DIV.
        {"CENTER and DIV close each other's blocks", "<center>a<div align=right>b</div>c</center>d",
         "text \"\"\ntext align=2 \"a\"\ntext align=3 \"b\"\ntext align=2 \"c\"\ntext \"d\""},
        {"the end tag of DIV ends a CENTER", "<center>a</div>b",
         "text \"\"\ntext align=2 \"a\"\ntext \"b\""},
        {"DIV without ALIGN keeps the justification", "<center><div>a</div></center>",
         "text \"\"\ntext align=2 \"\"\ntext align=2 \"a\"\ntext align=2 \"\"\ntext \"\""},
        // Rules, pages, NOBR.
        {"HR and PAGE are blocks of their own", "a<hr>b<page>c",
         "text \"a\"\nrule\ntext \"b\"\npage\ntext \"c\""},
        {"NOBR turns blanks into no-break spaces; WBR is a break inside it",
         "<nobr>a b<wbr>c</nobr> d", "text \"a\\160b c d\""},
        // ADDRESS.
        {"ADDRESS is an italic block", "a<address>b</address>c",
         "text \"a\"\ntext \"b\" <0 I>\ntext \"c\""},
        {"a stray /ADDRESS pops no outer font", "<font size=7>a</address>b",
         "text \"a\" <0 sz=36>\ntext \"b\" <0 sz=36>"},
        {"a link on a full stack: its end pops no outer font",
         Repeat("<font color=red>", 23) + "<font color=green><a href=x>y</a>z",
         "text \"yz\" <0 col=02008000 link=x> <1 col=02008000>"},
        // Unknown and misplaced tags.
        {"unknown tags, HTML, HEAD and stray list items are read past",
         "<html><head><foo>a</foo></head><li>b<dd>c</html>", "text \"abc\""},
        {"a script's text does not show", "a<script>if (x<y) document.write('<p>')</script>b",
         "text \"ab\""},
        // Lists.
        {"OL with START and TYPE", "<ol start=3 type=a><li>x<li>y</ol>",
         "text \"\"\nol 3 a level=1 \"x\"\nol 4 a level=1 \"y\""},
        {"numbering from the largest START stays there", "<ol start=2147483647><li>x<li>y</ol>",
         "text \"\"\nol 2147483647 1 level=1 \"x\"\nol 2147483647 1 level=1 \"y\""},
        {"a huge relative FONT SIZE is limited like any other", "<font size=+2147483647>x",
         "text \"x\" <0 sz=36>"},
        {"UL PLAIN has no bullets", "<ul plain><li>x</ul>", "text \"\"\nul plain level=1 \"x\""},
        {"DIR and MENU items are bulleted", "<dir><li>x</dir><menu><li>y</menu>",
         "text \"\"\nul level=1 \"x\"\nul level=1 \"y\""},
        {"nested lists count their own levels", "<ol><li>a<ul><li>b</ul><li>c</ol>",
         "text \"\"\nol 1 1 level=1 \"a\"\nul level=2 \"b\"\nol 2 1 level=1 \"c\""},
        {"DT one level out, DD at the list's level", "<dl><dt>T<dd>D</dl>",
         "text \"\"\ndl level=0 \"T\"\ndl level=1 \"D\""},
        {"any list end ends the innermost list", "<ol><li>a</ul>b",
         "text \"\"\nol 1 1 level=1 \"a\"\ntext \"b\""},
        {"P right after LI is dropped", "<ul><li><p>x</ul>", "text \"\"\nul level=1 \"x\""},
        {"BLOCKQUOTE indents without marker", "<blockquote>q</blockquote>",
         "text \"\"\ntext level=1 \"q\""},
        {"text before the first LI is indented without marker", "<ul>t<li>x</ul>",
         "text \"\"\ntext level=1 \"t\"\nul level=1 \"x\""},
        {"an empty list", "<ul></ul>x", "text \"\"\ntext \"x\""},
        {"HR inside a list", "<ul><li>a<hr>b</ul>",
         "text \"\"\nul level=1 \"a\"\nrule\ntext level=1 \"b\""},
        {"items after a CENTER inside a list lose their markers",
         "<ul><li>a<center>b</center><li>c</ul>d",
         "text \"\"\nul level=1 \"a\"\ntext level=1 align=2 \"b\"\ntext level=1 \"c\"\ntext \"d\""},
        {"a list inside a CENTER inside a list starts at level 1",
         "<ul><li>a<center><ul><li>b</ul></center></ul>",
         "text \"\"\nul level=1 \"a\"\ntext level=1 align=2 \"\"\nul level=1 \"b\"\ntext level=1 "
         "\"\""},
        {"list items take the link and the font", "<font size=7><a href=u><ul><li>x</ul>",
         "text \"\" <0 sz=36 U col=hotspot link=u>\nul level=1 \"x\" <0 sz=36 U col=hotspot "
         "link=u>"},
        // Preformatted text.
        {"PRE: one block per line, blanks kept", "<pre>a  b\n\nc</pre>",
         "text \"\"\npre \"a  b\" <0 sz=10 fixed>\npre \"\" <0 sz=10 fixed>\npre \"c\" <0 sz=10 "
         "fixed>"},
        {"PRE: BR and its line end make one break", "<pre>a<br>\nb</pre>",
         "text \"\"\npre \"a\" <0 sz=10 fixed>\npre \"b\" <0 sz=10 fixed>"},
        {"PRE: a lone < is dropped", "<pre>x < y</pre>", "text \"\"\npre \"x  y\" <0 sz=10 fixed>"},
        {"PRE: FONT sizes from the PRE row", "<pre><font size=5>big</font> small</pre>",
         "text \"\"\npre \"big small\" <0 sz=15 fixed> <3 sz=10 fixed>"},
        {"PRE: references, styles, unknown tags", "<pre>&lt;<b>b</b><foo>&amp;</pre>",
         "text \"\"\npre \"<b&\" <0 sz=10 fixed> <1 sz=10 B fixed> <2 sz=10 fixed>"},
        {"PRE: a /FONT pops only fonts pushed inside", "<font size=7><pre></font>x</pre>y",
         "text \"\" <0 sz=36>\npre \"x\" <0 sz=10 fixed>\ntext \"y\" <0 sz=36>"},
        {"PRE ends at /TD", "<pre>code</td>next",
         "text \"\"\npre \"code\" <0 sz=10 fixed>\ntext \"next\""},
        {"PRE ending inside a link closes the link", "<font size=7><pre><a href=x>a</pre>b</a>c",
         "text \"\" <0 sz=36>\npre \"a\" <0 sz=10 U fixed col=hotspot link=x>\ntext \"bc\" <0 "
         "sz=36>"},
        // The PRE font copies the link's look; past the link's end the text
        // keeps the look but not the link, and after the PRE both are gone.
        {"a link opened before PRE and ended inside it", "<a href=x>a<pre>b</a>c</pre>d",
         "text \"a\" <0 U col=hotspot link=x>\npre \"bc\" <0 sz=10 U fixed col=hotspot link=x> "
         "<1 sz=10 U fixed col=hotspot>\ntext \"d\""},
        {"PAGE inside PRE", "<pre>a<page>b</pre>",
         "text \"\"\npre \"a\" <0 sz=10 fixed>\npage\npre \"b\" <0 sz=10 fixed>"},
    };
    // Build makes a new document for each row, so the rows do not depend on their order. EXPECT
    // lets the loop go on after a mismatch, and name and source are printed to tell the rows
    // apart.
    for (const auto& c : cases) EXPECT_EQ(Build(c.html), c.expected) << c.name << "\n" << c.html;
}

// A line piece reaches its block in tokens of 201 characters: the block
// stops taking tokens once it holds more than 20000 characters.
TEST_F(BuilderTest, LongPreLineArrivesInTokensOf201) {
    // The text has no line end, so all 25000 characters belong to one line piece and one block.
    Build("<pre>" + std::string(25000, 'x') + "</pre>");
    // Index 1, because the initial text block, closed empty by PRE, is at 0.
    auto* pre = dynamic_cast<TSection*>(doc->Section(1));
    ASSERT_NE(pre, nullptr);
    // After 99 tokens the block holds 19899 characters, not yet more than 20000, so it takes one
    // more and ends at 100 * 201 = 20100. The remaining 4900 characters do not reach it.
    EXPECT_EQ(pre->Length(), 20100);
}

TEST_F(BuilderTest, BodyAttributesSetTheDocumentColours) {
    Build("<body link=green vlink=navy alink=red olink=yellow bgcolor=silver>x");
    TColor green = 0, navy = 0, yellow = 0, silver = 0;
    // The names are resolved first with a fatal check; if one failed, its variable would stay 0
    // and the comparisons below would test against the wrong colour.
    ASSERT_TRUE(ColorFromString("green", green) && ColorFromString("navy", navy) &&
                ColorFromString("yellow", yellow) && ColorFromString("silver", silver));
    // Colours read from HTML are stored with the palette flag added, so a comparison with the bare
    // value would fail.
    EXPECT_EQ(doc->HotSpotColor, green | PaletteRelativeFlag);
    EXPECT_EQ(doc->VisitedColor, navy | PaletteRelativeFlag);
    // Both ALINK and OLINK are given, red and yellow, and OLINK decides the hover colour.
    EXPECT_EQ(doc->HoverColor, yellow | PaletteRelativeFlag);
    EXPECT_TRUE(doc->OverLinksActive);
    EXPECT_EQ(doc->Background, silver | PaletteRelativeFlag);
    // TEXT colours the document and the text after BODY.
    Build("<title>x</title>text<body text=red>y");
    EXPECT_EQ(doc->FontColor, clRed | PaletteRelativeFlag);
    // BODY has thrown away the text before it, so the block with "y" is at index 0.
    auto* block = dynamic_cast<TSection*>(doc->Section(0));
    ASSERT_NE(block, nullptr);
    // Read from the font itself, because the dump leaves out a colour equal to the document's
    // default, which is now red as well.
    EXPECT_EQ(block->Fonts.Run(0)->TheFont->Color(), clRed | PaletteRelativeFlag);
    // A value that is no colour changes nothing.
    Build("<body link=nonsense>x");
    // The bare clBlue without the palette flag shows that the value from NewDocument was left
    // untouched, not written again by the parser.
    EXPECT_EQ(doc->HotSpotColor, clBlue);
}

TEST_F(BuilderTest, MetaAndBgSoundCallTheirHandlers) {
    // One record serves both handlers: META fills a, b and c with http-equiv, name and content,
    // while BGSOUND puts the source in a, "stop" in b when asked to terminate, and the count in
    // loop. The strings are copies and can be read after the parse.
    struct Call {
        std::string a, b, c;
        int loop;
    };
    // Declared ahead of the lambdas, which hold references to them and append in the order of the
    // calls.
    std::vector<Call> metas, sounds;
    auto meta = [&](TObject*, const std::string& h, const std::string& n, const std::string& c) {
        metas.push_back({h, n, c, 0});
    };
    auto sound = [&](TObject*, const std::string& src, int loop, bool terminate) {
        sounds.push_back({src, terminate ? "stop" : "", "", loop});
    };
    // The input has three BGSOUND tags but two calls are expected, since the one without SRC has
    // nothing to play. "b" follows the charset META yet still uses the font of "a"; the B tag
    // makes a new font, so the charset first shows at character 2.
    const std::string dump = Build(
        "a<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">b<b>c</b>"
        "<meta name=author content=me><bgsound src=a.wav loop=3><bgsound src=b.wav>"
        "<bgsound loop=2>",
        meta, sound);
    // Only fonts made after the META carry the charset.
    EXPECT_EQ(dump, "text \"abc\" <2 B cs=204>");
    ASSERT_EQ(metas.size(), 2u);
    EXPECT_EQ(metas[0].a, "Content-Type");
    EXPECT_EQ(metas[0].c, "text/html; charset=windows-1251");
    EXPECT_EQ(metas[1].b, "author");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].a, "a.wav");
    EXPECT_EQ(sounds[0].loop, 3);
    EXPECT_EQ(sounds[1].a, "b.wav");
    // Without a LOOP attribute the sound is played once.
    EXPECT_EQ(sounds[1].loop, 1);
    EXPECT_EQ(sounds[1].b, "");
}

// A PRE on a full font stack stays within the stack's 25 fonts: it borrows
// the top font for its fixed pitch and gives it back unchanged.
TEST_F(BuilderTest, PreOnAFullFontStackStaysWithinIt) {
    // Runs the parse by hand instead of through Build, because the stack depth can be read only
    // from the builder object while it is working.
    doc = NewDocument();
    anchors = std::make_unique<TStringList>();
    // Reader and results are declared before the builder made from them, so the builder is
    // destroyed first.
    HtmlReader reader;
    TParseResults results;
    TDocumentBuilder builder(reader, results);
    std::vector<int> depths;
    // A script tag calls this in the middle of the parse, which makes it a probe for the depth at
    // that point. The lambda refers to locals of this test while the document is a fixture member
    // that outlives them, so nothing may parse into this document after the test body ends.
    doc->OnScript = [&](TObject*, const std::string&, std::unique_ptr<char[]>) {
        depths.push_back(builder.FontStackDepth());
    };
    // The script is empty and leaves no text in the dump.
    const std::string probe = "<script></script>";
    // The probes sit at four points: on the full stack, just inside PRE, after a FONT inside PRE
    // and after the PRE. The base font, 23 red ones and the green one make 25.
    const std::string html = Repeat("<font color=red>", 23) + "<font color=green>" + probe +
                             "x<pre>" + probe + "p<font size=7>" + probe + "q</font></pre>y" +
                             probe;
    // The order matters: the builder gets its document before any text is read, and the reader
    // needs its first character and then its first symbol before ParseBody, which goes on from the
    // current symbol.
    builder.Begin(doc.get(), anchors.get(), nullptr);
    reader.Start(skBuffer, html.data(), static_cast<int>(html.size()), nullptr, nullptr);
    reader.ReadCharSkipComments();
    reader.NextSymbol();
    builder.ParseBody(0, TSymbolSet());
    builder.End();
    reader.Finish();
    // Four times 25 means that neither PRE nor the FONT inside it pushed anything.
    EXPECT_EQ(depths, (std::vector<int>{25, 25, 25, 25}));
    // "p" and "q" share one run at size 10, as the refused FONT could not change the size. "y" is
    // back at the default size and pitch and still green, so the borrowed font was returned as it
    // had been.
    EXPECT_EQ(builder_dump::Dump(*doc, anchors.get()),
              "text \"x\" <0 col=02008000>\npre \"pq\" <0 sz=10 fixed col=02008000>\n"
              "text \"y\" <0 col=02008000>");
}

// Hostile nesting degrades to flat content: no stack overflow, list levels
// stay bounded, the document is still built.
TEST_F(BuilderTest, DeepNestingIsBounded) {
    // Each opening string is repeated without its end tag. The list rows include an item tag, so
    // the text at each depth is list content.
    const struct {
        const char* name;
        std::string open;
    } cases[] = {
        {"DIV", "<div>"},         {"CENTER", "<center>"},
        {"UL", "<ul><li>"},       {"BLOCKQUOTE", "<blockquote>"},
        {"DL", "<dl><dd>"},       {"FONT", "<font size=+1>"},
        {"A", "<a href=x>"},      {"list in CENTER", "<ul><li><center>"},
        {"ADDRESS", "<address>"}, {"H1", "<h1>"},
        {"PRE", "<pre>"},
    };
    for (const auto& c : cases) {
        // Nothing is closed, so the tags ask for a depth of 20000. The BR ends the last block of
        // x's and gives "end" a block of its own; without it the exact comparison below would find
        // no match.
        Build(Repeat(c.open + "x", 20000) + "<br>end");
        // Fatal, because the level check would pass trivially on an empty document.
        ASSERT_GT(doc->Count(), 0) << c.name;
        int maxLevel = 0;
        // Only text blocks carry a list level, so the cast skips spaces, rules and other blocks.
        for (int i = 0; i < doc->Count(); ++i)
            if (auto* t = dynamic_cast<TSection*>(doc->Section(i)))
                maxLevel = std::max(maxLevel, static_cast<int>(t->ListLevel));
        // The limit is tied to the builder's own constant with one level on top, so it follows if
        // MaxNesting is changed.
        EXPECT_LE(maxLevel, TDocumentBuilder::MaxNesting + 1) << c.name;
        bool endShown = false;
        // Looks through all blocks, so the test does not depend on where "end" lands or on what
        // follows it. The string is built from pointer and length and needs no terminating zero.
        for (int i = 0; i < doc->Count(); ++i)
            if (auto* t = dynamic_cast<TSection*>(doc->Section(i)))
                endShown = endShown || std::string(t->Text(), t->Length()) == "end";
        // Finding the text shows that the parser read on to the end of the input after reaching
        // the nesting limit, rather than giving up there.
        EXPECT_TRUE(endShown) << c.name;
    }
}

// The builder lives on from page to page: what it keeps of one page's fonts
// must not grow with the pages it has built. A page of headings loaded again
// and again holds the heap where its first loads left it.
TEST_F(BuilderTest, PagesOfHeadingsLeaveTheHeapAsTheyFoundIt) {
    const std::string html = Repeat("<h2>Entry</h2><p>Text\n", 5000);
    const auto inUse = [] { return static_cast<long>(mallinfo2().uordblks); };
    for (int i = 0; i < 3; ++i) Build(html);
    doc.reset();
    const long before = inUse();
    for (int i = 0; i < 10; ++i) Build(html);
    doc.reset();
    EXPECT_LT(inUse() - before, 256 * 1024);
}

}  // namespace
