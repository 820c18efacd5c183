// The whole application on the tests' own X server: its launch, reopen, resign-active and quit
// events and drags over its surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "main/app/Application.h"
#include "main/shell/controller/Quorvel.h"
#include "main/shell/stage/StageCompositor.h"
#include "main/shell/panel/Surface.h"
#include "platform/scene/Geometry.h"
#include "testing/platform/FakeDesktop.h"
#include "tests/main/shell/live/LiveApplication.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

// Both parts are string literals, joined by the compiler before the path is made.
const std::filesystem::path kResources = QUORVEL_SOURCE_DIR "/resources";

// An environment variable set for one test.
class ScopedVariable {
public:
    // The old value is copied, because the pointer from getenv may not survive the setenv that
    // follows. The name is kept as a pointer and has to outlive this object, as a literal does.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was set to an empty text gets the empty text back, while one that didn't
    // exist is removed again.
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Builds an Application over a fake desktop and a temporary folder for one test. make() constructs
// it without launching, for tests that look at the moments around the launch; launched() also
// finishes the launch and handles the waiting events. Quitting is merely counted, so a test that
// needs the shutdown calls terminate() itself.
class ApplicationLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so nothing below
        // touches a missing display.
        ASSERT_TRUE(test::LiveApplication::ready())
            << "Xvfb and openbox are needed (scripts/setup installs them)";
        // XDG_RUNTIME_DIR already names this folder, as the members are initialised before SetUp
        // runs. A runtime folder is expected to be open to its owner alone, hence mode 0700.
        std::filesystem::create_directories(temp / "runtime");
        std::filesystem::permissions(temp / "runtime", std::filesystem::perms::owner_all);
    }

    // The resources without the files whose names end in one of `left out`. Without the recipes
    // the lantern and the pagoda are the built-in models, which is quicker to prepare.
    std::filesystem::path resourcesWithout(std::initializer_list<std::string_view> leftOut) {
        // Fills a folder with links to the real resources, so nothing is copied. Use it once in a
        // test: create_symlink throws when a link of that name is already there.
        const std::filesystem::path folder = temp / "Resources";
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(kResources)) {
            const std::string name = entry.path().filename().string();
            if (std::none_of(leftOut.begin(), leftOut.end(),
                             [&](std::string_view end) { return name.ends_with(end); }))
                std::filesystem::create_symlink(entry.path(), folder / name);
        }
        return folder;
    }

    // The application on the fake desktop, a collection, settings and temporary folder of the
    // test's own; `demo` makes it a demonstration run.
    Application& make(bool demo, std::optional<std::filesystem::path> resources = std::nullopt,
                      TemplateBuilder architecture = {}) {
        // A test that passes its own folder gets it as it is, so it has to leave out the recipes
        // itself if it wants the quicker models.
        if (!resources) resources = resourcesWithout({".qvl"});
        // The settings store is shared with the fixture, so a test sees what the application
        // changes. The quit callback holds the fixture's pointer and leaves the application
        // standing, ready to be inspected after it has asked to quit.
        Application::Options options{
            .launch = {.demo = demo, .gifts = {}, .remaining = {"quorvel"}, .answer = {}},
            .resources = *resources,
            .collection = temp / "Collection",
            .settings = settings,
            .system = desktop.system(),
            .quit = [this] { ++quits; },
            .architecture = std::move(architecture),
        };
        app = std::make_unique<Application>(std::move(options));
        return *app;
    }

    Application& launched(bool demo) {
        Application& a = make(demo);
        a.finishLaunching();
        // One pass handles the events the launch has left waiting, so tests that need the state
        // before the first paint can't start from here.
        QCoreApplication::processEvents();
        return a;
    }

    // Searches the whole temporary folder and not just the collection, so a shelf saved in a
    // demonstration run's folder is found as well.
    std::vector<std::filesystem::path> shelfFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            if (entry.path().filename() == "Shelf.json") found.push_back(entry.path());
        return found;
    }

    // The order of the members matters. The folder comes first because the variables and the
    // settings take their paths from it. Destruction runs backwards: the application goes first,
    // while its desktop and settings still exist, then the environment is restored, and the folder
    // goes last.
    test::TempFolder temp;
    // The demo folder, the share root and the settings stay inside the test's folder.
    ScopedVariable tmp{"TMPDIR", temp.path().string()};
    ScopedVariable runtime{"XDG_RUNTIME_DIR", (temp / "runtime").string()};
    // The store is made before the test body runs, so a settings file written by a test appears
    // after its construction and before the launch.
    std::shared_ptr<settings::SettingsStore> settings =
        std::make_shared<settings::SettingsStore>(temp / "settings.json");
    desktop::FakeDesktop desktop;
    int quits = 0;
    std::unique_ptr<Application> app;
};

