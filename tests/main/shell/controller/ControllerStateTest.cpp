/*
 * Checks the controller's state just after it is built and after direct calls to its shelf: stored
 * settings, the private folder of a demonstration run, the settled reveal, and the geometry of
 * panel and stage. make() builds a controller from the fixture's fakes and puts it in app, so a
 * later make() replaces the one before, and references into the old one must not be used again.
 * Settings and the rehearsal flag therefore have to be set before make(). The layout tests call
 * shelf().layout() and then read the frames that the fake panel and stage received.
 */
#include <sys/stat.h>

#include <limits>

#include "platform/files/FileError.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

// The hours are looked up as exact values, not as ranges: 3 and 9 give daily, as do 0 and an unset
// value, while -1 means manual. The two int64 limits show that extreme stored numbers take the
// same default.
TEST(ControllerSettings, RotationHoursReadByTheTableOrDaily) {
    const std::pair<std::optional<std::int64_t>, Frequency> cases[] = {
        {std::nullopt, Frequency::daily},
        {-1, Frequency::manual},
        {0, Frequency::daily},
        {1, Frequency::hourly},
        {2, Frequency::twoHours},
        {3, Frequency::daily},
        {4, Frequency::fourHours},
        {8, Frequency::eightHours},
        {-2, Frequency::daily},
        {9, Frequency::daily},
        {std::numeric_limits<std::int64_t>::max(), Frequency::daily},
        {std::numeric_limits<std::int64_t>::min(), Frequency::daily},
    };
    // The -99 just labels a failure of the unset case; it is not among the tested hours.
    for (const auto& [hours, expected] : cases)
        EXPECT_EQ(RotationSchedule::frequencyForHours(hours), expected) << hours.value_or(-99);
}

TEST_F(ControllerTest, SettingsAreReadOnceAtConstruction) {
    settings->set("includeFrames", true);
    settings->set("rotationHours", std::numeric_limits<std::int64_t>::max());
    // A value of the wrong type counts as unset, so this text gives a zoom of 1.0.
    settings->set("shelfZoom", std::string("large"));
    Quorvel& q = make();
    EXPECT_TRUE(q.loader().includeFrames());
    EXPECT_EQ(q.rotation().frequency(), Frequency::daily);
    EXPECT_EQ(q.shelf().shelfZoom(), 1.0);

    // These values change while the first controller exists, and the checks read them from a newly
    // made one. app then holds that newer controller, so q must not be used from there on.
    settings->set("shelfZoom", 0.5);
    settings->set("rotationHours", std::int64_t(8));
    EXPECT_EQ(make().shelf().shelfZoom(), 0.5);
    EXPECT_EQ(app->rotation().frequency(), Frequency::eightHours);
}

TEST_F(ControllerTest, NoSettingsAtAllGiveTheDefaults) {
    Quorvel& q = make();
    EXPECT_FALSE(q.loader().includeFrames());
    EXPECT_EQ(q.shelf().shelfZoom(), 1.0);
    EXPECT_EQ(q.rotation().frequency(), Frequency::daily);
    EXPECT_EQ(q.loader().activeAlbum().name, "Japan 2023");
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
}

