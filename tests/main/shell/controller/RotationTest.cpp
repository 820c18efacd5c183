/*
 * Drives album rotation with a hand-moved clock and checks which photos stand on the cards
 * afterwards. The tests set up a due time, an open page or pins, then call the rotation directly
 * or let its timer fire. The due time lives in the loaded library, so it is read and set there.
 * Where a timer makes the move, settle() runs before the cards are compared.
 */
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv::test {
namespace {

class Rotation : public ControllerTest {};

TEST_F(Rotation, HourlyRetriesEveryFifteenSecondsWhileAPageIsOpen) {
    settings->set("rotationHours", std::int64_t(1));
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
    q.rotation().schedule(false);
    ASSERT_TRUE(q.loader().library().due);
    EXPECT_EQ(*q.loader().library().due, utc(2026, 3, 10, 11, 20));
    pages.open = 1;
    timers.advanceTo(utc(2026, 3, 10, 11, 20));
    EXPECT_EQ(timers.nextDue(), json::Date{utc(2026, 3, 10, 11, 20).sinceReferenceDate + 15});
    // The page holds back the move at 11:20:00, and these 30 seconds cover two more tries, at
    // 11:20:15 and 11:20:30.
    timers.advance(30);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    pages.open = 0;
    timers.advance(15);
    settle();
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"d.png", "e.png", "f.png"}));
    const double moved = utc(2026, 3, 10, 11, 20).sinceReferenceDate + 45;
    // The next hour counts from the move itself at 11:20:45, not from the missed 11:20:00, which
    // gives 12:20:45.
    EXPECT_EQ(q.loader().library().due, json::Date{moved + 3600});
}

TEST_F(Rotation, DailyIsDueAtTheNextMidnight) {
    for (const auto& [now, due] : {std::pair{utc(2026, 3, 10, 23, 59), utc(2026, 3, 11, 0, 0)},
                                   std::pair{utc(2026, 3, 11, 0, 1), utc(2026, 3, 12, 0, 0)}}) {
        timers.advanceTo(now);
        Quorvel& q = make();
        q.rotation().schedule(false);
        EXPECT_EQ(q.loader().library().due, due);
    }
}

TEST_F(Rotation, ASavedDueTimeInThePastMovesTheAlbumAtTheNextTurn) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.rotation().setFrequency(Frequency::manual);
    q.loader().library().due = utc(2026, 3, 1);
    // With true the due time already in the library is taken up, so a past date fires without the
    // clock moving.
    q.rotation().schedule(true);
    timers.advance(0);
    settle();
    EXPECT_EQ(cardNames().front(), "d.png");
    EXPECT_FALSE(q.loader().library().due);  // manual: no further timer
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(Rotation, ATimedMoveOfAnEmptiedFolderStaysSilent) {
    Quorvel& q = loaded({"a.png", "b.png"});
    std::filesystem::remove(temp / "Trip" / "a.png");
    std::filesystem::remove(temp / "Trip" / "b.png");
    // The argument marks a timed move: the same failure is silent with true and raises the alert
    // with false.
    q.rotation().advance(true);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"a.png", "b.png"}));
    q.rotation().advance(false);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].alert.message, "No readable local photos");
}

TEST_F(Rotation, TheDemoTurnsItsUnpinnedPlacesOnTheDesktopAndPlaysOnTheCard) {
    Quorvel& q = make();
    q.commands().loadDemo();
    const auto demo = q.loader().activeAlbum().current;
    q.rotation().nextMemories();
    EXPECT_EQ(q.shelf().mode(), Quorvel::Mode::playing);

    q.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
    q.loader().activeAlbum().pins.insert_or_assign(1, demo[1]);
    q.rotation().nextMemories();
    EXPECT_EQ(q.loader().activeAlbum().current,
              (std::vector<files::FileURL>{demo[2], demo[1], demo[0]}));
    // Without pins the last place comes to the front: {2, 1, 0} becomes {0, 2, 1}. With place 1
    // pinned, only the outer two changed places.
    q.loader().activeAlbum().pins.clear();
    q.rotation().advance(false);
    EXPECT_EQ(q.loader().activeAlbum().current,
              (std::vector<files::FileURL>{demo[0], demo[2], demo[1]}));
}

TEST_F(Rotation, NextMemoriesWhilePlayingOnlyClosesPages) {
    Quorvel& q = loaded({"a.png", "b.png", "c.png", "d.png"});
    q.shelf().play();
    ASSERT_EQ(q.shelf().mode(), Quorvel::Mode::playing);
    pages.open = 1;
    q.rotation().nextMemories();
    EXPECT_FALSE(pages.isOpen());
    EXPECT_EQ(cardNames().front(), "a.png");
}

}  // namespace
}  // namespace qv::test