TEST_F(ApplicationLiveTest, AStageThatCannotBePreparedAlertsAndQuitsBeforeAnythingElseRuns) {
    // Without the third keepsake's model.
    Application& a = make(false, resourcesWithout({".qvl", ".glb"}));

    // The alert is application-modal: answered from inside its own event loop.
    QString alert;
    // finishLaunching() doesn't return while the alert is open, so a timer that fires in the
    // alert's own event loop has to answer it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The cast gives null when no modal widget is up or it isn't a dialog; the next tick, 10
        // ms later, looks again.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) alert += label->text() + "\n";
        // Stopped before the dialog is closed, so the text is gathered from one alert and no later
        // tick adds to it.
        answer.stop();
        dialog->done(0);
    });
    answer.start(10);
    a.finishLaunching();
    // Covers a launch that shows no alert. The timer would otherwise run on, and the empty text
    // then fails the expectation below.
    answer.stop();
    EXPECT_FALSE(alert.isEmpty());
    EXPECT_EQ(quits, 1);
    // No session restored (the card never showed), no rotation scheduled, nothing saved.
    EXPECT_FALSE(a.panel().isVisible());
    EXPECT_EQ(a.controller().rotation().timer(), nullptr);
    EXPECT_TRUE(a.controller().loader().candidates().empty());
    // The application is terminated and destroyed before the search, so a shelf written during
    // shutdown would be found too.
    a.terminate();
    app.reset();
    EXPECT_TRUE(shelfFiles().empty());
}

// A settings file that doesn't read is kept beside at launch and said once a run, however often
// it is found damaged again; the run goes on.
TEST_F(ApplicationLiveTest, ADamagedSettingsFileIsSetAsideAndSaidOnce) {
    // The text breaks off after a key, so it isn't valid JSON. It is written before the launch,
    // which is when it has to be noticed.
    temp.write("settings.json", "{\"shelfZoom\": 0.5, \"rotationHours\":");
    QStringList alerts;
    QTimer answer;
    // Unlike a timer that stops at its first dialog, this one goes on answering, so a second alert
    // would add a second entry to the list.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        QString text;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) text += label->text() + "\n";
        alerts.push_back(text);
        dialog->done(0);
    });
    answer.start(10);
    Application& a = launched(false);
    EXPECT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return !alerts.empty();
    }));
    EXPECT_EQ(test::contentsOf(temp / "settings.json.unreadable"),
              "{\"shelfZoom\": 0.5, \"rotationHours\":");
    // This is valid JSON but an array, not an object with settings. Storing a value meets the
    // damaged file again, and the copy kept beside it now holds this text instead of the first.
    temp.write("settings.json", "[]");
    settings->set("includeFrames", true);
    EXPECT_EQ(test::contentsOf(temp / "settings.json.unreadable"), "[]");
    // These passes give a second alert the chance to open and be recorded before the entries are
    // counted.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    answer.stop();
    ASSERT_EQ(alerts.size(), 1) << alerts.join("---").toStdString();
    EXPECT_TRUE(alerts[0].contains("settings.json.unreadable")) << alerts[0].toStdString();
    EXPECT_EQ(quits, 0);
    // The stored value still reads back, although the file had to be set aside on the way.
    EXPECT_EQ(settings->boolValue("includeFrames"), true);
    a.terminate();
}

