#pragma once

// The one toolkit application of the live tests, on an X server and window manager of their
// own, made before the first test and ended after the last.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "tests/platform/desktop/live/PrivateDisplay.h"

namespace qv::test {

class LiveApplication : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<PrivateDisplay>();
        if (!display_->ready()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        display_.reset();
    }

    static PrivateDisplay* display() { return instance ? instance->display_.get() : nullptr; }
    static bool ready() { return instance && instance->application_; }

    static inline LiveApplication* instance = nullptr;

private:
    int argc_ = 1;
    char name_[17] = "shell_live_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace qv::test
