#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/windowing/application.h"
#include "platform/windowing/test_input.h"
#include "test_temp.h"

// The program's tests drive its real window offscreen, over lexicon folders
// written for each test.
class AppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { TApplication::Initialize(); }
};

inline ::testing::Environment* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        // The window makes the lexicon folder the current one.
        startFolder = std::filesystem::current_path();
        folder = UniqueTempPath(std::string("lexicon-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SetMessageBoxHook([this](const TMessageBoxRequest& r) {
            messages.push_back(r.Text);
            return mrOk;
        });
    }
    void TearDown() override {
        form.reset();
        Application->OnException = nullptr;
        SetMessageBoxHook(nullptr);
        std::filesystem::current_path(startFolder);
        std::filesystem::remove_all(folder);
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    long FileSize(const std::string& name) const {
        return static_cast<long>(std::filesystem::file_size(folder + "/" + name));
    }
    // A lexicon of the given index lines; each named file holds a page
    // saying its own name.
    void WriteLexicon(const std::vector<std::string>& lines) {
        std::string index;
        for (const std::string& l : lines) {
            index += l + "\r\n";
            const size_t comma = l.find(',');
            if (comma == std::string::npos) continue;
            const std::string file = l.substr(comma + 1, l.find(',', comma + 1) - comma - 1);
            if (!file.empty()) WriteFile(file, "<html><body><h1>" + file + "</h1></body></html>");
        }
        WriteFile("index.idx", index);
    }

    // The window as the program makes it, shown, with these arguments; it is
    // not the main form, so that closing it only hides it. Before runs
    // before the window is shown.
    TBrovaneHTTPFormAugust1999& Start(
        std::vector<std::string> arguments,
        const std::function<void(TBrovaneHTTPFormAugust1999&)>& before = nullptr) {
        form = std::make_unique<TBrovaneHTTPFormAugust1999>(nullptr, std::move(arguments));
        TForm::SetMainForm(nullptr);
        form->IndexRetryWait = [](uint32_t, uint32_t) {};
        // Every document request is counted on its way to the window's handler.
        auto handler = form->Corvessa->OnGetPostRequest;
        form->Corvessa->OnGetPostRequest =
            [this, handler](TObject* s, bool g, const std::string& u, const std::string& q, bool r,
                            std::string& n, ThtmlFileType& t, TMemoryStream*& st) {
                requests.push_back(u);
                handler(s, g, u, q, r, n, t, st);
            };
        if (before) before(*form);
        form->Show();
        Application->ProcessMessages();
        return *form;
    }

    // New windows and mail links are recorded instead of started: the
    // arguments of each program the window would start, each URL it would
    // hand to the mail handler.
    void RecordNewWindowsAndMail() {
        form->StartNewWindow = [this](const std::vector<std::string>& arguments) {
            startedWindows.push_back(arguments);
            return true;
        };
        form->Launcher.OpenURL = [this](const std::string& url) {
            handedURLs.push_back(url);
            return true;
        };
    }

    std::string folder;
    std::filesystem::path startFolder;
    std::unique_ptr<TBrovaneHTTPFormAugust1999> form;
    std::vector<std::string> messages;
    std::vector<std::string> requests;
    std::vector<std::vector<std::string>> startedWindows;
    std::vector<std::string> handedURLs;
};
