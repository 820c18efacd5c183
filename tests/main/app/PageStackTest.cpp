/*
 * Tests the stack of detail pages on a real controller, then a page's header and the page holder
 * as plain widgets. The stack fixture swaps the harness's page recorder for a PageStack but keeps
 * the recording panel, so frameValue, title and level show what pushing and going back did.
 * Controller and stack need each other: the stack is built first, given to the controller and
 * attached afterwards, and teardown takes them apart in order. One QApplication, made before the
 * first test, serves all the widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <cstdlib>

#include "main/pages/GiftSession.h"
#include "main/shell/controller/PageStack.h"
#include "main/shell/panel/PageHolder.h"
#include "tests/main/shell/controller/ControllerHarness.h"

namespace qv {
namespace {

// Pages are widgets: one QApplication on the offscreen platform for the whole run.
class WidgetApplication : public ::testing::Environment {
public:
    // Qt reads the platform when the application object is constructed, so the variable must be
    // set first.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members and not locals. The array holds nine characters and the ending zero, and argv ends
    // with a null pointer as in main.
    int argc_ = 1;
    char name_[10] = "app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Runs during static initialisation, before the tests start, and googletest takes ownership of the
// object. The variable exists only to make the call.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

// The controller on recorders whose pages are the real stack; each page builder counts its
// pages and gives a 600 x 400 page.
class PageStackTest : public test::ControllerTest {
protected:
    // stack has its own initialiser, so it is already built when this body hands it to the
    // controller. Apart from the pages, the headless flag and the gift services, everything is
    // taken over from the harness.
    PageStackTest() {
        panel.frameValue = {{400, 200}, {764, 408}};
        Quorvel::Services s = services();
        app = std::make_unique<Quorvel>(Quorvel::Services{
            .collection = s.collection,
            .rehearsal = s.rehearsal,
            .system = s.system,
            .settings = s.settings,
            .panel = s.panel,
            .dialogs = s.dialogs,
            .pages = stack,
            .stage = s.stage,
            .frames = s.frames,
            .timers = s.timers,
            .sculptors = s.sculptors,
            .reduceMotion = s.reduceMotion,
            .renderPlayback = s.renderPlayback,
            .drawDrop = s.drawDrop,
            .today = s.today,
            .resources = s.resources,
            .arguments = s.arguments,
            .temporaryFolder = s.temporaryFolder,
            .headless = true,
            .giftServices = {},
        });
        stack.attach(*app);
    }
    // The controller belongs to the base class and would outlive stack, which it was given, so it
    // is dropped here. Pages are closed first, while the controller still exists, and deferred
    // deletions are then sent by hand because no event loop runs.
    ~PageStackTest() override {
        stack.closeAll();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The size is the content's: the header adds 44, so the default 356 makes a page 400 high.
    static DetailPage* page(DetailPage::Destination destination, geo::Size size = {600, 356}) {
        return new DetailPage(std::move(destination), "Page", new QWidget, size, {});
    }

    // Only books have a builder, which openBook reaches and books counts; the tests make photo and
    // gift pages themselves and push them. Showing the shelf surface clears shown, so null there
    // means that no page is on the panel.
    PageStack stack{panel, PageStack::Services{
                               .show = [this](QWidget* p, std::function<void()>) { shown = p; },
                               .showSurface = [this] { shown = nullptr; },
                               .rebuildMenu = {},
                               .mayActivate = true,
                               .book =
                                   [this](PageStack&, std::shared_ptr<BookView>) {
                                       ++books;
                                       return page(DetailPage::Book{});
                                   },
                               .photo = {},
                               .gift = {},
                           }};
    QWidget* shown = nullptr;
    int books = 0;
};

TEST_F(PageStackTest, AGiftPageReplacesTheGiftPageBeneath) {
    stack.push(page(DetailPage::Book{}));
    DetailPage* book = stack.top();
    // Taken before the gift pages are pushed: the book's return frame must still be this one after
    // the second gift, not the frame of the first.
    const geo::Rect bookFrame = panel.frameValue;
    const auto gift = [](const std::string& from) {
        return std::make_shared<GiftSession>(Postcard{.item = GiftItem(Keepsake::lantern),
                                                      .to = "Ana",
                                                      .from = from,
                                                      .note = "Hello",
                                                      .title = std::nullopt,
                                                      .signOff = std::nullopt,
                                                      .theme = std::nullopt},
                                             GiftSession::Model{}, false, nullptr,
                                             GiftSession::Services{});
    };
    const auto a = gift("a"), b = gift("b");
    stack.push(page(DetailPage::Gift{a}));
    stack.push(page(DetailPage::Gift{b}));
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(std::get<DetailPage::Gift>(stack.top()->destination()).session, b);
    EXPECT_EQ(stack.topGift(), b.get());
    EXPECT_EQ(shown, stack.top());
    EXPECT_EQ(book->returnFrame, bookFrame);
    EXPECT_EQ(panel.title, "Page");
    EXPECT_EQ(panel.level, PanelMode::ready);
}

struct OriginCase {
    const char* name;
    Quorvel::Mode mode;
    bool records;
};
class PageStackOrigin : public PageStackTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(PageStackOrigin, TheFirstPageRecordsTheShelfOriginOnlyOnTheDesktop) {
    app->shelf().setMode(GetParam().mode);
    // Cleared so that an origin found afterwards can only come from the push.
    app->shelf().setShelfOrigin(std::nullopt);
    const geo::Rect before = panel.frameValue;
    stack.push(page(DetailPage::Book{}));
    EXPECT_EQ(app->shelf().rootFrame(), before);
    EXPECT_EQ(app->shelf().shelfOrigin(),
              GetParam().records ? std::optional(before.origin) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modes, PageStackOrigin,
                         ::testing::Values(OriginCase{"Desktop", Quorvel::Mode::desktop, true},
                                           OriginCase{"Ready", Quorvel::Mode::ready, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageStackTest, BackShowsThePageBeneathWhereItWasLeft) {
    stack.push(page(DetailPage::Book{}));
    const geo::Rect left = panel.frameValue;
    stack.push(page(DetailPage::Photo{temp.url("a.png")}, {900, 600}));
    panel.frameValue = {{10, 30}, {900, 644}};  // the user moved the panel
    stack.previousPage();
    ASSERT_EQ(stack.size(), 1u);
    // The book is placed from the frame it had when the photo covered it, so the user's move to
    // (10, 30) doesn't carry over. Going back uses the return frame up.
    EXPECT_EQ(panel.frameValue, DetailPage::fit(stack.top()->preferredSize(), left,
                                                panel.screenList[0].visibleFrame));
    EXPECT_FALSE(stack.top()->returnFrame);
}

TEST_F(PageStackTest, BackFromTheLastPageReturnsToTheShelfFrame) {
    app->shelf().layout(Quorvel::Mode::ready, std::nullopt);
    const geo::Rect root = panel.frameValue;
    stack.push(page(DetailPage::Book{}, {1200, 800}));
    // The page is 1200 × 844 with its header. If the frame had not changed here, the later
    // equality would prove nothing.
    EXPECT_NE(panel.frameValue, root);
    stack.previousPage();
    EXPECT_FALSE(stack.isOpen());
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(panel.frameValue, root);
    EXPECT_EQ(panel.title, "Quorvel");
    stack.previousPage();  // nothing open: nothing happens
    EXPECT_EQ(panel.frameValue, root);
}

// Going back from the photo leaves one book either way. Edited: openBook builds one, and going
// back discards it and builds another, so two are made. Unedited: the first book is shown again,
// so the count stays at one.
struct EditCase {
    const char* name;
    bool edited;
    std::size_t pagesAfter;
    int booksMade;
};
class PageStackEdit : public PageStackTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(PageStackEdit, AnEditedPhotoReopensTheBook) {
    app->shelf().layout(Quorvel::Mode::ready, std::nullopt);
    app->openBook(std::nullopt);
    stack.push(page(DetailPage::Photo{temp.url("a.png")}));
    app->setPhotoWasEdited(GetParam().edited);
    stack.previousPage();
    EXPECT_EQ(stack.size(), GetParam().pagesAfter);
    EXPECT_TRUE(stack.top()->isBook());
    EXPECT_EQ(books, GetParam().booksMade);
    // Both cases end with the flag cleared, so one edit rebuilds the book once.
    EXPECT_FALSE(app->photoWasEdited());
}

INSTANTIATE_TEST_SUITE_P(Edits, PageStackEdit,
                         ::testing::Values(EditCase{"Edited", true, 1, 2},
                                           EditCase{"Unedited", false, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageStackTest, AHugePageIsScaledDownAndCentredOnTheScreen) {
    stack.push(page(DetailPage::Book{}, {3000, 1750}));
    const geo::Rect v = panel.screenList[0].visibleFrame;
    EXPECT_LE(panel.frameValue.width(), v.width());
    EXPECT_LE(panel.frameValue.height(), v.height());
    EXPECT_GE(panel.frameValue.minX(), v.minX());
    EXPECT_GE(panel.frameValue.minY(), v.minY());
}

TEST_F(PageStackTest, VisiblePhotosLeaveOutTheGiftPlaces) {
    // visiblePhotos is static and takes its controller as an argument, so the fixture's own
    // controller is given up for the one with loaded photos.
    app.reset();
    Quorvel& q = loaded({"a.png", "b.png", "c.png"});
    ASSERT_EQ(q.shelf().orderedPhotos().size(), 3u);
    // Gifts are keyed by place, counted from 0: place 1 hides b.png.
    q.loader().activeAlbum().gifts[1] = "gift";
    EXPECT_EQ(names(PageStack::visiblePhotos(q)), (std::vector<std::string>{"a.png", "c.png"}));
    // The transient gift hides its place too: 2 takes out c.png, although the album itself holds
    // no gift there.
    q.shelf().transientGift() = {{2, Postcard{.item = GiftItem(Keepsake::lantern),
                                              .to = "",
                                              .from = "Noa",
                                              .note = "",
                                              .title = std::nullopt,
                                              .signOff = std::nullopt,
                                              .theme = std::nullopt}}};
    EXPECT_EQ(names(PageStack::visiblePhotos(q)), (std::vector<std::string>{"a.png"}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(DetailPageHeader, ALongTitleIsCutInTheMiddle) {
    const std::string title = "IMG_20230330_090428_a_very_long_name_from_the_camera_roll_" +
                              std::string(80, 'x') + "_end";
    DetailPage page(DetailPage::Book{}, title, new QWidget, {400, 300}, {});
    EXPECT_EQ(page.preferredSize(), (geo::Size{400, 344}));
    const QString shown = page.titleLabel()->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith("IMG_"));
    EXPECT_TRUE(shown.endsWith("_end"));
    // The title keeps 94 free on both sides, 188 in all, which centres it and clears the back
    // button ending at 75.
    EXPECT_EQ(page.titleLabel()->geometry(), QRect(94, 13, 400 - 188, 18));
    EXPECT_EQ(page.backButton()->geometry(), QRect(15, 6, 60, 32));
    EXPECT_EQ(page.content()->geometry(), QRect(0, 44, 400, 300));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A page keeps its preferred layout in a smaller panel: it is drawn scaled, never squeezed.
TEST(PageHolder, APageLargerThanThePanelIsScaledAsAWhole) {
    PageHolder holder;
    auto* page = new DetailPage(DetailPage::Book{}, "Book", new QWidget, {1000, 756}, {});
    // 756 and the header's 44 make the page 1000 × 800, exactly the holder's size, which still
    // counts as unscaled.
    holder.resize(1000, 800);
    holder.show();
    holder.setPage(page);
    EXPECT_FALSE(holder.scaled());
    EXPECT_EQ(holder.scale(), 1);
    EXPECT_EQ(page->parentWidget(), &holder);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 1000, 800));

    struct Case {
        QSize panel;
        double scale;
    };
    // The scale is the smaller of the two ratios to 1000 × 800: 800 × 400 gives min(0.8, 0.5) =
    // 0.5, and 600 × 780 gives min(0.6, 0.975) = 0.6.
    for (const Case& c : {Case{{500, 400}, 0.5}, Case{{800, 400}, 0.5}, Case{{600, 780}, 0.6}}) {
        holder.resize(c.panel);
        EXPECT_TRUE(holder.scaled()) << c.panel.width();
        EXPECT_DOUBLE_EQ(holder.scale(), c.scale);
        EXPECT_EQ(page->size(), QSize(1000, 800));
        EXPECT_TRUE(holder.holds(page->backButton()));
    }

    // Back at full size it is an ordinary child again.
    holder.resize(1000, 800);
    EXPECT_FALSE(holder.scaled());
    EXPECT_EQ(page->parentWidget(), &holder);
    EXPECT_EQ(page->size(), QSize(1000, 800));

    // A page replaced by another stays, hidden, until its owner deletes it.
    holder.resize(500, 400);
    // With its header this page is 400 × 344 and fits the 500 × 400 panel, so the scale of the
    // page before must not stick.
    auto* next = new DetailPage(DetailPage::Book{}, "Next", new QWidget, {400, 300}, {});
    holder.setPage(next);
    EXPECT_FALSE(holder.scaled());
    EXPECT_EQ(page->parentWidget(), &holder);
    EXPECT_FALSE(page->isVisibleTo(&holder));
    EXPECT_FALSE(holder.holds(page->backButton()));
    // The holder only hid the page, so deleting it here is the test's job and must leave the
    // holder usable.
    delete page;
    holder.setPage(nullptr);
    EXPECT_FALSE(holder.holds(next));
}

}  // namespace
}  // namespace qv
