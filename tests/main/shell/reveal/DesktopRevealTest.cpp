/*
 * Checks DesktopReveal against a fake window system: which applications it asks to hide for a
 * screen, when it brings them back, and what it leaves in the store for a later run. A case edits
 * the fake applications, calls start(), reveal() or restore() and sends events; then the hidden
 * list, the stored record, the change count and the armed flag are compared together. Recovery
 * cases must plant their record before start(), because recovery happens there. Later tests cover
 * identity matching, the choice of candidates from a window list, and shelf visibility, and need
 * no World.
 */
#include <gtest/gtest.h>

#include <functional>

#include "main/shell/reveal/DesktopReveal.h"
#include "platform/crypto/Uuid.h"
#include "testing/platform/FakeDesktop.h"

namespace qv {
namespace {

using desktop::FakeApp;
using desktop::FakeDesktop;
using desktop::makeWindow;
using Kind = DesktopEvent::Kind;

const geo::Rect onDisplay{{100, 100}, {400, 300}};
const geo::Rect nextDisplay{{1600, 100}, {400, 300}};  // the monitor to the right of 1440 x 900

std::string text(const json::Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

json::Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The fake desktop with two ordinary applications, 201 and 202, each with a window on the
// screen, and a reveal on it that counts its change calls.
struct World {
    FakeDesktop desktop;
    // Declared after `desktop`, so it is destroyed first, while the fake it was built on still
    // exists. It is a pointer because some tests replace it or drop it midway.
    std::unique_ptr<DesktopReveal> reveal;
    int changes = 0;

    // 201 is added before 202, and expected lists follow that order: windows are listed front to
    // back, so 201 counts as the one in front.
    World() {
        for (const std::int32_t pid : {201, 202}) app(pid);
        reveal = std::make_unique<DesktopReveal>(desktop.system());
    }

    // An application with a window over `bounds`.
    FakeApp& app(std::int32_t pid, const geo::Rect& bounds = onDisplay) {
        auto& added = *desktop.add(pid);
        // Window ids derive from the pid, so 201 owns window 2010. The recovery cases use 4242
        // instead, which none of these applications owns by default.
        added.windows = {std::uint32_t(pid * 10)};
        // Appending puts the new window behind the existing ones, so an application added later
        // comes last in the hidden list.
        desktop.windows.push_back(makeWindow(pid, 0, bounds, std::nullopt, true));
        return added;
    }
    FakeApp& operator[](std::int32_t pid) { return *desktop.apps.at(pid); }
    // This application as the window system reports it.
    FakeApp& self() {
        // Needed before sending an event about this app's own pid. The bundle and launch date are
        // copied so that the entry has the same identity as `desktop.me`.
        auto& me = *desktop.add(desktop.me.pid);
        me.bundle = desktop.me.bundle;
        me.launched = desktop.me.launched;
        return me;
    }

    void start() {
        // The callback keeps a pointer to this World, so the World must not move after start().
        // Without start() nothing is counted, which is why cases that skip it expect 0 changes.
        reveal->start([this] { ++changes; });
    }
    void revealScreen() { reveal->reveal(desktop.screens.front()); }

    std::vector<std::int32_t> hidden() const {
        std::vector<std::int32_t> pids;
        for (const auto& app : reveal->hidden()) pids.push_back(app->processIdentifier());
        return pids;
    }
    // The pids of this run's record; nothing without one.
    std::optional<std::vector<std::int32_t>> recorded() const {
        const auto& records = desktop.store->entries();
        const auto it = records.find(reveal->key());
        // No entry and an entry with an empty list are different answers. A case expecting nullopt
        // therefore shows that the record was removed, not just emptied.
        if (it == records.end()) return std::nullopt;
        std::vector<std::int32_t> pids;
        for (const auto& app : json::decode<DesktopReveal::Record>(text(it->second)).apps)
            pids.push_back(app.identity.pid);
        return pids;
    }
    // A record left by an earlier run.
    void plant(const std::string& key, const DesktopReveal::Record& record) {
        // Written straight into the entries, so a planted record does not depend on the reveal's
        // own way of saving.
        desktop.store->entries()[key] = bytes(json::encode(record));
    }
};

const std::string earlierKey = "DesktopReveal.0A1B2C3D-0000-4000-8000-000000000001";

AppIdentity identityOf(const FakeApp& app) {
    return AppIdentity::of(app);
}

// A run that ended without restoring: its owner, a process that is gone, hid these apps.
DesktopReveal::Record crashedRun(std::vector<AppIdentity> apps) {
    // The owner is pid 300, which World does not create. A case that adds a process 300 decides
    // through its bundle and launch date whether the owner counts as still running.
    DesktopReveal::Record record{{300, "/opt/quorvel/bin/quorvel", json::Date{650'000'000}}, {}};
    // Window 4242 stands only in the record, so seeing it in `recalled` proves that the ids came
    // from there and not from the application's current windows.
    for (auto& identity : apps) record.apps.push_back({std::move(identity), {4242}});
    return record;
}

struct RevealCase {
    const char* name;
    std::function<void(World&)> run;
    // Compared as a sequence, so a change in the order of hiding fails the case too.
    std::vector<std::int32_t> hidden;                   // afterwards, in order
    std::optional<std::vector<std::int32_t>> recorded;  // this run's record
    // Counts calls of the callback given to start(), so it stays 0 in a case that never calls
    // start().
    int changes;
    // While armed, the next activation of another regular application brings the hidden ones back.
    bool armed;
    std::function<void(World&)> also = nullptr;  // what else the case shows
};

// Found by argument-dependent lookup, so it must stay in the namespace of RevealCase.
// PrintToStringParamName builds the test's name from this output, so case names need to be unique
// and made of letters, digits and underscores.
void PrintTo(const RevealCase& c, std::ostream* os) {
    *os << c.name;
}

class RevealTest : public ::testing::TestWithParam<RevealCase> {};

TEST_P(RevealTest, Runs) {
    const RevealCase& c = GetParam();
    // A fresh World for each case, so no hidden application, record or armed flag carries over
    // into the next one.
    World world;
    c.run(world);
    EXPECT_EQ(world.hidden(), c.hidden);
    EXPECT_EQ(world.recorded(), c.recorded);
    EXPECT_EQ(world.changes, c.changes);
    EXPECT_EQ(world.reveal->armed(), c.armed);
    // Runs last, after the common checks, so whatever it does to the world cannot disturb them.
    if (c.also) c.also(world);
}

INSTANTIATE_TEST_SUITE_P(
    Reveal, RevealTest,
    ::testing::Values(
        RevealCase{"nothingOnTheDisplay",
                   [](World& w) {
                       // Moves both windows from x = 100 to x = 1600, past the right edge of the
                       // 1440 wide screen, so the reveal finds no candidate.
                       for (auto& window : w.desktop.windows)
                           window["bounds"]["x"] = nextDisplay.origin.x;
                       w.start();
                       w.desktop.send(Kind::activated, 201);  // arms nothing: not this app
                       w.self();
                       w.desktop.send(Kind::activated, 100);  // armed by this app
                       // With nothing to hide, no record is written and no application is asked,
                       // and the flag set by the activation above stays set.
                       w.revealScreen();
                   },
                   {},
                   std::nullopt,
                   0,
                   true,
                   [](World& w) {
                       EXPECT_TRUE(w.desktop.store->entries().empty());
                       EXPECT_EQ(w[201].hideRequests, 0);
                   }},
        RevealCase{"neverHidden",
                   [](World& w) {
                       // Each application here fails for one reason of its own: 201 is hidden
                       // already, 202 is not a regular application, 203 has no launch date and 204
                       // shares our bundle. 205 has no such flaw and shows that the reveal itself
                       // works.
                       w[201].hidden = true;
                       w[202].policy = ActivationPolicy::accessory;
                       w.app(203).launched.reset();
                       w.app(204).bundle = w.desktop.me.bundle;  // another instance of ours
                       w.app(205);
                       w.revealScreen();
                   },
                   {205},
                   std::vector<std::int32_t>{205},
                   0,
                   false,
                   [](World& w) {
                       for (const std::int32_t pid : {201, 202, 203, 204})
                           EXPECT_EQ(w[pid].hideRequests, 0) << pid;
                   }},
        RevealCase{"bothWithoutExecutable",
                   [](World& w) {
                       w.desktop.me.bundle.reset();
                       // Built again after the bundle is gone, so that the reveal under test
                       // starts out with an identity that has none.
                       w.reveal = std::make_unique<DesktopReveal>(w.desktop.system());
                       // Two missing bundles count as the same one here: 201 is left out like
                       // another instance of ours, while 202, which has a bundle, is hidden.
                       w[201].bundle.reset();
                       w.revealScreen();
                   },
                   {202},
                   std::vector<std::int32_t>{202},
                   0,
                   false},
        RevealCase{"revealTwice",
                   [](World& w) {
                       w[201].acceptsHide = false;  // stays visible, but is already hidden here
                       w.revealScreen();
                       // The second reveal adds 203 at the end and keeps the two from the first.
                       // The request counts of 1 below show that neither of those is asked again,
                       // not even 201, whose window stayed visible.
                       w.app(203);
                       w.revealScreen();
                   },
                   {201, 202, 203},
                   std::vector<std::int32_t>{201, 202, 203},
                   0,
                   false,
                   [](World& w) {
                       EXPECT_EQ(w[201].hideRequests, 1);
                       EXPECT_EQ(w[202].hideRequests, 1);
                   }},
        RevealCase{"userUnhidesOne",
                   [](World& w) {
                       w.start();
                       w.revealScreen();
                       // An application shown again from outside leaves both the list and the
                       // record, and the callback runs once. 202 stays hidden, so one return does
                       // not end the whole reveal.
                       w.desktop.send(Kind::unhidden, 201);
                   },
                   {202},
                   std::vector<std::int32_t>{202},
                   1,
                   false},
        RevealCase{"oneQuits",
                   [](World& w) {
                       w.start();
                       w.revealScreen();
                       w.desktop.send(Kind::terminated, 202);
                       // The second event must not reach the callback, so the case expects 1
                       // change and not 2.
                       w.desktop.send(Kind::terminated, 202);  // nothing left to remove
                   },
                   {201},
                   std::vector<std::int32_t>{201},
                   1,
                   false},
        RevealCase{"activationAfterAHideWhileInactive",
                   [](World& w) {
                       w.start();
                       w.revealScreen();
                       // Its window lies on the other display, so 203 could not have been hidden
                       // by the reveal and is purely the application being switched to.
                       w.app(203, nextDisplay);
                       // This app was not active during the reveal, so the reveal did not arm, and
                       // the activation leaves 201 and 202 hidden.
                       w.desktop.send(Kind::activated, 203);
                   },
                   {201, 202},
                   std::vector<std::int32_t>{201, 202},
                   0,
                   false,
                   [](World& w) { EXPECT_EQ(w[201].unhideRequests, 0); }},
        RevealCase{"activationAfterBeingActive",
                   [](World& w) {
                       // Set before the reveal, because a reveal made while this app is active
                       // arms itself without waiting for an activation event.
                       w.desktop.active = true;
                       w.start();
                       w.revealScreen();
                       w.app(203, nextDisplay).policy = ActivationPolicy::accessory;
                       w.app(204, nextDisplay);
                       w.desktop.send(Kind::activated, 203);  // not regular: changes nothing
                       // Checked midway, since the final state alone would not tell whether the
                       // accessory application had already used up the armed flag.
                       EXPECT_TRUE(w.reveal->armed());
                       // The first regular application to come forward restores both, removes the
                       // record and disarms, all reported as a single change.
                       w.desktop.send(Kind::activated, 204);
                   },
                   {},
                   std::nullopt,
                   1,
                   false,
                   [](World& w) {
                       EXPECT_FALSE(w[201].hidden);
                       EXPECT_FALSE(w[202].hidden);
                   }},
        RevealCase{"restoreWithAQuitAndARefusal",
                   [](World& w) {
                       w.desktop.active = true;
                       w.revealScreen();
                       // Set directly, with no terminated event sent, so restore() has to notice
                       // for itself that the process is gone. It drops 201 without an unhide
                       // request.
                       w[201].terminated = true;
                       // A refusal keeps 202 in the list and in the record, and the reveal stays
                       // armed, so a later activation or restore() can try again.
                       w[202].acceptsUnhide = false;
                       w.reveal->restore();
                   },
                   {202},
                   std::vector<std::int32_t>{202},
                   0,
                   true,
                   [](World& w) { EXPECT_EQ(w[201].unhideRequests, 0); }},
        RevealCase{"aRefusalIsTriedAgainByTheNextRestore",
                   [](World& w) {
                       w.desktop.active = true;
                       w.revealScreen();
                       w[202].acceptsUnhide = false;
                       w.reveal->restore();
                       EXPECT_EQ(w.hidden(), std::vector<std::int32_t>{202});
                       w[202].acceptsUnhide = true;
                       // Only what is left over is asked again: 202 ends with two requests and
                       // 201, which came back the first time, with one. With the list empty the
                       // record goes and the reveal disarms.
                       w.reveal->restore();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       EXPECT_FALSE(w[202].hidden);
                       EXPECT_EQ(w[202].unhideRequests, 2);
                       EXPECT_EQ(w[201].unhideRequests, 1);
                   }},
        RevealCase{"nothingIsHiddenWithoutARecord",
                   [](World& w) {
                       w.desktop.active = true;
                       // Saving fails from here on. Without a record a crash would leave
                       // applications hidden with nothing to recover them from, so the reveal asks
                       // none to hide and does not arm, although this app is active.
                       w.desktop.store->writable = false;
                       w.revealScreen();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       EXPECT_EQ(w[201].hideRequests, 0);
                       EXPECT_EQ(w[202].hideRequests, 0);
                       EXPECT_FALSE(w[201].hidden);
                   }},
        RevealCase{"recoveryWhenTheOwnerPidIsReused",
                   [](World& w) {
                       w[201].hidden = true;
                       // The identity is taken from the running 201, so it matches in full and the
                       // application may be shown again.
                       w.plant(earlierKey, crashedRun({identityOf(w[201])}));
                       // The pid equals the recorded owner's but the bundle does not, so the owner
                       // counts as gone and its record is recovered: 201 is unhidden, window 4242
                       // recalled and the entry deleted.
                       w.app(300).bundle = "/usr/bin/other";  // pid 300 is another program now
                       w.start();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       EXPECT_FALSE(w[201].hidden);
                       EXPECT_EQ(w[201].recalled, std::vector<std::uint32_t>{4242});
                       EXPECT_FALSE(w.desktop.store->entries().count(earlierKey));
                   }},
        RevealCase{"recoveryLeavesAReusedPidAlone",
                   [](World& w) {
                       w[201].hidden = true;
                       AppIdentity before = identityOf(w[201]);
                       // Same pid and bundle, but launched 5 seconds apart, so the identities
                       // differ. The process that now has pid 201 was not hidden by that run and
                       // must stay as it is, while the useless record is still removed.
                       before.launched->sinceReferenceDate -= 5;  // the recorded process was older
                       w.plant(earlierKey, crashedRun({before}));
                       w.start();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       EXPECT_TRUE(w[201].hidden);
                       EXPECT_EQ(w[201].unhideRequests, 0);
                       EXPECT_FALSE(w.desktop.store->entries().count(earlierKey));
                   }},
        RevealCase{"recoveryKeepsARefusalForLater",
                   [](World& w) {
                       w[201].hidden = true;
                       w[201].acceptsUnhide = false;
                       w[202].hidden = true;
                       w.plant(earlierKey, crashedRun({identityOf(w[201]), identityOf(w[202])}));
                       // 202 returns at once. 201 refuses and moves into this run's list and
                       // record, so the old entry can go without losing track of it. That takeover
                       // is the one change reported.
                       w.start();
                   },
                   {201},
                   std::vector<std::int32_t>{201},
                   1,
                   false,
                   [](World& w) {
                       EXPECT_FALSE(w[202].hidden);
                       EXPECT_FALSE(w.desktop.store->entries().count(earlierKey));
                   }},
        RevealCase{"recoverySparesARunningInstance",
                   [](World& w) {
                       w[201].hidden = true;
                       auto record = crashedRun({identityOf(w[201])});
                       // Here pid 300 gets the recorded bundle and launch date, so the owner is
                       // still running. Its record and its hidden applications belong to it and
                       // are left untouched.
                       auto& owner = w.app(300);
                       owner.bundle = record.owner.bundle;
                       owner.launched = record.owner.launched;
                       w.plant(earlierKey, record);
                       w.start();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       EXPECT_TRUE(w[201].hidden);
                       EXPECT_TRUE(w.desktop.store->entries().count(earlierKey));
                   }},
        RevealCase{"recoveryDropsWhatIsNoRecord",
                   [](World& w) {
                       // Cut off after the first key, so it cannot be decoded. An entry under the
                       // reveal's own prefix that is no record is deleted, and start() still
                       // completes.
                       w.desktop.store->entries()[earlierKey] = bytes("{\"owner\":");
                       // Differs from a record key only in having no dot after the common letters,
                       // so matching on the bare word would delete it by mistake.
                       w.desktop.store->entries()["DesktopRevealed"] = bytes("kept");
                       w.desktop.store->entries()["includeFrames"] = bytes("kept");
                       w.start();
                   },
                   {},
                   std::nullopt,
                   0,
                   false,
                   [](World& w) {
                       const auto& entries = w.desktop.store->entries();
                       EXPECT_FALSE(entries.count(earlierKey));
                       EXPECT_EQ(entries.size(), 2u);
                   }}),
    ::testing::PrintToStringParamName());

// The record is written before the first application is asked to hide, so a crash during the
// hide still leaves it.
TEST(Reveal, RecordsBeforeHiding) {
    // Lets the test look at the store at the very moment of the hide request, which the final
    // state could not show.
    struct Watching : FakeApp {
        std::function<void()> onHide;
        bool hide() override {
            onHide();
            // The base class still does the counting and the hiding, so the reveal sees an
            // ordinary application.
            return FakeApp::hide();
        }
    };
    World world;
    auto watching = std::make_shared<Watching>();
    watching->pid = 201;
    watching->bundle = "/usr/bin/app201";
    watching->launched = json::Date{600'000'201};
    watching->windows = {7, 9};
    // Takes the place of the application World added. The window World listed for pid 201 is still
    // there, so the reveal finds this object through it.
    world.desktop.apps[201] = watching;
    // Must be set before the reveal, because calling an empty std::function throws. Both pids are
    // expected at the first request, so the record is complete and not extended application by
    // application.
    watching->onHide = [&] { EXPECT_EQ(world.recorded(), (std::vector<std::int32_t>{201, 202})); };
    world.revealScreen();
    EXPECT_EQ(watching->hideRequests, 1);

    const auto& stored = world.desktop.store->entries().at(world.reveal->key());
    const auto record = json::decode<DesktopReveal::Record>(text(stored));
    EXPECT_TRUE(record.owner.matches(world.desktop.me));
    EXPECT_EQ(record.apps[0].windows, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(record.apps[1].identity, identityOf(world[202]));
    EXPECT_TRUE(world.reveal->key().starts_with("DesktopReveal."));
    // The prefix is 14 characters long, dot included, so what follows has to be a UUID.
    EXPECT_TRUE(crypto::Uuid::parse(world.reveal->key().substr(14)));
    // Parsing and printing must give the same text back, so the key uses the spelling that text()
    // produces.
    EXPECT_EQ(world.reveal->key().substr(14),
              crypto::Uuid::parse(world.reveal->key().substr(14))->text());
}

TEST(Reveal, EventsAfterTheRevealIsGoneAreIgnored) {
    World world;
    world.start();
    world.revealScreen();
    // Destroys the reveal while the fake desktop lives on and still delivers events. Unhiding 201
    // would otherwise count as a change, so a count of 0 shows that the callback is no longer
    // reached.
    world.reveal.reset();
    world.desktop.send(Kind::unhidden, 201);
    world.desktop.send(Kind::activated, 202);
    EXPECT_EQ(world.changes, 0);
}

TEST(Identity, MatchesOnlyTheRecordedProcess) {
    const AppIdentity recorded{7, "/usr/bin/a", json::Date{100}};
    struct Case {
        AppIdentity other;
        bool matches;
    };
    for (const auto& [other, matches] : {
             // Launch dates may differ by a little: 0.0009 still matches, 0.001 no longer does.
             // Pid and bundle have to be equal, and a value missing on one side alone is a
             // mismatch.
             Case{{7, "/usr/bin/a", json::Date{100.0009}}, true},
             Case{{7, "/usr/bin/a", json::Date{100.001}}, false},
             Case{{8, "/usr/bin/a", json::Date{100}}, false},
             Case{{7, "/usr/bin/b", json::Date{100}}, false},
             Case{{7, std::nullopt, json::Date{100}}, false},
             Case{{7, "/usr/bin/a", std::nullopt}, false},
         })
        EXPECT_EQ(recorded.matches(other), matches) << other.pid;
    // Values missing on both sides are equal, so matching by itself does not reject an identity
    // that is nothing but a pid.
    EXPECT_TRUE(
        (AppIdentity{7, std::nullopt, std::nullopt}).matches({7, std::nullopt, std::nullopt}));
}

// ---------------------------------------------------------------------------------------------
// candidates

const geo::Rect display{{0, 0}, {1440, 900}};

desktop::WindowInfo window(std::int32_t pid, const geo::Rect& bounds = onDisplay) {
    return makeWindow(pid, 0, bounds, std::nullopt, true);
}

desktop::WindowInfo with(desktop::WindowInfo w, std::string_view key, json::Value value) {
    // Passing nullptr removes the key, so a case can tell a missing value from one of the wrong
    // type. The window is taken by value, so the caller's copy stays as it was.
    if (value.is_null())
        w.erase(std::string(key));
    else
        w[std::string(key)] = std::move(value);
    return w;
}

struct CandidatesCase {
    const char* name;
    std::vector<desktop::WindowInfo> windows;
    // In front-to-back order of the window list, one entry per application.
    std::vector<std::int32_t> expected;
};

void PrintTo(const CandidatesCase& c, std::ostream* os) {
    *os << c.name;
}

class CandidatesTest : public ::testing::TestWithParam<CandidatesCase> {};

TEST_P(CandidatesTest, Chooses) {
    EXPECT_EQ(DesktopReveal::candidates(GetParam().windows, display, 100), GetParam().expected);
}

// A window counts when it shares some area with the display: one from (1300, 800) to (1700, 1100)
// overlaps by 140 x 100, while one starting at x = 1440 only touches. Missing values fall two
// ways: without alpha or onscreen a window is taken as visible, but without a usable layer, pid or
// bounds it is skipped. The pid 4294967297 is 2^32 + 1, which would become 1 if it were cut to 32
// bits instead of rejected.
INSTANTIATE_TEST_SUITE_P(
    Windows, CandidatesTest,
    ::testing::Values(
        CandidatesCase{"oncePerApplicationAtItsFrontmostWindow",
                       {window(202), window(201), window(202)},
                       {202, 201}},
        CandidatesCase{"ownWindows", {window(100), window(201)}, {201}},
        CandidatesCase{"anotherDisplayOnly", {window(201, nextDisplay)}, {}},
        CandidatesCase{"partlyOnTheDisplay", {window(201, {{1300, 800}, {400, 300}})}, {201}},
        CandidatesCase{"neighbourTouchingAnEdge", {window(201, {{1440, 0}, {800, 600}})}, {}},
        CandidatesCase{"neighbourTouchingACorner", {window(201, {{1440, 900}, {10, 10}})}, {}},
        CandidatesCase{"flatWindow", {window(201, {{10, 10}, {300, 0}})}, {}},
        CandidatesCase{"transparent", {with(window(201), "alpha", 0.0)}, {}},
        CandidatesCase{"withoutAlpha", {with(window(201), "alpha", nullptr)}, {201}},
        CandidatesCase{"alphaNotANumber", {with(window(201), "alpha", "clear")}, {201}},
        CandidatesCase{"offScreen", {with(window(201), "onscreen", false)}, {}},
        CandidatesCase{"offScreenAsNumber", {with(window(201), "onscreen", 0)}, {}},
        CandidatesCase{"withoutOnscreenFlag", {with(window(201), "onscreen", nullptr)}, {201}},
        CandidatesCase{"otherLayers",
                       {with(window(201), "layer", 3), with(window(202), "layer", -1),
                        with(window(203), "layer", 20)},
                       {}},
        CandidatesCase{"layerMissingOrNotANumber",
                       {with(window(201), "layer", nullptr), with(window(202), "layer", "0")},
                       {}},
        CandidatesCase{"ownerMissingOrOdd",
                       {with(window(201), "pid", nullptr), with(window(202), "pid", "202"),
                        with(window(203), "pid", 2.5), with(window(204), "pid", 4294967297.0)},
                       {}},
        CandidatesCase{"boundsNotARectangle",
                       {with(window(201), "bounds", "0 0 100 100"),
                        with(window(202), "bounds", json::Value{{"x", 0}, {"y", 0}, {"width", 50}}),
                        with(window(203), "bounds", nullptr), json::Value::array()},
                       {}},
        CandidatesCase{"empty", {}, {}}),
    ::testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------
// isShelfVisible

struct VisibilityCase {
    const char* name;
    geo::Rect shelf;
    std::vector<desktop::WindowInfo> windows;
    // True when the shelf is on the screen and no other application's ordinary window overlaps it.
    bool visible;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) {
    *os << c.name;
}

class VisibilityTest : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(VisibilityTest, Answers) {
    FakeDesktop desktop;
    desktop.windows = GetParam().windows;
    // Never started: the answer comes from the current window list and needs no events.
    const DesktopReveal reveal(desktop.system());
    EXPECT_EQ(reveal.isShelfVisible(GetParam().shelf, desktop.screens.front()), GetParam().visible);
}

const geo::Rect shelf{{700, 400}, {500, 300}};

// The shelf spans (700, 400) to (1200, 700). The covering window overlaps just 100 x 100 of it, so
// a partial cover is enough to make it count as not visible. The window beside it ends at (700,
// 400) and shares only that corner, which does not count.
INSTANTIATE_TEST_SUITE_P(
    Shelf, VisibilityTest,
    ::testing::Values(
        VisibilityCase{"clearDesktop", shelf, {}, true},
        VisibilityCase{"offTheScreen", {{1500, 100}, {300, 300}}, {}, false},
        VisibilityCase{"touchingTheScreenEdgeOnly", {{1440, 100}, {300, 300}}, {}, false},
        VisibilityCase{"onlyOwnWindows", shelf, {window(100, shelf)}, true},
        VisibilityCase{
            "otherLayers",
            shelf,
            {with(window(201, shelf), "layer", 3), with(window(202, shelf), "layer", 20)},
            true},
        VisibilityCase{
            "coveredByAnotherApplication", shelf, {window(201, {{600, 300}, {200, 200}})}, false},
        VisibilityCase{
            "besideAnotherApplication", shelf, {window(201, {{100, 100}, {600, 300}})}, true}),
    ::testing::PrintToStringParamName());

// A screen at a pixel ratio of 2 right of the first: the shelf is looked for in device pixels.
TEST(ShelfVisibility, MapsToRootPixels) {
    FakeDesktop desktop;
    const desktop::Screen right{{{1440, 0}, {1280, 800}}, 2, geo::Rect{{1440, 0}, {2560, 1600}}};
    desktop.screens.push_back(right);
    const DesktopReveal reveal(desktop.system());
    const geo::Rect shelfThere{{1540, 100}, {200, 100}};  // root (1640, 200) to (2040, 400)
    // Reaches from (2000, 350) to (2100, 450) and so overlaps the shelf's device pixels by 40 x
    // 50, although it lies wholly outside the logical rectangle, which ends at (1740, 200).
    desktop.windows = {window(201, {{2000, 350}, {100, 100}})};
    EXPECT_FALSE(reveal.isShelfVisible(shelfThere, right));
    // Ends at (1640, 200), exactly the corner where the shelf's device pixels begin, so it touches
    // them without covering any.
    desktop.windows = {window(201, {{1560, 120}, {80, 80}})};  // covers the logical rectangle only
    EXPECT_TRUE(reveal.isShelfVisible(shelfThere, right));
    // The same window left the shelf visible a moment ago. Now the screen passed in is no longer
    // among the connected ones, and that alone makes the answer false.
    desktop.screens.clear();
    EXPECT_FALSE(reveal.isShelfVisible(shelfThere, right));
}

}  // namespace
}  // namespace qv
