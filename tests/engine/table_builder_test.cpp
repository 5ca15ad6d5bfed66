// The builder's readers for tables, image maps and scripts: HTML in,
// structure out, with the repairs of unbalanced table markup.

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "builder_dump.h"
#include "engine/builder/parse_entry.h"
#include "engine/objects/image_map.h"
#include "platform/graphics/bitmap.h"
#include "table_fixture.h"

namespace {

// The blocks of a cell, tables opened up: a table shows its caption (when
// it has content) and each row's cells, one level deeper.
void DumpCell(const TSectionList& doc, const TCell& cell, const std::string& indent,
              std::string& out);

void DumpTable(const TSectionList& doc, const ThtmlTable& t, const std::string& indent,
               std::string& out) {
    out += indent + "table";
    if (t.Alignment != 1) out += " align=" + std::to_string(t.Alignment);
    if (t.Floating) out += " floating";
    out += "\n";
    if (t.Caption->Cell->Count() > 0) {
        out += indent + "  caption" + (t.CaptionOnTop ? "" : " bottom") + "\n";
        DumpCell(doc, *t.Caption->Cell, indent + "    ", out);
    }
    for (int r = 0; r < t.Rows.Count(); ++r) {
        const TCellList& row = *t.Row(r);
        out += indent + "  row\n";
        for (int c = 0; c < row.Count(); ++c) {
            const TCellObj& cell = *row.CellObj(c);
            if (cell.ColSpan == 0) {
                out += indent + "    placeholder\n";
                continue;
            }
            out += indent + "    cell";
            if (cell.VerticalAlign != 1) out += " valign=" + std::to_string(cell.VerticalAlign);
            out += "\n";
            DumpCell(doc, *cell.Cell, indent + "      ", out);
        }
    }
}

void DumpCell(const TSectionList& doc, const TCell& cell, const std::string& indent,
              std::string& out) {
    for (int i = 0; i < cell.Count(); ++i) {
        const TSectionBase* b = cell.Section(i);
        if (auto* t = dynamic_cast<const ThtmlTable*>(b))
            DumpTable(doc, *t, indent, out);
        else
            out += indent + builder_dump::Block(doc, b) + "\n";
    }
}

class TableBuilder : public ::testing::Test {
  public:
    void SetUp() override { EnsureGuiApplication(); }

    std::string Build(const std::string& html) {
        doc = std::make_unique<TSectionList>();
        doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                      clWhite, true);
        doc->OnScript = onScript;
        anchors = std::make_unique<TStringList>();
        ParseDocumentFromBuffer(doc.get(), anchors.get(), html.data(),
                                static_cast<int>(html.size()), nullptr, nullptr, nullptr);
        std::string out;
        DumpCell(*doc, *doc, "", out);
        return out;
    }

    std::unique_ptr<TSectionList> doc;
    std::unique_ptr<TStringList> anchors;
    TScriptEvent onScript;
};