TEST_F(ControllerTest, ADemoRunIgnoresSettingsAndGetsAPrivateFolderOfItsOwn) {
    settings->set("includeFrames", true);
    settings->set("rotationHours", std::int64_t(1));
    settings->set("shelfZoom", 0.5);
    rehearsal = true;
    // The root is copied because the second make() below replaces the controller it comes from.
    const files::FileURL first = make().collection().root;
    EXPECT_FALSE(app->loader().includeFrames());
    EXPECT_EQ(app->rotation().frequency(), Frequency::manual);
    EXPECT_EQ(app->shelf().shelfZoom(), 1.0);
    const files::FileURL second = make().collection().root;
    EXPECT_NE(first, second);
    for (const auto& root : {first, second}) {
        EXPECT_EQ(root.parent(), temp.url());
        EXPECT_TRUE(std::string(root.lastComponent()).starts_with("Quorvel-demo-"));
        struct stat info {};
        ASSERT_EQ(::stat(root.path().c_str(), &info), 0);
        // The mask drops the file type but keeps the set-id and sticky bits, so 0700 means access
        // for the owner and nothing else.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    // The temporary third controller is another demonstration run, and its desktop key differs as
    // well.
    EXPECT_NE(app->shelf().desktop().key(), Quorvel(services()).shelf().desktop().key());
}

// Without a folder of its own a demonstration run has nowhere to keep what it makes: it says
// why, for the launch to show, and never falls back on the ordinary collection.
TEST_F(ControllerTest, ADemoRunWithoutAFolderOfItsOwnSaysWhy) {
    rehearsal = true;
    struct Case {
        const char* name;
        std::filesystem::path temporary;
    };
    // In both cases no folder can be created below the given path: once because the parent is
    // missing, once because it is a regular file.
    for (const Case& c :
         {Case{"no such folder", temp / "missing"}, Case{"a file", temp.write("a file", "")}}) {
        Quorvel::Services made = services();
        made.temporaryFolder = c.temporary;
        app = std::make_unique<Quorvel>(std::move(made));
        ASSERT_TRUE(app->demoFolderError()) << c.name;
        EXPECT_THROW(std::rethrow_exception(app->demoFolderError()), files::FileError) << c.name;
        // The root still names a path inside the given folder, but nothing has been created there.
        const files::FileURL root = app->collection().root;
        EXPECT_EQ(root.parent().path(), c.temporary.string()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(root.path())) << c.name;
    }
    // The rehearsal flag is still set, so this is a demonstration run too, now with a usable
    // temporary folder.
    app = std::make_unique<Quorvel>(services());
    EXPECT_FALSE(app->demoFolderError());
}

TEST_F(ControllerTest, SettledRevealTakesThreeSecondsAPhotoAfterTwoPointFour) {
    Quorvel& q = make();
    // An empty card settles at 2.4; the three photos below settle at 11.7, which is 9.3 later.
    EXPECT_DOUBLE_EQ(q.shelf().settled().time, 2.4);
    EXPECT_EQ(q.shelf().settled().count, 0);
    EXPECT_TRUE(q.shelf().settled().order.empty());
    const files::FileURL folder = photos("P", {"a.png", "b.png", "c.png"});
    std::vector<Photo> card;
    // The size is read before the photo is added, so the indexes run 0, 1, 2.
    for (const char* name : {"a.png", "b.png", "c.png"})
        card.emplace_back(folder.appending(name), std::int64_t(card.size()), 3);
    stage.install(card, "Trip", false, {});
    // The order follows the album's current list and gives the card index of each photo in it: c,
    // a, b becomes 2, 0, 1.
    q.loader().activeAlbum().current = {card[2].url, card[0].url, card[1].url};
    EXPECT_DOUBLE_EQ(q.shelf().settled().time, 11.7);
    EXPECT_EQ(q.shelf().settled().order, (std::vector<std::int64_t>{2, 0, 1}));
}

TEST_F(ControllerTest, LayoutOfTheDesignScreen) {
    Quorvel& q = make();
    // The sizes are design units times a scale of 1.15: 680 by 450 becomes 782 by 517.5. The stage
    // starts 500 units, or 575, left of the panel's edge, so the panel shows just the shelf's part
    // of a wider stage.
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    const geo::Rect shelf = panel.frameValue;
    EXPECT_NEAR(shelf.width(), 782, 1e-9);
    EXPECT_NEAR(shelf.height(), 517.5, 1e-9);
    EXPECT_NEAR(shelf.minX(), 582, 1e-9);
    EXPECT_NEAR(shelf.minY(), 186.5, 1e-9);
    EXPECT_EQ(q.shelf().shelfOrigin(), shelf.origin);
    EXPECT_EQ(panel.level, Quorvel::Mode::desktop);
    EXPECT_EQ(panel.fronts.back(), false);
    EXPECT_NEAR(stage.frameValue.minX(), -575, 1e-9);

    // The ready panel is centred. For a visible frame of 1440 by 875 starting at y 25, x is (1440
    // - 878.6) / 2 = 280.7 and y is 25 + (875 - 469.2) / 2 = 227.9.
    q.shelf().layout(Quorvel::Mode::ready, std::nullopt);
    EXPECT_NEAR(panel.frameValue.width(), 878.6, 1e-9);
    EXPECT_NEAR(panel.frameValue.height(), 469.2, 1e-9);
    EXPECT_NEAR(panel.frameValue.minX(), 280.7, 1e-9);
    EXPECT_NEAR(panel.frameValue.minY(), 227.9, 1e-9);
    EXPECT_NEAR(stage.frameValue.minX(), -59.8, 1e-9);
    EXPECT_NEAR(stage.frameValue.minY(), -116.15, 1e-9);
    EXPECT_NEAR(stage.frameValue.width(), 1426, 1e-9);
    EXPECT_NEAR(stage.frameValue.height(), 736, 1e-9);
    EXPECT_EQ(panel.fronts.back(), true);
}

TEST_F(ControllerTest, ShelfSizeAndOriginAreKeptOnTheScreen) {
    Quorvel& q = make();
    const geo::Rect v{{0, 25}, {1440, 875}};
    // The zoom is held between 0.25 and 1.5: 3.0 gives 782 * 1.5 = 1173 wide, 0.1 gives 782 * 0.25
    // = 195.5, and NaN takes the lower bound. The origin 5000, -400 is pulled back to x 1440 - 782
    // = 658 and y 25. In the last case the height limits the scale to 640 / 450, which makes the
    // width about 967.1.
    struct Case {
        double zoom;
        geo::Rect visible;
        std::optional<geo::Point> origin;
        geo::Rect frame;
    } cases[] = {
        {3.0, v, geo::Point{0, 25}, {{0, 25}, {1173, 776.25}}},
        {0.1, v, geo::Point{0, 25}, {{0, 25}, {195.5, 129.375}}},
        {1.0, v, geo::Point{5000, -400}, {{658, 25}, {782, 517.5}}},
        {std::numeric_limits<double>::quiet_NaN(),
         v,
         geo::Point{0, 25},
         {{0, 25}, {195.5, 129.375}}},
        // Never taller than the visible frame allows.
        {1.5, {{0, 0}, {2000, 640}}, geo::Point{0, 0}, {{0, 0}, {680 * 640 / 450.0, 640}}},
    };
    for (const Case& c : cases) {
        q.shelf().setShelfZoom(c.zoom);
        const auto sizing = q.shelf().shelfLayout(c.visible, c.origin);
        EXPECT_NEAR(sizing.frame.minX(), c.frame.minX(), 1e-9) << c.zoom;
        EXPECT_NEAR(sizing.frame.minY(), c.frame.minY(), 1e-9) << c.zoom;
        EXPECT_NEAR(sizing.frame.width(), c.frame.width(), 1e-9) << c.zoom;
        EXPECT_NEAR(sizing.frame.height(), c.frame.height(), 1e-9) << c.zoom;
    }
    // Playback moves from the whole stage centred at the fit scale to the shelf on its frame.
    q.shelf().setShelfZoom(1);
    // Playback frames count y from the top of the visible frame, hence the 25 taken off the
    // shelf's y. At 1 the stage point 500, 80 lies on the shelf's corner; at 0 the stage is 1240 *
    // 1.15 = 1426 wide.
    const auto sizing = q.shelf().shelfLayout(v, std::nullopt);
    const geo::Rect start = sizing.playbackStage(0), end = sizing.playbackStage(1);
    EXPECT_NEAR(start.midX(), 720, 1e-9);
    EXPECT_NEAR(start.width(), 1426, 1e-9);
    EXPECT_NEAR(end.minX() + 500 * 1.15, sizing.frame.minX(), 1e-9);
    EXPECT_NEAR(end.minY() + 80 * 1.15, sizing.frame.minY() - 25, 1e-9);
}

TEST_F(ControllerTest, NoScreenLeavesTheModeAlone) {
    panel.screenList.clear();
    Quorvel& q = make();
    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::ready);
}

}  // namespace
}  // namespace qv::test
