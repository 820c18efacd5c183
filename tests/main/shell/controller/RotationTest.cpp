#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class Rotation : public ControllerTest {};

TEST_F(Rotation, HourlyRetriesEveryFifteenSecondsWhileAPageIsOpen) {
    settings->set("rotationHours", std::int64_t(1));
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
    q.schedule(false);
    ASSERT_TRUE(q.library.due);
    EXPECT_EQ(*q.library.due, utc(2026, 3, 10, 11, 20));
    pages.open = 1;
    timers.advanceTo(utc(2026, 3, 10, 11, 20));
    EXPECT_EQ(timers.nextDue(), json::Date{utc(2026, 3, 10, 11, 20).sinceReferenceDate + 15});
    timers.advance(30);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    pages.open = 0;
    timers.advance(15);
    settle();
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"d.png", "e.png", "f.png"}));
    const double moved = utc(2026, 3, 10, 11, 20).sinceReferenceDate + 45;
    EXPECT_EQ(q.library.due, json::Date{moved + 3600});
}

TEST_F(Rotation, DailyIsDueAtTheNextMidnight) {
    for (const auto& [now, due] : {std::pair{utc(2026, 3, 10, 23, 59), utc(2026, 3, 11, 0, 0)},
                                   std::pair{utc(2026, 3, 11, 0, 1), utc(2026, 3, 12, 0, 0)}}) {
        timers.advanceTo(now);
        Quorvel& q = make();
        q.schedule(false);
        EXPECT_EQ(q.library.due, due);
    }
}

TEST_F(Rotation, ASavedDueTimeInThePastMovesTheAlbumAtTheNextTurn) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.frequency = Frequency::manual;
    q.library.due = utc(2026, 3, 1);
    q.schedule(true);
    timers.advance(0);
    settle();
    EXPECT_EQ(cardNames().front(), "d.png");
    EXPECT_FALSE(q.library.due);  // manual: no further timer
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(Rotation, ATimedMoveOfAnEmptiedFolderStaysSilent) {
    Quorvel& q = loaded({"a.png", "b.png"});
    std::filesystem::remove(temp / "Trip" / "a.png");
    std::filesystem::remove(temp / "Trip" / "b.png");
    q.advance(true);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png"}));
    q.advance(false);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].alert.message, "No readable local photos");
}

TEST_F(Rotation, TheDemoTurnsItsUnpinnedPlacesOnTheDesktopAndPlaysOnTheCard) {
    Quorvel& q = make();
    q.loadDemo();
    const auto demo = q.activeAlbum.current;
    q.nextMemories();
    EXPECT_EQ(q.mode, Quorvel::Mode::playing);

    q.layout(Quorvel::Mode::desktop, std::nullopt);
    q.activeAlbum.pins.insert_or_assign(1, demo[1]);
    q.nextMemories();
    EXPECT_EQ(q.activeAlbum.current, (std::vector<files::FileURL>{demo[2], demo[1], demo[0]}));
    q.activeAlbum.pins.clear();
    q.advance(false);
    EXPECT_EQ(q.activeAlbum.current, (std::vector<files::FileURL>{demo[0], demo[2], demo[1]}));
}

TEST_F(Rotation, NextMemoriesWhilePlayingOnlyClosesPages) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.play();
    ASSERT_EQ(q.mode, Quorvel::Mode::playing);
    pages.open = 1;
    q.nextMemories();
    EXPECT_FALSE(pages.isOpen());
    EXPECT_EQ(cardNames().front(), "a.png");
}

}  // namespace
}  // namespace qv::test