TEST_F(TableBuilder, HtmlToStructure) {
    struct Case {
        const char* name;
        std::string html;
        std::string expected;
    } cases[] = {
        {"cells without TR or end tags make one row", "<table><td>a<td>b</table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n    cell\n      text \"b\"\n"},
        {"P as a cell's first symbol gives no space", "<table><td>x<p>y</table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"x\"\n      text \"y\"\n"},
        {"a BR clears the skip, so P gives a space", "<table><td>x<br>y<p>z</table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"x\"\n      text \"y\"\n      space\n"
         "      text \"z\"\n"},
        {"row alignment, TH bold with its own alignment",
         "<table><tr align=center><td>x<th align=left>y</table>",
         "text \"\"\ntable\n  row\n    cell\n      text align=2 \"x\"\n    cell\n"
         "      text \"y\" <0 B>\n"},
        {"TH centred and bold by default, TD left", "<table><tr><th>h<td>d</table>",
         "text \"\"\ntable\n  row\n    cell\n      text align=2 \"h\" <0 B>\n    cell\n"
         "      text \"d\"\n"},
        {"bold around a table does not reach TD, and is back after it",
         "<b><table><tr><td>x</table>y",
         "text \"\" <0 B>\ntable\n  row\n    cell\n      text \"x\"\ntext \"y\" <0 B>\n"},
        {"stray text goes before the table", "<table>loose<tr><td>x</table>",
         "text \"\"\ntext \"loose\"\ntable\n  row\n    cell\n      text \"x\"\n"},
        {"a caption at the bottom, centred",
         "<table><caption align=bottom>c</caption><tr><td>x</table>",
         "text \"\"\ntable\n  caption bottom\n    text align=2 \"c\"\n  row\n    cell\n"
         "      text \"x\"\n"},
        {"vertical alignment from the row and the cell",
         "<table><tr valign=bottom><td>a<td valign=top>b<td valign=baseline>c<td "
         "valign=MIDDLE>d<td valign=nonsense>e</table>",
         "text \"\"\ntable\n  row\n    cell valign=2\n      text \"a\"\n    cell valign=0\n"
         "      text \"b\"\n    cell valign=0\n      text \"c\"\n    cell\n      text \"d\"\n"
         "    cell valign=2\n      text \"e\"\n"},
        {"a cell before TR opens a row, a TR the next", "<table><td>a<tr><td>b</tr></table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n  row\n    cell\n      text "
         "\"b\"\n"},
        {"end tags close cells and rows", "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n  row\n    cell\n      text "
         "\"b\"\n"},
        {"a missing /TABLE is closed by the end", "<table><tr><td>a",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n"},
        {"nested tables", "<table><td><table><td>in</table>after</table>",
         "text \"\"\ntable\n  row\n    cell\n      table\n        row\n          cell\n"
         "            text \"in\"\n      text \"after\"\n"},
        {"a tag between the table's tags is dropped", "<table><tr><hr><td>a</table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n"},
        {"a font change ends with its cell", "<table><td><font size=7>big<td>small</table>",
         "text \"\"\ntable\n  row\n    cell\n      text \"big\" <0 sz=36>\n    cell\n"
         "      text \"small\"\n"},
        {"alignment of the table and of the block it starts in",
         "<center><table><td>a</table></center><table align=right><td>b</table>",
         "text \"\"\ntext align=2 \"\"\ntable align=2\n  row\n    cell\n      text \"a\"\n"
         "text \"\"\ntable align=3 floating\n  row\n    cell\n      text \"b\"\n"},
        {"text after the table opens a new block", "<table><td>a</table>b",
         "text \"\"\ntable\n  row\n    cell\n      text \"a\"\ntext \"b\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Build(c.html), c.expected);
    }
}

// A parse error inside a table keeps what was built so far, attached to
// the cell it stands in.
TEST_F(TableBuilder, ParseErrorKeepsTheTableAttached) {
    // The comment opens right after the BR, so the error comes while that
    // tag is read: the text before it is in its block already.
    EXPECT_EQ(Build("<table><tr><td>a<td><table><td>inner<br><!-- never closed"),
              "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n    cell\n      table\n"
              "        row\n          cell\n            text \"inner\"\n");
    // The document lays out and paints.
    TCanvas canvas;
    int maxWidth = 0, cursor = 0;
    EXPECT_GT(doc->Layout(&canvas, 0, 500, maxWidth, cursor), 0);
}

// Real tables read into the model lay out: spans and widths from the tags.
TEST_F(TableBuilder, ParsedTableLaysOut) {
    Build(
        "<table border=1 cellspacing=0 cellpadding=3 width=400>"
        "<tr><td colspan=2 rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr>"
        "<tr><td>d<td>e<td>f</table>");
    TCanvas canvas;
    int maxWidth = 0, cursor = 0;
    doc->Layout(&canvas, 0, 800, maxWidth, cursor);
    auto* t = dynamic_cast<ThtmlTable*>(doc->Section(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TableFixture::Shape(*t), "2x2 -2 1x1\n-0 -0 1x1\n1x1 1x1 1x1\n");
    EXPECT_EQ(t->TableWidth, 400);
    EXPECT_EQ(maxWidth, 400);
    EXPECT_EQ(t->CellSpacing, 2);
}

TEST_F(TableBuilder, Maps) {
    Build(
        "<map name=nav><area shape=rect coords=0,0,10,10 href=a.htm>text<area shape=rect "
        "coords=20,20,30,30 href=b.htm></map>after");
    ASSERT_EQ(doc->Maps.Count(), 1);
    auto* map = static_cast<TMapItem*>(doc->Maps.Items(0));
    EXPECT_EQ(map->MapName, "NAV");
    EXPECT_EQ(map->Areas.Count(), 2);
    EXPECT_EQ(builder_dump::Dump(*doc), "text \"after\"");

    Build("<map name=\"#Side\"></map>");
    ASSERT_EQ(doc->Maps.Count(), 1);
    EXPECT_EQ(static_cast<TMapItem*>(doc->Maps.Items(0))->MapName, "#SIDE");

    // Without /MAP the map is given up after three foreign symbols, which
    // go with the symbol after them.
    Build("<map name=x><area coords=1,2,3,4><b><i><u>lost<p>kept");
    EXPECT_EQ(doc->Maps.Count(), 0);
    EXPECT_EQ(builder_dump::Dump(*doc), "text \"\"\nspace\ntext \"kept\"");
}

// Inside PRE a MAP is read as a map; the text after its end stays
// preformatted, and a PRE end inside an open map ends the PRE.
TEST_F(TableBuilder, MapInsidePre) {
    Build("<pre>a<map name=m><area coords=0,0,5,5 href=x>\n</map>b  c\nd</pre>e");
    ASSERT_EQ(doc->Maps.Count(), 1);
    EXPECT_EQ(static_cast<TMapItem*>(doc->Maps.Items(0))->Areas.Count(), 1);
    EXPECT_EQ(builder_dump::Dump(*doc),
              "text \"\"\npre \"ab  c\" <0 sz=10 fixed>\n"
              "pre \"d\" <0 sz=10 fixed>\ntext \"e\"");

    Build("<pre>a<map name=m><area coords=0,0,1,1></pre>b");
    EXPECT_EQ(doc->Maps.Count(), 0);
    EXPECT_EQ(builder_dump::Dump(*doc), "text \"\"\npre \"a\" <0 sz=10 fixed>\ntext \"b\"");
}

struct ScriptCall {
    std::string language;
    std::string text;
    size_t length = 0;  // up to the NUL
    int calls = 0;
};

TEST_F(TableBuilder, ScriptsGoWholeToTheHandler) {
    ScriptCall got;
    onScript = [&](TObject*, const std::string& language, std::unique_ptr<char[]> script) {
        ++got.calls;
        got.language = language;
        got.length = std::strlen(script.get());
        got.text.assign(script.get(), got.length);
    };
    struct Case {
        const char* name;
        std::string html;
        std::string language, text;
    } cases[] = {
        {"lines end in CR LF, comments stay, tags stay",
         "<script language=JavaScript>\nvar a = 1;\r\n<!-- hide -->\r<b>x</b>\n</script>after",
         "JavaScript", "\r\nvar a = 1;\r\n<!-- hide -->\r\n<b>x</b>\r\n"},
        {"the end tag in any case, no references decoded", "<script>a &amp; b</SCRIPT>after", "",
         "a &amp; b"},
        {"an unended script runs to the end", "<script>x = 1", "", "x = 1"},
        {"a comment right after the tag is removed by the reader", "<script><!-- c -->y</script>",
         "", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got = {};
        Build(c.html);
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.language, c.language);
        EXPECT_EQ(got.text, c.text);
    }
    // Text after the script is the document's.
    Build("<script>s</script>after");
    EXPECT_EQ(builder_dump::Dump(*doc), "text \"after\"");

    // A script longer than the first buffer grows and arrives whole.
    std::string longScript;
    for (int i = 0; longScript.size() < 70000; ++i)
        longScript += "line " + std::to_string(i) + "\r\n";
    got = {};
    Build("<script>" + longScript + "</script>");
    EXPECT_EQ(got.length, longScript.size());
    EXPECT_EQ(got.text, longScript);

    // Without a handler the script's text is read past.
    onScript = nullptr;
    EXPECT_EQ(Build("<script>document.write('x')</script>after"), "text \"after\"\n");
}

// A handler that raises: its failure reaches the caller, the script's text
// is freed once (the sanitizer build checks), and the table being read
// stays in the document.
TEST_F(TableBuilder, ScriptHandlerThatRaises) {
    onScript = [](TObject*, const std::string&, std::unique_ptr<char[]>) {
        throw std::runtime_error("script failed");
    };
    EXPECT_THROW(Build("<table><td>a<script>x</script>b</table>"), std::runtime_error);
    std::string out;
    DumpCell(*doc, *doc, "", out);
    EXPECT_EQ(out, "text \"\"\ntable\n  row\n    cell\n      text \"a\"\n");
}

}  // namespace

namespace {

// The table-heavy fuzz seeds (huge spans, too many columns, broken markup)
// parse, lay out at two widths and paint.
TEST_F(TableBuilder, FuzzSeedsLayOutAndPaint) {
    for (const char* name :
         {"tables_nested.htm", "tables_spans.htm", "tables_repair.htm", "maps_scripts.htm"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(LEX_SOURCE_DIR) + "/tests/fuzz/seeds/parse/" + name,
                           std::ios::binary);
        ASSERT_TRUE(file);
        const std::string html((std::istreambuf_iterator<char>(file)), {});
        std::vector<std::string> messages;
        SetMessageBoxHook([&](const TMessageBoxRequest& r) {
            messages.push_back(r.Text);
            return 1;
        });
        onScript = [](TObject*, const std::string&, std::unique_ptr<char[]>) {};
        Build(html);
        TBitmap bitmap;
        bitmap.SetSize(400, 300);
        for (int width : {640, 90}) {
            int maxWidth = 0, cursor = 0;
            const int h = doc->Layout(&bitmap.Canvas(), 0, width, maxWidth, cursor);
            EXPECT_GT(h, 0);
            doc->Draw(&bitmap.Canvas(), Rect(0, 0, 400, 300), width, 0, 0);
        }
        SetMessageBoxHook(nullptr);
        for (const std::string& m : messages) EXPECT_EQ(m, "Table has too many Columns");
        if (std::string(name) == "tables_spans.htm") {
            EXPECT_FALSE(messages.empty());
        }
    }
}

}  // namespace

namespace {

// Every table lays its cells out twice (to measure, then to place); a
// nested table must not double that again at every level.
// A layout that walked the nested tables once for every path through them
// would never end here; the suite's time-out catches that.
TEST_F(TableBuilder, DeeplyNestedTablesLayOutOnce) {
    std::string html;
    for (int i = 0; i < 40; ++i) html += "<table border=1><tr><td>level<td>";
    html += "bottom";
    Build(html);
    TCanvas canvas;
    int maxWidth = 0, cursor = 0;
    const int h = doc->Layout(&canvas, 0, 800, maxWidth, cursor);
    // The innermost text stands 40 tables deep, each adding its spacing,
    // padding and frame around it.
    EXPECT_GT(h, 40 * 2 * 3);
    const TCell* cell = doc.get();
    int depth = 0;
    for (;;) {
        const ThtmlTable* t = nullptr;
        for (int i = 0; i < cell->Count() && !t; ++i)
            t = dynamic_cast<const ThtmlTable*>(cell->Section(i));
        if (!t) break;
        ++depth;
        cell = t->Row(0)->CellObj(t->Row(0)->Count() - 1)->Cell.get();
    }
    EXPECT_EQ(depth, 40);
}

}  // namespace