// Nothing heavy before the card's first frame: the launch stands the built-in lantern and pagoda
// on the stage, and their recipes are built on a thread of their own once the view has painted;
// the lantern's figure then takes its model.
TEST_F(ApplicationLiveTest, TheRecipesAreBuiltOffTheMainThreadAfterTheFirstFrame) {
    // A plain box serves as the recipe's result. The test can recognise it by its pointer in the
    // templates and by its bounds in the figure.
    const auto lantern = scene::Node::make(scene::Geometry::box(3, 1, 2));
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because the builder raises them on its own thread while this one reads them.
    std::atomic<int> asked = 0, onMainThread = 0;
    Application& a = make(false, std::nullopt, [&](Keepsake kind) -> std::shared_ptr<scene::Node> {
        if (std::this_thread::get_id() == mainThread) ++onMainThread;
        ++asked;
        // Null for the pagoda stands for a recipe that gives no model; the call is counted all the
        // same.
        return kind == Keepsake::lantern ? lantern : nullptr;
    });
    // launched() isn't used here: it handles events, which could let the first paint happen and
    // start the building before the next check.
    a.finishLaunching();
    EXPECT_EQ(asked, 0);
    EXPECT_NE(a.stage().templates.at(Keepsake::lantern), lantern);
    ASSERT_EQ(a.stage().album.photos.size(), 3u);  // the demo album, the lantern first

    // The wait keeps the event loop running, so the view can paint and the result can come back to
    // this thread. Two calls are expected, for the lantern and the pagoda, and the lantern's
    // template has to be the very node returned above.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return asked == 2 && a.stage().templates.at(Keepsake::lantern) == lantern; }, 10000));
    EXPECT_EQ(onMainThread, 0);
    // The expected bounds come from the same Stage::figure step, run on a clone so that the node
    // in use on the stage isn't touched. The same steps on the same box allow an exact comparison.
    const scene::Bounds shown = a.stage().figures[0]->boundingBox(),
                        made = Stage::figure(lantern->clone())->boundingBox();
    EXPECT_EQ(shown.min, made.min);
    EXPECT_EQ(shown.max, made.max);
}

// Making the figures' renderer (its contexts and shaders) is not on the way to the card: the card
// shows without it, and the compositor gets it once the view has painted.
TEST_F(ApplicationLiveTest, TheRendererIsMadeAfterTheFirstFrame) {
    Application& a = make(false);
    // Called directly, with no events handled afterwards, so the card's visibility and the missing
    // renderer are both seen before the first paint.
    a.finishLaunching();
    ASSERT_TRUE(a.panel().isVisible());
    EXPECT_FALSE(a.compositor().hasRenderer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.compositor().hasRenderer(); }, 10000));
    EXPECT_EQ(quits, 0);
    a.terminate();
}

// Runs reopen() from three states. Under a sheet the desktop shelf stays as it is, a playing album
// goes on playing, and a free desktop shelf goes back to the ready card.
TEST_F(ApplicationLiveTest, ReopenByState) {
    Application& a = launched(false);
    Quorvel& q = a.controller();
    ASSERT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
    struct Case {
        const char* name;
        std::function<void()> into;
        bool sheet;
        Quorvel::Mode after;
    };
    const std::vector<Case> cases = {
        {"desktop under a sheet", [&] { q.shelf().layout(Quorvel::Mode::desktop, std::nullopt); },
         true, Quorvel::Mode::desktop},
        {"playing", [&] { q.shelf().play(); }, false, Quorvel::Mode::playing},
        {"desktop", [&] { q.shelf().layout(Quorvel::Mode::desktop, std::nullopt); }, false,
         Quorvel::Mode::ready},
    };
    for (const Case& c : cases) {
        // Brings the album back first, so that a case doesn't start from the mode the one before
        // it ended in, such as the desktop left by the first.
        q.commands().showAlbum();
        c.into();
        // A dialog is made in all three cases but opened in the first alone. The clean-up below
        // can then be the same for all of them.
        auto* sheet = new QDialog;
        if (c.sheet) a.panel().openSheet(sheet);
        a.reopen();
        EXPECT_EQ(q.shelf().mode(), c.after) << c.name;
        sheet->done(QDialog::Rejected);
        delete sheet;
    }
}

