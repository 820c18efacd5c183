// Qt takes the first thread that uses it for its main thread and moves the image plugins there.
// The downloads test images on threads of their own that end: the tests' main thread claims
// Qt first, as the application's does with its QApplication.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace {

class QtMainThread : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[14] = "sources_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtMainThread);

}  // namespace
