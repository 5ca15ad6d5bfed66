#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/document/url_target.h"
#include "platform/windowing/input.h"
#include "platform/windowing/timer.h"
#include "viewer_test_util.h"

// A viewer shown in its host, with the mouse driven by synthesized events,
// a clock that moves only when read and a mouse position the test sets.
class MouseTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        ShowHost();
    }
    void TearDown() override {
        SetTickCountSource(nullptr);
        SetCursorPosSource(nullptr);
        ViewerTest::TearDown();
    }

    // Loads and paints, so that hit tests see the positions of a paint.
    void Show(const std::string& html) {
        LoadHtml(html);
        Paint();
    }
    void Paint() {
        viewer->DrawPanel->Repaint();
        Application->ProcessMessages();
    }

    int DocY(int panelY) const {
        return panelY + viewer->Document->YOffset - viewer->MarginHeight();
    }
    // A panel point on the left half of the character at cursor index,
    // so that a press there puts the caret before it.
    TPoint PointOfChar(int index) {
        TCanvas* canvas = &viewer->DrawPanel->Canvas();
        int x = 0, y = 0;
        EXPECT_TRUE(viewer->Document->CursorToPoint(canvas, index, x, y)) << index;
        const int docY = y + 4;
        for (int px = 0; px < viewer->DrawPanel->Width(); ++px) {
            int xr = 0, yr = 0, h = 0;
            TCell* cell = nullptr;
            bool inText = false;
            if (viewer->Document->FindCursorAt(canvas, px, docY, xr, yr, h, cell, inText) ==
                index + 1)
                return TPoint{px - 1, docY - viewer->Document->YOffset + viewer->MarginHeight()};
        }
        ADD_FAILURE() << "no point for " << index;
        return TPoint{0, 0};
    }
    // The cursor index of the first occurrence of text in the document.
    int IndexOf(const std::string& text) {
        const int saved = viewer->CaretIndex;
        viewer->CaretIndex = 0;
        const int i = viewer->Document->FindText(0, text, true);
        viewer->CaretIndex = saved;
        EXPECT_GE(i, 0) << text;
        return i;
    }
    std::string Selected() {
        const TSectionList& doc = *viewer->Document;
        std::string s;
        for (int i = doc.SelBegin; i < doc.SelEnd; ++i) {
            char ch = 0;
            TObject* obj = nullptr;
            if (viewer->Document->CharAtCursor(i, ch, obj)) s += ch;
        }
        return s;
    }

    // The clock: each reading answers the time and moves it on by step, so a
    // loop that reads it once a pass sees time pass pass by pass; onRead
    // runs at each reading with the time read.
    void DriveClock(uint32_t step, std::function<void(uint32_t)> onRead) {
        clock = 5000;
        SetTickCountSource([this, step, onRead] {
            const uint32_t now = clock;
            clock += step;
            ++clockReads;
            if (onRead) onRead(now);
            return now;
        });
    }
    // The mouse stands still at this panel point.
    void MouseAt(int x, int y) {
        SetCursorPosSource([this, x, y] {
            return viewer->DrawPanel->ClientToScreen(TPoint{x, y});
        });
    }

    // Runs action once, from the message loop: as a handler that runs while
    // a loop of the viewer waits for messages.
    void Soon(std::function<void()> action) {
        soon.SetEnabled(false);
        soon.SetInterval(1);
        soon.OnTimer = [this, action](TObject*) {
            soon.SetEnabled(false);
            action();
        };
        soon.SetEnabled(true);
    }

    uint32_t clock = 0;
    int clockReads = 0;
    TTimer soon{nullptr};
};
