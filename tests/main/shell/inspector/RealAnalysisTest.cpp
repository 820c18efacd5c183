/*
 * Runs the photo inspector with the real analysis on sample photos and checks its status text,
 * figure and buttons. The fixture's open() replaces the page and waits for its analysis, so
 * results can be read straight away; after a further select() a test has to call settle() itself.
 * A view returned by open() is valid only until the next open(), which destroys the page it
 * belongs to. Tests that read dates fix the default locale first.
 */
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "main/collection/MemoryNote.h"
#include "main/pages/MiniatureView.h"
#include "tests/main/shell/inspector/RealInspector.h"

namespace qv::test {
namespace {

// Widgets on the offscreen platform, unless the run chose one.
class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    // Ends the application while the argument members it refers to still exist.
    void TearDown() override { application_.reset(); }

private:
    // QApplication keeps references to these, so they are members declared before application_ and
    // outlive it.
    int argc_ = 1;
    // 22 characters and the closing zero.
    char name_[23] = "inspector_models_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The pointer is not needed again; its initialisation registers the environment, which GoogleTest
// owns.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

using RealAnalysis = RealInspector;

// The default locale for one scope, as if the user had chosen it; the earlier one comes back.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(before_); }
    // A copy would restore the earlier locale a second time, at the end of its own scope.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    // Default-constructed before the constructor's body runs, so it still picks up the earlier
    // default locale.
    QLocale before_;
};

// The cup on its saucer is shaped at once when the photo opens.
TEST_F(RealAnalysis, ACupIsShapedAtOnce) {
    PhotoInspector& view = open(kPhotos + "coffee.png", "coffee");
    EXPECT_EQ(status(), "Click or drag around an inanimate object.");
    EXPECT_TRUE(view.appliedSculpture());
    // The figure is there without a select() or applyChoice().
    EXPECT_EQ(view.miniature()->figureHolder()->childNodes().size(), 1u);
}

TEST_F(RealAnalysis, ACropAroundTheCupIsPreviewedAndApplied) {
    PhotoInspector& view = open(kPhotos + "coffee.png", "coffee");
    const SubjectChoice crop = SubjectChoice::crop({{0.26, 0.02}, {0.46, 0.78}});
    view.select(crop, false);
    // The preview is finished by events that settle() processes, for up to two minutes; before
    // that, the status and the Apply button do not yet show its result.
    settle();
    EXPECT_EQ(status(), "Choose Apply to keep this miniature.");
    EXPECT_EQ(view.miniature()->figureHolder()->childNodes().size(), 1u);
    // Stops here if the crop gave nothing to apply, as the steps below depend on it.
    ASSERT_TRUE(view.applyButton()->isEnabled());
    view.applyChoice();
    EXPECT_EQ(status(), "Saved to the collection book.");
    const auto url = files::FileURL::fromPath(kPhotos + "coffee.png");
    // Reads the note back from the collection instead of asking the page, so this shows that the
    // exact crop was stored.
    EXPECT_EQ(MemoryNote::read(url, app->collection().root).choice, crop);
}

TEST_F(RealAnalysis, PhotosThatStayFramedSayWhy) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"chelsea.png", "Pets, animals, and plants stay as photos"},
        {"hubble_deep_field.jpg", "No single subject stands apart from the background"},
    };
    for (const Case& c : cases) {
        PhotoInspector& view = open(kPhotos + c.file, c.file);
        EXPECT_EQ(status(), c.message) << c.file;
        EXPECT_FALSE(view.appliedSculpture()) << c.file;
        // isHidden() tells that the miniature itself was hidden; isVisible() would also be false
        // just because a parent is not shown.
        EXPECT_TRUE(view.miniature()->isHidden()) << c.file;
    }
}

TEST_F(RealAnalysis, AClickOnAFaceIsRefused) {
    PhotoInspector& view = open(kPhotos + "astronaut.png", "astronaut");
    view.select(SubjectChoice::subject({0.44, 0.23}), false);
    settle();
    // Either reason counts as a refusal; what matters is that the choice cannot be applied.
    EXPECT_TRUE(status() == "Possible person or hand in the selection" ||
                status() == "The subject runs off the edge of the photo")
        << status();
    EXPECT_FALSE(view.applyButton()->isEnabled());
}

TEST_F(RealAnalysis, TheDemoLanternKeepsItsOwnModel) {
    // Set before the page is opened, because the date label checked below is worded in the default
    // locale.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    shell.stage.cardState.photos = Stage::demoPhotos(resources().filesystemPath());
    // The page's title joins the photo's title and this album name, so it is set before open().
    shell.stage.cardState.albumName = "Japan 2023";
    PhotoInspector& view = open(resources().appending("20230330_090428.jpg").path(), "Garden");
    EXPECT_EQ(page->title(), "Garden \u00B7 Japan 2023");
    EXPECT_EQ(status(), "Prepared demo keepsakes keep their own models.");
    EXPECT_EQ(view.dateLabel()->text().toStdString(), "Taken Mar 30, 2023");
    EXPECT_FALSE(view.isPreviewing());
    EXPECT_EQ(view.miniature()->figureHolder()->childNodes().size(), 1u);
    EXPECT_TRUE(view.choices()->isHidden());
}

TEST_F(RealAnalysis, TheTakenLabelReadsInTheUsersLocale) {
    struct Case {
        QLocale locale;
        const char* label;
    };
    // The same photo and day in both cases, so the labels differ by locale alone: in the order of
    // day and month and in the month's name.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Taken Mar 30, 2023"},
        {QLocale(QLocale::German, QLocale::Germany), "Taken 30. M\u00E4rz 2023"},
    };
    shell.stage.cardState.photos = Stage::demoPhotos(resources().filesystemPath());
    for (const Case& c : cases) {
        // Lives for one pass, so each page is opened under its own locale and the earlier default
        // is back before the next case.
        const DefaultLocale user(c.locale);
        PhotoInspector& view = open(resources().appending("20230330_090428.jpg").path(), "Garden");
        EXPECT_EQ(view.dateLabel()->text().toStdString(), c.label)
            << c.locale.name().toStdString();
    }
}

}  // namespace
}  // namespace qv::test