TEST_F(ApplicationLiveTest, ResigningActiveDropsAWaitingPlayButLeavesAReadyCard) {
    Application& a = launched(false);
    AlbumCard& card = a.stage().album;
    ASSERT_EQ(card.preparation.kind(), AlbumCard::Preparation::Case::ready);
    // No such file is written. The test needs a gift that is waiting, not one that can be opened.
    a.controller().setPendingGift(files::FileURL::fromPath((temp / "gift.quorvel").string()));
    a.resignActive();
    EXPECT_EQ(card.preparation.kind(), AlbumCard::Preparation::Case::ready);
    EXPECT_FALSE(a.controller().pendingGift());

    // The waiting state is set by hand, which spares the test a slow photo. Resigning turns it
    // into plain shaping, so the preparation goes on but no longer ends in playing.
    card.preparation = AlbumCard::Preparation::playWhenReady();
    a.resignActive();
    EXPECT_EQ(card.preparation.kind(), AlbumCard::Preparation::Case::shaping);
    EXPECT_EQ(a.controller().shelf().mode(), Quorvel::Mode::ready);
}

TEST_F(ApplicationLiveTest, ResigningActiveCancelsAPinch) {
    Application& a = launched(false);
    Quorvel& q = a.controller();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    const geo::Rect before = a.panel().frame();
    // The gesture begins at 0 and grows by 0.3 around one point. It is left without an end, which
    // is the state resignActive() has to clear up.
    q.shelf().resizeShelf(0, GesturePhase::began, {100, 100});
    q.shelf().resizeShelf(0.3, GesturePhase::changed, {100, 100});
    // Checked first, because a frame that hadn't grown would make the comparison with the old
    // frame below pass for nothing.
    ASSERT_GT(a.panel().frame().width(), before.width());
    a.resignActive();
    EXPECT_FALSE(q.shelf().pinch());
    EXPECT_EQ(a.panel().frame(), before);
    EXPECT_EQ(q.shelf().shelfZoom(), 1);
    // No value at all is expected in the settings: a cancelled pinch must not leave even the
    // unchanged zoom behind.
    EXPECT_FALSE(settings->doubleValue("shelfZoom"));
}

// The progress line reads white on dark brown over the translucent shelf; the shelf's menu offers
// the application's commands, and its "Quit Quorvel" quits, which shows hidden windows again.
TEST_F(ApplicationLiveTest, TheShelfShowsItsProgressAndItsMenuQuits) {
    // Another application with a window on the fake desktop, tied together by the process number
    // 4242. Revealing the desktop has something to hide, and quitting something to bring back.
    std::shared_ptr<desktop::FakeApp> other = desktop.add(4242);
    other->windows = {7};
    desktop.windows.push_back(desktop::makeWindow(4242, 0, {{0, 0}, {1440, 900}}, 1, true));
    Application& a = launched(false);
    Quorvel& q = a.controller();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.shelf().desktop().reveal(desktop.screens.front());
    ASSERT_TRUE(other->hidden);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a.panel()));
    std::filesystem::create_directories(QUORVEL_SCREENSHOTS_DIR);
    const auto save = [](const QImage& picture, const char* name) {
        picture.save(QStringLiteral(QUORVEL_SCREENSHOTS_DIR "/") + name + ".png");
    };

    // An album of three photos prepares on the desktop: the progress line tells which.
    std::filesystem::create_directories(temp / "Photos");
    for (const char* name : {"coffee.png", "rocket.jpg", "chelsea.png"})
        std::filesystem::copy_file(
            std::filesystem::path(QUORVEL_TEST_PHOTOS_DIR) / "python3-skimage" / name,
            temp / "Photos" / name);
    // Starts the preparation and returns; the progress line is then awaited through the event
    // loop.
    q.loader().useFolder(files::FileURL::fromPath((temp / "Photos").string()), std::nullopt);
    Surface& surface = *a.panel().surface();
    QLabel& progress = *surface.progress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isVisible(); }, 5000));
    EXPECT_TRUE(progress.text().contains("Checking 1 of 3")) << progress.text().toStdString();
    save(a.panel().QWidget::screen()->grabWindow(a.panel().winId()).toImage(), "shelf-progress");
    // Painted into a transparent picture instead of read from the screen, where the shelf behind
    // would already be mixed in and the label's own opacity couldn't be measured.
    QImage line(progress.size(), QImage::Format_ARGB32);
    line.fill(Qt::transparent);
    // The label's own painting only: its filled background once, then its text.
    progress.render(&line, QPoint(), QRegion(), QWidget::RenderFlags());
    const QColor corner = line.pixelColor(1, 1);
    // rgb() reports the colour as opaque whatever its alpha, so the opacity needs the check below.
    // Stored in 8 bits, 0.93 becomes 237 of 255, about 0.929, which the tolerance allows for.
    EXPECT_EQ(corner.rgb(), qRgb(56, 36, 28));
    EXPECT_NEAR(corner.alphaF(), 0.93, 0.01);
    int white = 0;
    // The background has a lightness of (56 + 28) / 2 = 42, far below 230, so it can't be counted
    // as text.
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x)
            if (line.pixelColor(x, y).lightness() > 230) ++white;
    EXPECT_GT(white, 10) << "the text is white";

    QMenu* menu = a.panel().buildMenu(&a.panel());
    // popup() returns at once, where exec() would hold the test until the menu closes.
    menu->popup(surface.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Window 0 means the whole screen, so the picture shows the menu together with the shelf under
    // it.
    save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "shelf-menu");
    // A menu text holds its title and key parted by a tab. For "Play Album", a tab and "Ctrl+R",
    // section 0 is the title compared here and section 1 the key checked below.
    const auto action = [&](const QString& title) -> QAction* {
        for (QAction* candidate : menu->actions())
            if (candidate->text().section(u'\t', 0, 0) == title) return candidate;
        return nullptr;
    };
    for (const auto& [title, key] : {std::pair{"Play Album", "Ctrl+R"},
                                     std::pair{"Show Album", "Ctrl+1"},
                                     std::pair{"Quit Quorvel", "Ctrl+Q"}}) {
        QAction* item = action(QString::fromUtf8(title));
        ASSERT_TRUE(item) << title;
        EXPECT_EQ(item->text().section(u'\t', 1), QString::fromUtf8(key)) << title;
        EXPECT_TRUE(item->shortcut().isEmpty()) << title << ": the application binds the key";
        EXPECT_TRUE(item->isEnabled()) << title;
    }
    // The action is triggered directly, so the test doesn't depend on where the menu places its
    // items.
    action(QStringLiteral("Quit Quorvel"))->trigger();
    menu->close();
    delete menu;
    EXPECT_EQ(quits, 1);
    // The toolkit's quit ends in terminate.
    a.terminate();
    EXPECT_FALSE(other->hidden);
}

