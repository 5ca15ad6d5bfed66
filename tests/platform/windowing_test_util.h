#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/windowing/application.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/test_input.h"

// The windowing tests drive real windows offscreen. The widget application
// must exist before anything makes a plain GUI application (fonts do), so it
// is made before the first test of the program runs.
class WindowingEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { TApplication::Initialize(); }
};

inline ::testing::Environment* const windowingEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowingEnvironment);

// Each test gets a top-level host window and leaves the application as it was.
class WindowingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        Application->OnException = [this](TObject* sender, Exception& e) {
            exceptions.push_back(e.Message);
            exceptionSenders.push_back(sender);
        };
        host = new TPanel(nullptr);
        host->SetBounds(0, 0, 400, 300);
        host->SetBevelOuter(bvNone);
    }
    void TearDown() override {
        delete host;
        Application->OnException = nullptr;
        SetMessageBoxHook(nullptr);
        Application->ProcessMessages();
    }
    void ShowHost() { test_input::ActivateWindow(host); }

    TPanel* host = nullptr;
    std::vector<std::string> exceptions;
    std::vector<TObject*> exceptionSenders;
};
