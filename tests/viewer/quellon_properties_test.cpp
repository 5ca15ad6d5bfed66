#include <functional>
#include <optional>

#include "images/display_setup.h"
#include "images/image_cache.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer_test_util.h"

namespace {

using Properties = ViewerTest;

// The display setup runs when the application object is made, so the
// viewers' own I-beam is registered before any document or image is read.
TEST_F(Properties, TheIBeamIsTheCustomOneWithoutAnyImage) {
    ASSERT_NE(Screen->Cursors(crTextIBeam), nullptr);
    // The standard I-beam goes in and the custom one is read back after the load, so the viewer
    // replaces one id with the other. The check on the widget shows that Qt holds a bitmap cursor
    // too, not its built-in text shape.
    viewer->SetCursor(crIBeam);
    LoadHtml("<p>text only</p>");
    EXPECT_EQ(viewer->Cursor(), crTextIBeam);
    EXPECT_EQ(viewer->Window()->widget->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(Properties, ConstructionStoresTheDefaultsWithoutLayingOut) {
    // This viewer has no owner and no parent, so the values below must come from construction
    // alone; it is destroyed at the end of the scope.
    TQuellon v(nullptr);
    EXPECT_EQ(v.Width(), 150);
    EXPECT_EQ(v.Height(), 150);
    // A constructor that stored its defaults through the setters that lay out would raise this
    // count.
    EXPECT_EQ(v.LayoutCount, 0);
    EXPECT_FALSE(v.Processing());
    EXPECT_FALSE(v.ViewImages());
    EXPECT_EQ(v.DefBackground(), clBtnFace);
    EXPECT_EQ(v.BorderStyle(), htFocused);
    EXPECT_EQ(v.ScrollBars(), ssBoth);
    EXPECT_EQ(v.MarginWidth(), 10);
    EXPECT_EQ(v.MarginHeight(), 5);
    EXPECT_EQ(v.VisitedMaxCount(), 50);
    EXPECT_EQ(v.HistoryMaxCount(), 0);
    EXPECT_EQ(v.BarWidth, ScrollBarThickness);
    EXPECT_FALSE(v.VertBar->Visible());
    EXPECT_FALSE(v.HorzBar->Visible());
    EXPECT_EQ(v.VertBar->SmallChange(), 16);
    EXPECT_EQ(v.HorzBar->SmallChange(), 15);
    EXPECT_DOUBLE_EQ(v.PrintMarginLeft, 2.0);
    // The document holds the viewer's defaults from the start.
    EXPECT_EQ(v.Document->FontName, "Times New Roman");
    EXPECT_EQ(v.Document->PreFontName, "Courier New");
    EXPECT_EQ(v.Document->FontSize, 12);
    EXPECT_EQ(v.Document->FontColor, clBtnText);
    EXPECT_EQ(v.Document->HotSpotColor, 0xFF0000);
    EXPECT_EQ(v.Document->VisitedColor, 0x800080);
    EXPECT_EQ(v.Document->HoverColor, 0xFF0000);
    EXPECT_EQ(v.Document->Charset, 1);
    EXPECT_EQ(v.Document->Background, clBtnFace);
    // The document points back at its viewer and at the panel it paints on, so both links must be
    // in place before the first load.
    EXPECT_EQ(v.Document->TheOwner, &v);
    EXPECT_EQ(v.Document->PaintPanel, v.DrawPanel);
    // The limit belongs to the shared cache, not to this viewer. The table test below moves it to
    // 20 and to 0 and ends by setting it to 5 again.
    EXPECT_EQ(ImageCache().CacheLimit, 5);
}

// One row per setter call: what is stored, whether the document was laid out
// again, whether the panel painted again. std::nullopt: not asserted.
struct PropertyCase {
    const char* name;
    // Runs once, on a freshly loaded viewer.
    std::function<void(TQuellon&)> set;
    // Judges the state after the call and after the messages it caused; many rows look at the
    // property and at the document's copy of it.
    std::function<bool(TQuellon&)> stored;
    // True asks for at least one more layout, false for none; the exact number is left open.
    bool relayout;
    std::optional<bool> repaint;
};

// Each row gets a new viewer with the same page, so the setting of one row can't leak into the
// next, except for the cache limit, which is shared. Counters are read before and after the setter
// and only their growth is compared.
TEST_F(Properties, SettersStoreRelayoutAndRepaintAsTheTableSays) {
    // Out-of-range values are treated in two ways. Font size and cache count are pulled to the
    // nearest limit (3 becomes 6, 50 becomes 20, -3 becomes 0), while a margin width of 51 or -1
    // is ignored and 10 stays. Colours repaint without a layout; fonts, margins and images need
    // both. Setting an equal value does nothing, apart from CharSet, which lays out regardless.
    // ServerRoot is trimmed first and then loses one trailing separator, so two backslashes at the
    // end leave one.
    const std::vector<PropertyCase> cases = {
        {"DefFontSize below 6", [](TQuellon& v) { v.SetDefFontSize(3); },
         [](TQuellon& v) { return v.DefFontSize() == 6 && v.Document->FontSize == 6; }, true, true},
        {"DefFontSize 14", [](TQuellon& v) { v.SetDefFontSize(14); },
         [](TQuellon& v) { return v.DefFontSize() == 14; }, true, true},
        {"DefFontName same ignoring case", [](TQuellon& v) { v.SetDefFontName("times new roman"); },
         [](TQuellon& v) { return v.DefFontName() == "Times New Roman"; }, false, false},
        {"DefFontName Arial", [](TQuellon& v) { v.SetDefFontName("Arial"); },
         [](TQuellon& v) { return v.DefFontName() == "Arial" && v.Document->FontName == "Arial"; },
         true, true},
        {"DefFontName cut to 33 in the document",
         [](TQuellon& v) { v.SetDefFontName(std::string(40, 'x')); },
         [](TQuellon& v) { return v.Document->FontName == std::string(33, 'x'); }, true, true},
        {"DefPreFontName same ignoring case",
         [](TQuellon& v) { v.SetDefPreFontName("COURIER NEW"); },
         [](TQuellon& v) { return v.DefPreFontName() == "Courier New"; }, false, false},
        {"DefPreFontName Arial", [](TQuellon& v) { v.SetDefPreFontName("Arial"); },
         [](TQuellon& v) { return v.Document->PreFontName == "Arial"; }, true, true},
        {"DefFontColor", [](TQuellon& v) { v.SetDefFontColor(clRed); },
         [](TQuellon& v) { return v.DefFontColor() == clRed && v.Document->FontColor == clRed; },
         false, true},
        {"DefHotSpotColor", [](TQuellon& v) { v.SetDefHotSpotColor(clGreen); },
         [](TQuellon& v) { return v.Document->HotSpotColor == clGreen; }, false, true},
        {"DefVisitedLinkColor", [](TQuellon& v) { v.SetDefVisitedLinkColor(clMaroon); },
         [](TQuellon& v) { return v.Document->VisitedColor == clMaroon; }, false, true},
        {"DefOverLinkColor", [](TQuellon& v) { v.SetDefOverLinkColor(clLime); },
         [](TQuellon& v) { return v.Document->HoverColor == clLime; }, false, true},
        {"DefBackground", [](TQuellon& v) { v.SetDefBackground(clYellow); },
         [](TQuellon& v) {
             // The background is kept in three places, the property, the document and the
             // control's own colour, and they have to agree.
             return v.DefBackground() == clYellow && v.Document->Background == clYellow &&
                    v.Color() == clYellow;
         },
         false, true},
        {"CharSet", [](TQuellon& v) { v.SetCharSet(238); },
         [](TQuellon& v) { return v.CharSet() == 238 && v.Document->Charset == 238; }, true, true},
        {"CharSet unchanged still lays out", [](TQuellon& v) { v.SetCharSet(1); },
         [](TQuellon& v) { return v.CharSet() == 1; }, true, true},
        {"MarginWidth 51", [](TQuellon& v) { v.SetMarginWidth(51); },
         [](TQuellon& v) { return v.MarginWidth() == 10; }, false, false},
        {"MarginWidth -1", [](TQuellon& v) { v.SetMarginWidth(-1); },
         [](TQuellon& v) { return v.MarginWidth() == 10; }, false, false},
        {"MarginWidth unchanged", [](TQuellon& v) { v.SetMarginWidth(10); },
         [](TQuellon& v) { return v.MarginWidth() == 10; }, false, false},
        {"MarginWidth 50", [](TQuellon& v) { v.SetMarginWidth(50); },
         [](TQuellon& v) { return v.MarginWidth() == 50; }, true, true},
        {"MarginHeight 0", [](TQuellon& v) { v.SetMarginHeight(0); },
         [](TQuellon& v) { return v.MarginHeight() == 0; }, true, true},
        {"ViewImages on", [](TQuellon& v) { v.SetViewImages(true); },
         [](TQuellon& v) { return v.ViewImages() && v.Document->ShowImages; }, true, true},
        {"ViewImages unchanged", [](TQuellon& v) { v.SetViewImages(false); },
         [](TQuellon& v) { return !v.ViewImages(); }, false, false},
        {"ScrollBars none", [](TQuellon& v) { v.SetScrollBars(ssNone); },
         [](TQuellon& v) { return v.ScrollBars() == ssNone; }, true, true},
        {"ScrollBars unchanged", [](TQuellon& v) { v.SetScrollBars(ssBoth); },
         [](TQuellon& v) { return v.ScrollBars() == ssBoth; }, false, false},
        {"htOptions into the document",
         [](TQuellon& v) {
             // The options reach the document at once but cause no layout or paint by themselves.
             v.SethtOptions(
                 {htOverLinksActive, htNoLinkUnderline, htPrintTableBackground, htShowDummyCaret});
         },
         [](TQuellon& v) {
             // htNoLinkUnderline works by absence: it leaves the link style as an empty set.
             return v.Document->OverLinksActive && v.Document->LinkStyle.Empty() &&
                    v.Document->PrintTableBackground && v.Document->ShowDummyCaret;
         },
         false, false},
        {"htOptions empty underlines links", [](TQuellon& v) { v.SethtOptions({}); },
         [](TQuellon& v) {
             // The reverse case: without htNoLinkUnderline the link style holds fsUnderline and
             // nothing else.
             return !v.Document->OverLinksActive &&
                    v.Document->LinkStyle == TFontStyles{fsUnderline};
         },
         false, false},
        {"ServerRoot trimmed, one trailing backslash off",
         [](TQuellon& v) { v.SetServerRoot("  C:\\lex\\\\ "); },
         [](TQuellon& v) { return v.ServerRoot() == "C:\\lex\\"; }, false, false},
        {"ServerRoot trailing slash off", [](TQuellon& v) { v.SetServerRoot("/srv/lex/"); },
         [](TQuellon& v) { return v.ServerRoot() == "/srv/lex"; }, false, false},
        {"ImageCacheCount 50", [](TQuellon& v) { v.SetImageCacheCount(50); },
         [](TQuellon& v) { return v.ImageCacheCount() == 20 && ImageCache().CacheLimit == 20; },
         false, false},
        {"ImageCacheCount -3", [](TQuellon& v) { v.SetImageCacheCount(-3); },
         [](TQuellon& v) { return v.ImageCacheCount() == 0 && ImageCache().CacheLimit == 0; },
         false, false},
        {"HistoryMaxCount negative", [](TQuellon& v) { v.SetHistoryMaxCount(-1); },
         [](TQuellon& v) { return v.HistoryMaxCount() == 0; }, false, false},
        {"VisitedMaxCount negative", [](TQuellon& v) { v.SetVisitedMaxCount(-5); },
         [](TQuellon& v) { return v.VisitedMaxCount() == 0; }, false, std::nullopt},
        {"BorderStyle single", [](TQuellon& v) { v.SetBorderStyle(htSingle); },
         [](TQuellon& v) { return v.EdgePanel->BorderStyle() == bsSingle; }, false, std::nullopt},
        {"NoSelect on drops the selection", [](TQuellon& v) { v.SetNoSelect(true); },
         [](TQuellon& v) { return v.NoSelect() && v.Document->SelBegin == -1; }, false, true},
    };
    // Qt sends no paint events to a hidden widget, so the host has to be on show before paints are
    // counted.
    ShowHost();
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The host owns the viewer, yet the row deletes it itself, so that viewers don't pile up
        // in the host. The checks are EXPECT, not ASSERT, so a failed row still gets to the
        // delete.
        auto* v = new TQuellon(host);
        v->SetParent(host);
        v->SetBounds(0, 0, 300, 200);
        const std::string html = Paragraphs(30);
        v->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        // Lets the paints of the load happen before the counters are read. Left in the queue, they
        // would be counted for the setter and break the rows that expect no repaint.
        Application->ProcessMessages();
        const int layouts = v->LayoutCount;
        const int paints = v->DrawPanel->PaintCount;
        c.set(*v);
        // A setter may only request its repaint, which is carried out when the messages run.
        Application->ProcessMessages();
        EXPECT_TRUE(c.stored(*v));
        EXPECT_EQ(v->LayoutCount > layouts, c.relayout);
        // Asks whether the row has an expectation at all, not whether a repaint is expected; an
        // optional that holds false still enters the branch.
        if (c.repaint) {
            EXPECT_EQ(v->DrawPanel->PaintCount > paints, *c.repaint);
        }
        EXPECT_FALSE(v->Processing());
        delete v;
    }
    // Undoes the ImageCacheCount rows, since the construction test expects a limit of 5 whichever
    // test runs first.
    ImageCache().SetCacheLimit(5);
}

}  // namespace

namespace {

using BusyFlag = ViewerTest;

// The parse calls back into the host while the load is still going on, which gives the test a
// point inside the load from which to try the setters and a second load.
TEST_F(BusyFlag, ALoadReportsOnAndOffAndRefusesWhatWouldDisturbIt) {
    std::vector<bool> reports;
    viewer->OnProcessing = [&](TObject* sender, bool on) {
        EXPECT_EQ(sender, viewer);
        reports.push_back(on);
    };
    // Inside the load (a META handler runs during the parse) the setters
    // that need a quiet document are refused, and so is a second load.
    bool checked = false;
    viewer->OnMeta = [&](TObject*, const std::string&, const std::string&, const std::string&) {
        EXPECT_TRUE(viewer->Processing());
        viewer->SetMarginWidth(30);
        viewer->SetDefBackground(clRed);
        viewer->SetViewImages(true);
        // The title tells the two pages apart: had the nested load been accepted, GetTitle would
        // not answer "First" at the end.
        const std::string other = "<TITLE>Other</TITLE>";
        viewer->LoadHTMLFromBuffer(other.data(), static_cast<int>(other.size()));
        // Unlike the setters, which ignore the call silently, this one reports its refusal through
        // the result.
        EXPECT_FALSE(viewer->InsertImage("x.gif", nullptr));
        // The scroll bar setting is taken, and the load stays busy.
        viewer->SetScrollBars(ssVertical);
        EXPECT_TRUE(viewer->Processing());
        checked = true;
    };
    LoadHtml("<HTML><HEAD><TITLE>First</TITLE><META NAME=a CONTENT=b></HEAD><BODY>x</BODY>");
    // Without this, a handler that was not called would let the later checks pass with nothing
    // tried.
    EXPECT_TRUE(checked);
    // Exactly one pair: neither the refused load nor the scroll bar change, both made while busy,
    // sent a report of its own.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(viewer->GetTitle(), "First");
    EXPECT_EQ(viewer->MarginWidth(), 10);
    EXPECT_NE(viewer->DefBackground(), clRed);
    EXPECT_FALSE(viewer->ViewImages());
    EXPECT_EQ(viewer->ScrollBars(), ssVertical);
    EXPECT_FALSE(viewer->Processing());
}

// The hourglass of a file load is gone before the host hears that the viewer
// is idle again and before the refresh report; so is a setter's.
TEST_F(BusyFlag, TheHourglassIsGoneWhenTheFlagGoesOff) {
    std::vector<TCursor> atIdle, atRefresh;
    viewer->OnProcessing = [&](TObject*, bool on) {
        // The order is checked at both ends: the hourglass is already up when the host hears
        // "busy" and already down when it hears "idle".
        if (on)
            EXPECT_EQ(Screen->Cursor(), crHourGlass);
        else
            atIdle.push_back(Screen->Cursor());
    };
    viewer->OnMetaRefresh = [&](TObject*, int, const std::string&) {
        atRefresh.push_back(Screen->Cursor());
    };
    const std::string file =
        WriteFile("refresh.htm", "<meta http-equiv=refresh content=\"5; url=next.htm\">x");
    viewer->LoadHTMLFile(file);
    EXPECT_EQ(atIdle, (std::vector<TCursor>{crDefault}));
    EXPECT_EQ(atRefresh, (std::vector<TCursor>{crDefault}));
    // Both setters are given a value that differs from the current one, because an unchanged value
    // would start no work and so show no hourglass.
    viewer->SetViewImages(!viewer->ViewImages());
    viewer->SetMarginWidth(viewer->MarginWidth() + 1);
    // One entry from the file load and one from each of the two setters.
    EXPECT_EQ(atIdle, (std::vector<TCursor>{crDefault, crDefault, crDefault}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Two ways to fail: the file can't be opened, or the host's own handler throws in the middle of
// the parse. In both the exception reaches the caller and the flag is off by then.
TEST_F(BusyFlag, AFailingLoadStillSwitchesTheFlagOff) {
    std::vector<bool> reports;
    viewer->OnProcessing = [&](TObject*, bool on) { reports.push_back(on); };
    EXPECT_THROW(viewer->LoadHTMLFile((dir / "missing.htm").string()), EInOutError);
    // The flag was already on when the file turned out to be missing, so the host gets the
    // matching "off" although nothing was loaded.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_FALSE(viewer->Processing());
    viewer->OnMeta = [](TObject*, const std::string&, const std::string&, const std::string&) {
        throw Exception("handler failed");
    };
    EXPECT_THROW(LoadHtml("<META NAME=a CONTENT=b><P>text"), Exception);
    EXPECT_FALSE(viewer->Processing());
}

// A form's submission reaches the host after the click has been handled,
// one event per submission, with the viewer as Sender; each results list
// passes to the handler, which owns it from then on.
struct Submitted {
    TObject* sender;
    std::string action, target, encType, method;
    // Copies of the strings, so a test can compare them without touching the list that the handler
    // owns.
    std::vector<std::string> results;
};

// Stands in for both ends of a submission: Submit plays the form in the document, Listen the
// host's handler. What is delivered ends up in got and kept, in order of arrival.
class FormSubmission : public ViewerTest {
  protected:
    // Calls the document's hook directly, with no real click. The hook is set only while the
    // viewer has a handler, so a test assigns one first.
    void Submit(const std::string& action, std::vector<std::string> fields) {
        auto results = std::make_unique<TStringList>();
        for (const std::string& f : fields) results->Add(f);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(viewer->Document->OnFormSubmit);
        // The list is given away here, and the call returns before the host's handler has run.
        viewer->Document->OnFormSubmit(viewer, action, "_self", "", "GET", std::move(results));
    }
    void Listen() {
        viewer->SetOnFormSubmit([this](TObject* sender, const std::string& action,
                                       const std::string& target, const std::string& encType,
                                       const std::string& method,
                                       std::unique_ptr<TStringList> results) {
            Submitted s{sender, action, target, encType, method, {}};
            // The strings have to be copied before the list is moved into kept, as results is null
            // afterwards.
            for (int i = 0; i < results->Count(); ++i) s.results.push_back(results->Strings(i));
            got.push_back(s);
            kept.push_back(std::move(results));
        });
    }
    std::vector<Submitted> got;
    // The lists as the handler keeps them: still whole after the viewer has
    // delivered them, and freed once, here.
    std::vector<std::unique_ptr<TStringList>> kept;
};

TEST_F(FormSubmission, EverySubmissionArrivesAfterTheClickInItsOrder) {
    Listen();
    Submit("a.cgi", {"x=1"});
    Submit("b.cgi", {"y=2", "z=3"});
    EXPECT_TRUE(got.empty());  // nothing during the click
    // Both wait side by side; the second does not replace the first.
    EXPECT_EQ(viewer->PendingSubmissions(), 2);
    Application->ProcessMessages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sender, viewer);
    EXPECT_EQ(got[0].action, "a.cgi");
    EXPECT_EQ(got[0].target, "_self");
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].results, (std::vector<std::string>{"x=1"}));
    EXPECT_EQ(got[1].action, "b.cgi");
    EXPECT_EQ(got[1].results, (std::vector<std::string>{"y=2", "z=3"}));
    EXPECT_EQ(viewer->PendingSubmissions(), 0);
    // Another run of the queue must bring nothing new: a repeated delivery would make kept longer
    // than two.
    Application->ProcessMessages();
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_NE(kept[1], nullptr);
    EXPECT_EQ(kept[1]->Count(), 2);
    EXPECT_EQ(kept[1]->Strings(1), "z=3");
}

// Clearing takes effect at once in two places: the document loses its hook, and the waiting
// submission is discarded without waiting for the message loop.
TEST_F(FormSubmission, ClearingTheHandlerStopsSubmissionAndDropsWhatWaits) {
    Listen();
    Submit("a.cgi", {"x=1"});
    viewer->SetOnFormSubmit(nullptr);
    EXPECT_FALSE(viewer->Document->OnFormSubmit);
    EXPECT_EQ(viewer->PendingSubmissions(), 0);
    Application->ProcessMessages();
    EXPECT_TRUE(got.empty());
    // Assigned again, forms submit again; the old message found nothing.
    Listen();
    // A form without fields still submits, with an empty list.
    Submit("c.cgi", {});
    Application->ProcessMessages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, "c.cgi");
}

// Covers the two ways a queue can lose its receiver while submissions wait: the handler is removed
// from within its own call, or the viewer is deleted.
TEST_F(FormSubmission, AHandlerThatClearsItselfAndAViewerThatGoesLeaveNothingBehind) {
    viewer->SetOnFormSubmit([this](TObject*, const std::string& action, const std::string&,
                                   const std::string&, const std::string&,
                                   std::unique_ptr<TStringList> results) {
        // Reads the first field without checking the count, so submissions made under this handler
        // need at least one. The list is freed when the handler returns, as it is not kept.
        got.push_back({viewer, action, "", "", "", {results->Strings(0)}});
        viewer->SetOnFormSubmit(nullptr);
    });
    Submit("a.cgi", {"x=1"});
    Submit("b.cgi", {"y=2"});
    Application->ProcessMessages();
    // b.cgi was queued before the handler cleared itself and is dropped all the same, so delivery
    // does not work from a list taken beforehand.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].results[0], "x=1");
    // Pending submissions go with the viewer; their messages are dropped.
    Listen();
    Submit("c.cgi", {"z=1"});
    delete viewer;
    // viewer is a member of the fixture and would otherwise keep pointing at the deleted object.
    viewer = nullptr;
    Application->ProcessMessages();
    // Still the one entry from a.cgi; c.cgi would have made it two.
    EXPECT_EQ(got.size(), 1u);
}

}  // namespace

