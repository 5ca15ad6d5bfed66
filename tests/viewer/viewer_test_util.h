#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/windowing/application.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/test_input.h"
#include "viewer/quellon.h"

// The viewer tests drive a real viewer offscreen inside a top-level host
// window. The widget application must exist before fonts are made.
class ViewerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { TApplication::Initialize(); }
};

// Inline, so that the source files including this header share one registration. GoogleTest takes
// ownership of the environment and deletes it.
inline ::testing::Environment* const viewerEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewerEnvironment);

inline bool SameRect(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        Application->OnException = [this](TObject*, Exception& e) {
            exceptions.push_back(e.Message);
        };
        host = new TPanel(nullptr);
        host->SetBounds(0, 0, 500, 400);
        host->SetBevelOuter(bvNone);
        viewer = new TQuellon(host);
        viewer->SetParent(host);
        viewer->SetBounds(0, 0, 300, 200);
        // The process id keeps test programs running at the same time apart, the test name the
        // tests within one run.
        dir = std::filesystem::temp_directory_path() /
              ("viewer_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        delete host;
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        Application->OnException = nullptr;
        Application->ProcessMessages();
        std::error_code ec;
        // With an error code passed in, a directory that cannot be removed does not throw.
        std::filesystem::remove_all(dir, ec);
    }

    void ShowHost() { test_input::ActivateWindow(host); }

    void LoadHtml(const std::string& html) {
        viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::filesystem::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // Paragraphs numbered from 1, each one line: a document of known length.
    static std::string Paragraphs(int count, const std::string& body = "<BODY>") {
        std::string html = "<HTML><HEAD><TITLE>Long</TITLE></HEAD>" + body;
        for (int i = 1; i <= count; ++i) html += "<P>Paragraph " + std::to_string(i) + "\n";
        return html + "</BODY></HTML>";
    }

    // The bottom-most scroll position.
    int MaxScroll() const { return viewer->DocHeight - viewer->DrawPanel->Height(); }

    TPanel* host = nullptr;
    TQuellon* viewer = nullptr;
    std::filesystem::path dir;
    std::vector<std::string> exceptions;
};