TEST_F(ApplicationLiveTest, ADemoQuitLeavesNoFolderShelvesOrSize) {
    Application& a = launched(true);
    Quorvel& q = a.controller();
    const std::filesystem::path folder = q.collection().root.filesystemPath();
    // The demonstration's folder lies straight in the test's folder, because TMPDIR points there
    // while the fixture lives.
    EXPECT_EQ(folder.parent_path(), temp.path());
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    // The size is given in percent, so 50 becomes a zoom of 0.5. The change has to take effect in
    // this run and still be missing from the settings after terminate().
    q.shelf().chooseSize(50);
    EXPECT_EQ(q.shelf().shelfZoom(), 0.5);
    a.terminate();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(shelfFiles().empty());
    EXPECT_FALSE(settings->doubleValue("shelfZoom"));
}

TEST_F(ApplicationLiveTest, DragsAreRefusedWhilePlayingOrUnderASheet) {
    Application& a = launched(false);
    Quorvel& q = a.controller();
    Surface& surface = *a.panel().surface();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile((kResources / "20230330_090428.jpg").c_str())});
    // Makes a new event for each call, since the answer is stored in the event itself. The drag
    // offers both copy and move, and counts as accepted only when the surface settles on copy,
    // which leaves the dragged file where it was.
    const auto accepted = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&surface, &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    };
    EXPECT_TRUE(accepted());
    q.shelf().play();
    ASSERT_EQ(q.shelf().mode(), Quorvel::Mode::playing);
    EXPECT_FALSE(accepted());
    // Leaving the playing mode has to be enough to take drags again; nothing else is reset in
    // between.
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    EXPECT_TRUE(accepted());
    auto* sheet = new QDialog;
    a.panel().openSheet(sheet);
    EXPECT_FALSE(accepted());
    // The sheet is ended before it is deleted, and the last check shows that the surface accepts
    // drags once it is gone.
    sheet->done(QDialog::Rejected);
    delete sheet;
    EXPECT_TRUE(accepted());
}

}  // namespace
}  // namespace qv
