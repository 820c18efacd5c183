/*
 * Runs the collection book in a real window and checks both its widgets and the pixels on screen.
 * A test brings in photos or a gift through the controller, waits for any loading to settle, opens
 * the book and calls shoot(), which builds the window around the book that is open at that moment.
 * The book therefore has to be open before the first shot, and the window has to be dropped before
 * another book is shown. The stage is shared by the suite, while the controller, its collection
 * and the window are new for each test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <set>

#include "main/pages/BookControls.h"
#include "main/pages/BookPages.h"
#include "main/pages/BookSpread.h"
#include "main/shell/controller/SculptorActor.h"
#include "main/shell/panel/StageHost.h"
#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "testing/shell/HeadlessShell.h"
#include "tests/main/shell/live/LiveApplication.h"
#include "tests/platform/files/TempFolder.h"
#include "tests/platform/desktop/live/NeededPiece.h"

namespace qv {
namespace {

// The initializer registers the environment before main() starts the tests. GoogleTest owns and
// deletes the object; the static instance pointer only gives the tests access to it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    test::LiveApplication::instance = new test::LiveApplication);

// Polls `done` on the calling thread and returns false on a timeout. The condition is tested
// before the clock, so one that already holds passes without any events being handled.
template <class F>
bool waitFor(F done, int seconds = 2) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        // The workers get up to 10 ms to finish before the events are handled, so results they
        // post to this thread can be delivered in the same round.
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The controller on the headless services but the real stage (its keepsake templates and
// lights) and the analysis on the vision models, with a collection of its own.
class BookWindow : public ::testing::Test {
protected:
    // One prepared stage for the suite: preparing it is most of a test's time.
    static void SetUpTestSuite() {
        // Without a display the stage stays null, which is why SetUp() makes the same check ahead
        // of its use of *stage.
        if (!test::LiveApplication::ready()) return;
        stage = new Stage;
        stage->prepare(resources(), recipeTemplates(resources()));
    }
    static void TearDownTestSuite() {
        delete stage;
        stage = nullptr;
    }
    // Finds the folder through one resource known to be in it and takes that file's parent.
    static std::filesystem::path resources() {
        return files::resourcePath("Vaveduze.glb").parent_path();
    }

    void SetUp() override {
        QV_NEEDS_PIECE(test::LiveApplication::ready(), "an X server and window manager");
        host = std::make_unique<StageHost>(*stage);
        Quorvel::Services services =
            shell.services(CollectionStore{temp.url("Collection")},
                           files::FileURL::fromPath(resources().string()), *host);
        // Replaces the sculptors of the headless services with the ones on the vision models. It
        // has to happen here, because the services are moved into the controller on the next line.
        services.sculptors = sculptorActors();
        app = std::make_unique<Quorvel>(std::move(services));
    }
    // Takes things down from the outside in: the window built on the book, then the pages, then
    // the controller. Deferred deletions are sent explicitly because processEvents() doesn't
    // perform them, and widgets would otherwise linger into the next test.
    void TearDown() override {
        shown.reset();
        shell.pages.closeAll();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Two minutes leave room for the photo analysis. The result is dropped, so a timeout shows up
    // in the test's later expectations.
    void settle() {
        waitFor([&] { return !app->loader().preparation().isRunning(); }, 120);
    }

    // The open book in a window of its own, grabbed from the screen once drawn.
    QImage shoot(const char* name) {
        // The first shot creates the window and later ones reuse it, even if shell.pages.book has
        // been replaced since; a test that changes books resets `shown` first.
        if (!shown) {
            shown = std::make_unique<BookSpread>(shell.pages.book);
            shown->setWindowTitle("Collection book");
            shown->show();
            EXPECT_TRUE(waitFor(
                [&] { return shown->windowHandle() && shown->windowHandle()->isExposed(); }));
        }
        // With zero seconds the wait fails by design: it handles events for about one round and
        // then returns.
        waitFor([] { return false; }, 0);  // deferred rebuilds and thumbnails
        QThreadPool::globalInstance()->waitForDone(2000);
        QCoreApplication::processEvents();
        // Painting at once and then handling events gets the latest content to the screen before
        // the grab, which reads what is displayed there and not the widget itself.
        shown->repaint();
        QCoreApplication::processEvents();
        QDir().mkpath(QUORVEL_SCREENSHOTS_DIR);
        const QImage picture = shown->screen()
                                   ->grabWindow(shown->winId())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        picture.save(QString(QUORVEL_SCREENSHOTS_DIR) + "/book-" + name + ".png");
        return picture;
    }

    static inline Stage* stage = nullptr;
    std::unique_ptr<StageHost> host;
    test::TempFolder temp;
    HeadlessShell shell;
    std::unique_ptr<Quorvel> app;
    std::unique_ptr<BookSpread> shown;
};

TEST_F(BookWindow, TheDemoBookComposesThePagodasPostcard) {
    app->commands().loadDemo();
    settle();
    app->showBook();
    ASSERT_TRUE(shell.pages.book);
    const QImage picture = shoot("demo");
    // The exact size comes first, since the pixel sampled at (14, 250) below means the cover only
    // in a window of this size.
    ASSERT_EQ(picture.size(), QSize(820, 508));
    ComposePage* compose = shown->composePage();
    ASSERT_TRUE(compose);
    EXPECT_EQ(shell.pages.book->picked()->title, "Kyoto pagoda");
    EXPECT_EQ(compose->recipient()->text(), QStringLiteral("Elsin"));
    EXPECT_EQ(compose->sender()->text(), QStringLiteral("Tavin"));
    EXPECT_EQ(compose->note()->toPlainText(),
              QStringLiteral("Remember walking under all those cherry blossoms?"));
    EXPECT_TRUE(compose->previewButton()->isEnabled());
    // The green cover's face shows beside the pages.
    EXPECT_EQ(picture.pixelColor(14, 250), QColor(50, 92, 89));
}

TEST_F(BookWindow, AFolderOfTestPhotosShowsTheCupAndTheSkippedPhotos) {
    std::filesystem::create_directories(temp / "Photos");
    for (const char* name : {"coffee.png", "astronaut.png", "chelsea.png"})
        std::filesystem::copy_file(
            std::filesystem::path(QUORVEL_TEST_PHOTOS_DIR) / "python3-skimage" / name,
            temp / "Photos" / name);
    app->loader().useFolder(temp.url("Photos"), std::nullopt);
    settle();
    app->showBook();
    ASSERT_TRUE(shell.pages.book);
    // The cup is collected; the person and the cat stay photos.
    const BookView& book = *shell.pages.book;
    std::set<std::string> skippedNames;
    // Collected into a set, so the check doesn't depend on the order in which the photos were
    // skipped.
    for (const auto& photo : book.inputs().skipped)
        skippedNames.insert(std::string(photo.url.lastComponent()));
    EXPECT_EQ(skippedNames, (std::set<std::string>{"astronaut.png", "chelsea.png"}));
    ASSERT_EQ(book.inputs().entries.size(), 1u);
    EXPECT_EQ(book.inputs().entries[0]->title, "coffee");
    shoot("folder");
    auto* skipped = shown->findChild<QAbstractButton*>(QStringLiteral("skipped"));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->text(), QStringLiteral("Skipped (%1)").arg(skippedNames.size()));
    // Something collected: the book opens on it, the skipped photos a click away.
    EXPECT_FALSE(book.state().reviewingSkipped);
    skipped->click();
    waitFor([&] { return shell.pages.book->detail() == BookView::Detail::skipped; });
    // The thumbnails come from other threads: the page once they are in.
    const auto squares = [&] {
        // Searched anew at each call, so thumbnails created after the click are found by a later
        // poll.
        std::vector<SkippedThumbnail*> found;
        for (QWidget* child : shown->findChildren<QWidget*>())
            if (auto* square = dynamic_cast<SkippedThumbnail*>(child)) found.push_back(square);
        return found;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const auto all = squares();
            // The count is compared first because all_of() is true for an empty list: before the
            // two thumbnails exist, the wait would otherwise end at once.
            return all.size() == skippedNames.size() &&
                   std::all_of(all.begin(), all.end(), [](auto* a) { return a->image(); });
        },
        5));
    const QImage page = shoot("skipped");
    EXPECT_FALSE(page.isNull());
}

TEST_F(BookWindow, AReceivedGiftAndTheEmptyPage) {
    const Postcard card{.item = GiftItem(Keepsake::lantern),
                        .to = "Elsin",
                        .from = "Ana",
                        .note = "For your shelf, from the garden by the pond.",
                        .title = std::nullopt,
                        .signOff = std::string("Warmly"),
                        .theme = CardTheme::linen};
    app->collection().keep(card);
    // The gift is found by an id computed from the encoded card, so the same card has to be kept
    // before the book is opened on it.
    app->openBook(CollectionStore::giftID(card.encoded()));
    ASSERT_TRUE(shell.pages.book);
    EXPECT_EQ(shell.pages.book->detail(), BookView::Detail::received);
    shoot("received");
    EXPECT_EQ(shown->countText(), QStringLiteral("1 received"));

    // Drops the window on the received gift, so that the next shot builds one around the empty
    // book pushed below.
    shown.reset();
    shell.pages.closeAll();
    shell.pages.pushBook(std::make_shared<BookView>(BookView::Inputs{}, BookView::State{}));
    EXPECT_EQ(shell.pages.book->detail(), BookView::Detail::empty);
    shoot("empty");
}

}  // namespace
}  // namespace qv
