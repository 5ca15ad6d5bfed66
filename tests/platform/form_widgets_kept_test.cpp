// What a field would hold without its widget: the edit's and the memo's
// answers for a text never given to a widget are the ones the widgets give
// after the same text was set, whatever the characters and the limit.

#include <string>
#include <vector>

#include "platform/windowing/form_widgets.h"
#include "windowing_test_util.h"

namespace {

// Every character of the code page above the control characters, a
// no-break space among words, tabs, and an empty text.
std::vector<std::string> Texts() {
    std::string everyByte;
    for (int c = 0x20; c < 0x100; ++c) everyByte += static_cast<char>(c);
    return {"", "plain",
            "non\xA0"
            "break\xA0space",
            "tab\there", everyByte};
}

TEST(FieldsWithoutWidgets, AnEditKeepsTheTextItsWidgetWould) {
    TApplication::Initialize();
    for (const std::string& text : Texts())
        for (int limit : {0, -1, 1, 3, 40}) {
            TEdit edit(nullptr);
            edit.SetText(text);
            edit.SetMaxLength(limit);
            EXPECT_EQ(TEdit::TextAsKept(text, limit), edit.Text()) << text << " / " << limit;
        }
}

TEST(FieldsWithoutWidgets, AMemoKeepsTheLinesItsWidgetWould) {
    TApplication::Initialize();
    const std::vector<std::string> texts = Texts();
    std::vector<std::vector<std::string>> cases = {{}, {""}, {"a", "", "b"}};
    cases.push_back(texts);
    for (const std::vector<std::string>& c : cases) {
        TStringList lines;
        for (const std::string& line : c) lines.Add(line);
        TMemo memo(nullptr);
        memo.SetLines(lines);
        TStringList fromWidget, kept;
        memo.GetLines(fromWidget);
        TMemo::LinesAsKept(lines, kept);
        ASSERT_EQ(kept.Count(), fromWidget.Count()) << c.size();
        for (int i = 0; i < kept.Count(); ++i) EXPECT_EQ(kept.Strings(i), fromWidget.Strings(i));
    }
}

}  // namespace