namespace {

using Events = ViewerTest;

TEST_F(Events, ADoubleClickWithTheLeftButtonReachesOnMouseDouble) {
    ShowHost();
    LoadHtml("<P>text");
    std::vector<std::string> got;
    viewer->OnMouseDouble = [&](TObject* sender, TMouseButton button, TShiftState, int x, int y) {
        EXPECT_EQ(sender, viewer);
        // Packs button and position into one string, so a single comparison covers which events
        // came and where.
        got.push_back(std::to_string(button) + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    test_input::DoubleClick(viewer->DrawPanel, mbLeft, 12, 7);
    // The same point with the right button must add nothing to the one entry expected below.
    test_input::DoubleClick(viewer->DrawPanel, mbRight, 12, 7);
    EXPECT_EQ(got, (std::vector<std::string>{std::to_string(mbLeft) + "@12,7"}));
}

// Handlers are set on the viewer but called through the document, which is how the engine would
// raise them.
TEST_F(Events, TheSixDocumentEventsAreCopiedIntoTheDocument) {
    int calls = 0;
    // The bitmap and colour parameters are references: through them a handler passes its answer
    // back to the document.
    viewer->SetOnBitmapRequest([&](TObject*, const std::string&, TBitmap*&, TColor&) { ++calls; });
    viewer->SetOnImageRequest([&](TObject*, const std::string&, TMemoryStream*&) { ++calls; });
    viewer->SetOnScript([&](TObject*, const std::string&, std::unique_ptr<char[]>) { ++calls; });
    viewer->SetOnObjectClick([&](TObject*, TObject*, const std::string&) { ++calls; });
    viewer->SetOnPanelCreate([&](TObject*, const std::string&, TPanel*) { ++calls; });
    viewer->SetOnPanelDestroy([&](TObject*, TPanel*) { ++calls; });
    viewer->SetOnExpandName([&](TObject*, const std::string&, std::string&) { ++calls; });
    TSectionList& d = *viewer->Document;
    TBitmap* bitmap = nullptr;
    TColor color = -1;
    TMemoryStream* stream = nullptr;
    std::string result;
    d.OnBitmapRequest(viewer, "a", bitmap, color);
    d.OnImageRequest(viewer, "a", stream);
    d.OnScript(viewer, "js", nullptr);
    d.OnObjectClick(viewer, nullptr, "");
    d.OnPanelCreate(viewer, "", nullptr);
    d.OnPanelDestroy(viewer, nullptr);
    d.OnExpandName(viewer, "a", result);
    // Each hook is called once and each handler adds one, so a total of 7 means that no call went
    // astray.
    EXPECT_EQ(calls, 7);
    // Clearing is passed on as well; the document must not keep the old handler.
    viewer->SetOnImageRequest(nullptr);
    EXPECT_FALSE(d.OnImageRequest);
}

}  // namespace

namespace {

using Border = ViewerTest;

TEST_F(Border, AFocusedBorderShowsWhileTheViewerHasTheFocus) {
    // Exists to take the focus away from the viewer.
    auto* other = new TPanel(host);
    other->SetParent(host);
    other->SetBounds(310, 0, 50, 50);
    other->SetTabStop(true);
    ShowHost();
    viewer->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(viewer->Focused());
    // No border style has been set here, so this relies on the default htFocused, under which the
    // edge panel's border follows the focus.
    EXPECT_EQ(viewer->EdgePanel->BorderStyle(), bsSingle);
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(viewer->EdgePanel->BorderStyle(), bsNone);
    // A single border stays, with or without the focus; none never shows.
    viewer->SetBorderStyle(htSingle);
    // The focus is still on the other panel, so this border can't come from the focus rule.
    EXPECT_EQ(viewer->EdgePanel->BorderStyle(), bsSingle);
    viewer->SetBorderStyle(htNone);
    // Gives the viewer the focus back, the very condition that showed a border under htFocused.
    viewer->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(viewer->EdgePanel->BorderStyle(), bsNone);
}

}  // namespace
