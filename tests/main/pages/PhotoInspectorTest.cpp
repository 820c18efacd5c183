/*
 * Checks the photo inspector, first its arithmetic and then the whole widget. The arithmetic tests
 * call static functions that fit a photo into the view, map view points to photo fractions and
 * turn a press and release into a choice. The widget tests open a real inspector on a small
 * picture, send it mouse and key events, and read back its status line, buttons, preview and
 * pending choice. A fake analysis answers through the event loop, so a test sees the waiting state
 * until it settles the fake. What the inspector hands out through its callbacks is collected in
 * the fixture's lists.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/food/TakeoutFit.h"
#include "main/pages/MiniatureView.h"
#include "main/pages/PhotoInspector.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Light.h"
#include "tests/main/pages/PagesTesting.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

// The tolerance lets expected values be written with two decimals: 83.33 stands for 83.3333, which
// is 0.0033 off.
bool near(const geo::Rect& a, const geo::Rect& b) {
    constexpr double e = 0.01;
    return std::abs(a.minX() - b.minX()) < e && std::abs(a.minY() - b.minY()) < e &&
           std::abs(a.width() - b.width()) < e && std::abs(a.height() - b.height()) < e;
}

// ---- The y-up arithmetic

TEST(InspectorGeometry, FitsThePhotoIntoItsArea) {
    const geo::Rect area = PhotoInspector::imageArea({700, 560});
    // View points run y-up: 12 points stay free at the left, right and top, and 148 at the bottom,
    // so 700 − 24 = 676 and 560 − 148 − 12 = 400.
    EXPECT_EQ(area, (geo::Rect{{12, 148}, {676, 400}}));
    // The height limits the fit: 400 / 3000 = 0.1333 is less than 676 / 4000 = 0.169. The width
    // becomes 533.33, centred at 12 + (676 − 533.33) / 2 = 83.33.
    const geo::Rect R = PhotoInspector::aspectFit({4000, 3000}, area);
    EXPECT_TRUE(near(R, {{83.33, 148}, {533.33, 400}}));
    // A photo or an area without extent has no scale, and the answer is the empty rectangle.
    EXPECT_EQ(PhotoInspector::aspectFit({0, 3000}, area), geo::Rect{});
    EXPECT_EQ(PhotoInspector::aspectFit({4000, 3000}, {{0, 0}, {10, 0}}), geo::Rect{});
}

TEST(InspectorGeometry, NormalisesWithinThePhotoEdgesIncluded) {
    const geo::Rect R = PhotoInspector::aspectFit({4000, 3000}, {{12, 148}, {676, 400}});
    // Photo fractions run y-down from the top left corner, so the view's highest y maps to 0. Both
    // corners tested here belong to the photo.
    EXPECT_EQ(PhotoInspector::normalized({R.minX(), R.maxY()}, R), (geo::Point{0, 0}));
    const auto corner = PhotoInspector::normalized({R.maxX(), R.minY()}, R);
    ASSERT_TRUE(corner);
    EXPECT_DOUBLE_EQ(corner->x, 1);
    EXPECT_DOUBLE_EQ(corner->y, 1);
    EXPECT_FALSE(PhotoInspector::normalized({R.minX() - 1, R.midY()}, R));
    EXPECT_FALSE(PhotoInspector::normalized({R.midX(), R.maxY() + 1}, R));
    // The point lies on the empty rectangle's only corner, yet gives nothing, as there is no size
    // to divide by.
    EXPECT_FALSE(PhotoInspector::normalized({0, 0}, geo::Rect{}));
}

TEST(InspectorGeometry, PlacesMarksYUp) {
    const geo::Rect R{{0, 0}, {400, 200}};
    // The crop's lower edge is 0.25 + 0.5 = 0.75 down the photo, so it stands at 200 − 0.75 · 200
    // = 50 in the view.
    EXPECT_EQ(PhotoInspector::cropMark({{0.25, 0.25}, {0.5, 0.5}}, R),
              (geo::Rect{{100, 50}, {200, 100}}));
    // A point near the top of the photo is near the top of the view.
    EXPECT_EQ(PhotoInspector::subjectMark({0.25, 0.1}, R), (geo::Point{100, 180}));
}

// Unlike `normalized`, which takes the far edges too, a press needs x and y below the rectangle's
// maximum. A press at x = 400 in a photo 400 wide is already outside.
TEST(InspectorGeometry, PressesTakeLeftAndBottomEdgesOnly) {
    const geo::Rect R{{0, 0}, {400, 300}};
    EXPECT_TRUE(PhotoInspector::pressable({0, 0}, R));
    EXPECT_FALSE(PhotoInspector::pressable({400, 10}, R));
    EXPECT_FALSE(PhotoInspector::pressable({10, 300}, R));
}

TEST(InspectorGeometry, TurnsPressAndReleaseIntoChoices) {
    const geo::Rect R{{0, 0}, {400, 300}};
    struct Case {
        const char* name;
        geo::Point from, to;
        std::optional<SubjectChoice> expected;
    };
    // In the first case press and release are 2.2 points apart, under the limit of 4, so it is a
    // click. The choice takes the press point: 100 / 400 = 0.25 across and (300 − 200) / 300 = 1/3
    // down. A drag spans both points, and its release is first clamped to the photo: (500, −20)
    // becomes (400, 0), which gives 300 / 400 by 200 / 300.
    const Case cases[] = {
        {"Click", {100, 200}, {102, 201}, SubjectChoice::subject({0.25, 1.0 / 3})},
        {"Drag", {100, 200}, {300, 50}, SubjectChoice::crop({{0.25, 1.0 / 3}, {0.5, 0.5}})},
        {"Clamped",
         {100, 200},
         {500, -20},
         SubjectChoice::crop({{0.25, 1.0 / 3}, {0.75, 2.0 / 3}})},
        // 11.2 points long, 10/400 by 5/300 of the photo.
        {"TooSmall", {100, 200}, {110, 205}, std::nullopt},
        // Exactly 4 points is a drag: too small a crop, not a click.
        {"FourPoints", {100, 200}, {104, 200}, std::nullopt},
        {"JustUnderFour", {100, 200}, {103.99, 200}, SubjectChoice::subject({0.25, 1.0 / 3})},
        {"PressOutside", {-5, 200}, {300, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = PhotoInspector::choice(c.from, c.to, R);
        // An assertion, because the lines below read both values. Where neither side has a choice,
        // there is nothing more to compare.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        ASSERT_EQ(got->kind(), c.expected->kind()) << c.name;
        // Clicks are compared almost exactly, which tells the press point from the release: 102 /
        // 400 would be 0.255. Crops go through `near`, within 0.01 of the photo.
        if (const auto p = got->point()) {
            EXPECT_NEAR(p->x, c.expected->point()->x, 1e-12) << c.name;
            EXPECT_NEAR(p->y, c.expected->point()->y, 1e-12) << c.name;
        } else {
            EXPECT_TRUE(near(*got->rect(), *c.expected->rect())) << c.name;
        }
    }
}

// ---- The view, with a fake analysis

Sculpture cutoutSculpture(double width = 1) {
    // The box's width serves as a mark: a test gives each sculpture its own width and later reads
    // it from the preview to learn which one is shown. The origin selects the wording of the
    // status line.
    return Sculpture{
        scene::Node::make(scene::Geometry::box(width, 1, 1)),
        Sculpture::Origin(Sculpture::Origin::Cutout{
            SubjectPixels{}, *gfx::Image::fromQImage(QImage(2, 2, QImage::Format_RGB32))}),
        {{0.1, 0.2}, {0.5, 0.4}}};
}
Sculpture charmSculpture() {
    return Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1)),
                     Sculpture::Origin(SceneCharm{}),
                     {{0, 0}, {1, 1}}};
}
Sculpture fittedSculpture() {
    return Sculpture{scene::Node::make(scene::Geometry::box(1, 1, 1)),
                     Sculpture::Origin(MeasuredObject(TakeoutFit(
                         TakeoutFit::Kind::coffee, {{0.1, 0.31}, {0.57, 0.31}}, 0.5, 0x283C64))),
                     {{0.1, 0.31}, {0.57, 0.31}}};
}

// The inspector's analysis: answers each call after `delay` ms with `result(choice)`, and a
// stopped call with `unavailable`, as the real actor does. Answers not given by the end of a
// test never come.
struct FakeSculptor {
    std::function<Skippable<Sculpture>(const SubjectChoice&)> result =
        [](const SubjectChoice&) -> Skippable<Sculpture> { return cutoutSculpture(); };
    // Even with no delay the answer waits for the event loop, so after a click the inspector is
    // still analysing until the test calls `settle`.
    int delay = 0;
    std::vector<SubjectChoice> calls;
    int replies = 0;
    // Owns the pending timers: when the fake goes, they go with it and can't call into a destroyed
    // object.
    QObject context;

    PhotoInspector::Analysis analysis() {
        return [this](const Photo&, const SubjectChoice& choice, std::stop_token stop,
                      PhotoAnalysis::Reply reply) {
            calls.push_back(choice);
            // The answer is worked out at the call, not when the timer fires, so a test may change
            // `result` without altering answers already on their way.
            Skippable<Sculpture> answer = result(choice);
            QTimer::singleShot(delay, &context, [this, stop, reply, answer]() mutable {
                // Counted for stopped calls too; otherwise `settle` would wait for them until its
                // time limit. The stop is looked at only now, so a stop requested during the delay
                // still counts.
                ++replies;
                reply(stop.stop_requested() ? Skippable<Sculpture>(SkipReason::unavailable)
                                            : std::move(answer));
            });
        };
    }
    // Runs the event loop until every call has been answered.
    void settle() const {
        QElapsedTimer clock;
        clock.start();
        // Gives up after 5 s, so a lost answer fails a test instead of hanging it. The counts are
        // totals over the fixture's life: a test that clears `calls` must reset `replies` too
        // before it settles another call, or the loop ends early.
        while (replies < int(calls.size()) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Runs what the last reply may have posted.
        QCoreApplication::processEvents();
    }
};

class InspectorTest : public ::testing::Test {
protected:
    InspectorTest() {
        test::application();
        // The picture has the same 4:3 shape as the 4000 × 3000 size that `open` reports, so the
        // fitted rectangle is the same for either. Its plain colour is what the pixel test looks
        // for.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 200));
        image.save(QString::fromStdString((temp / "cup.png").string()), "PNG");
        QImage other(40, 30, QImage::Format_RGB32);
        other.fill(qRgb(200, 90, 40));
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png",
                                 "h.png", "i.png", "j.png", "k.png"})
            other.save(QString::fromStdString((temp / name).string()), "PNG");
    }

    // The inspector of cup.png at 700 × 560 (the photo at R = (83.33, 148, 533.33, 400)).
    PhotoInspector& open(SubjectChoice choice = SubjectChoice::automatic(), bool regenerate = false,
                         std::optional<Keepsake> kind = std::nullopt, std::string caption = "",
                         std::vector<files::FileURL> related = {},
                         std::optional<Sculpture> sculpture = std::nullopt) {
        // May be called several times in a test: the new inspector replaces the old one, while the
        // fake and the collected lists carry on.
        Photo photo(temp.url("cup.png"), 0, 1);
        photo.kind = kind;
        photo.sculpture = std::move(sculpture);
        auto lights = scene::Node::make();
        auto lit = scene::Node::make();
        // One child carries a light and the next does not, so the lighting test can count lights
        // among the nodes of the miniature's scene.
        lit->setLight(std::make_shared<scene::Light>());
        lights->addChild(lit);
        lights->addChild(scene::Node::make());
        PhotoInspector::Stage stage{
            .sceneRoot = lights,
            .templates = {{Keepsake::lantern, scene::Node::make(scene::Geometry::box(2, 1, 1))}},
            .figure = [](std::shared_ptr<scene::Node> model) -> std::shared_ptr<scene::Node> {
                // A model without height gives no figure. The test is written as a negation so
                // that bounds that are not numbers are refused as well.
                if (!(model->boundingBox().max.y > model->boundingBox().min.y)) return nullptr;
                auto outer = scene::Node::make();
                outer->addChild(model);
                return outer;
            },
        };
        view = std::make_unique<PhotoInspector>(
            PhotoInspector::Contents{
                .image = QImage(QString::fromStdString((temp / "cup.png").string())),
                .imageSize = {4000, 3000},
                .photo = photo,
                .choice = choice,
                .caption = std::move(caption),
                .related = std::move(related),
                .regenerate = regenerate,
            },
            std::move(stage), fake.analysis(),
            PhotoInspector::Callbacks{
                .apply =
                    [this](const SubjectChoice& c, const std::optional<Sculpture>& s) {
                        // Keeps only whether a sculpture came with the choice, which is enough to
                        // tell a frame from a keepsake.
                        applied.emplace_back(c, s.has_value());
                    },
                .saveStory =
                    [this](const std::string& caption, const std::vector<files::FileURL>& urls) {
                        saved.emplace_back(caption, urls);
                    },
                .openRelated = [this](const files::FileURL& url) { opened.push_back(url); },
            });
        // The size must stay 700 × 560: the photo's rectangle follows from it, and `qt` flips y
        // with the same height.
        view->resize(700, 560);
        view->show();
        return *view;
    }

    // Pointer events at y-up view points.
    QPoint qt(geo::Point p) const { return QPoint(int(p.x), int(560 - p.y)); }
    void click(geo::Point at) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, qt(at)); }
    void drag(geo::Point from, geo::Point to) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, qt(from));
        // A move event names no button as its cause but lists the left one as held, which is how a
        // drag differs from a mere hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(qt(to)), view->mapToGlobal(QPointF(qt(to))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &move);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, qt(to));
    }
    // Segment 1 is subject, 2 is crop and 3 is frame.
    void pressSegment(int index) { QTest::mouseClick(view->segment(index), Qt::LeftButton); }
    std::string status() const { return view->statusText().toStdString(); }
    int figures() const { return int(view->miniature()->figureHolder()->childNodes().size()); }

    test::TempFolder temp;
    // Declared before `view` and so destroyed after it: the inspector's analysis points into this
    // object.
    FakeSculptor fake;
    std::unique_ptr<PhotoInspector> view;
    std::vector<std::pair<SubjectChoice, bool>> applied;
    std::vector<std::pair<std::string, std::vector<files::FileURL>>> saved;
    std::vector<files::FileURL> opened;
};

TEST_F(InspectorTest, ShowsEveryStatusRow) {
    // Rows 6 and 7: an automatic photo without a keepsake, then one with its applied cut-out.
    open();
    EXPECT_EQ(status(), "Select an object or choose Frame.");
    EXPECT_EQ(view->status()->toolTip().toStdString(), status());
    open(SubjectChoice::automatic(), false, std::nullopt, "", {}, cutoutSculpture());
    EXPECT_EQ(status(), "Click or drag around an inanimate object.");

    // Rows 3 and 8: analysing a click, then its cut-out.
    fake.delay = 5;
    // The answer is still on its way here, so the waiting text shows and there is nothing to apply
    // yet.
    click({300, 300});
    EXPECT_EQ(status(), "Shaping the miniature...");
    EXPECT_FALSE(view->applyButton()->isEnabled());
    fake.settle();
    EXPECT_EQ(status(), "Choose Apply to keep this miniature.");
    EXPECT_TRUE(view->applyButton()->isEnabled());
    EXPECT_TRUE(view->resetButton()->isEnabled());

    // Rows 4 and 5: a measured fit and a scene charm.
    fake.result = [](const SubjectChoice&) -> Skippable<Sculpture> { return fittedSculpture(); };
    // This click and those after it land on different points, so each makes a new choice. The new
    // `result` is set beforehand, as the fake works out its answer during the click.
    click({200, 250});
    fake.settle();
    EXPECT_EQ(status(), view->preview()->origin.get<MeasuredObject>()->title() +
                            " measured from the photo. Hidden parts are estimated.");
    fake.result = [](const SubjectChoice&) -> Skippable<Sculpture> { return charmSculpture(); };
    click({210, 250});
    fake.settle();
    EXPECT_EQ(status(), SceneCharm{}.title() + " inspired by the scene. No photo pixels.");

    // Row 2: a skip reason is the hint, and there is no preview to apply.
    fake.result = [](const SubjectChoice&) -> Skippable<Sculpture> { return SkipReason::living; };
    click({220, 250});
    fake.settle();
    EXPECT_EQ(status(), "Pets, animals, and plants stay as photos");
    EXPECT_FALSE(view->preview());
    EXPECT_FALSE(view->applyButton()->isEnabled());

    // Row 9: frame, with the frame preview in place of the miniature.
    pressSegment(3);
    EXPECT_EQ(status(), "This photo stays in a private frame.");

    // Row 1: a built-in keepsake.
    open(SubjectChoice::automatic(), false, Keepsake::lantern);
    // The built-in keepsake decides the text alone, although the choice is the same automatic one
    // as in the first row.
    EXPECT_EQ(status(), "Prepared demo keepsakes keep their own models.");
}

TEST_F(InspectorTest, SkipReasonsAreTheStatusLinesMessages) {
    const std::pair<SkipReason, const char*> messages[] = {
        {SkipReason::unavailable, "Subject detection couldn't run on this photo"},
        {SkipReason::frame, "You chose to keep this as a framed photo"},
        {SkipReason::noSubject, "No single subject stands apart from the background"},
        {SkipReason::cutOff, "The subject runs off the edge of the photo"},
        {SkipReason::size, "The subject is too small or too thin to carve"},
        {SkipReason::people, "Possible person or hand in the selection"},
        {SkipReason::living, "Pets, animals, and plants stay as photos"},
        {SkipReason::unsupported, "This doesn't look like an object Quorvel can carve"},
    };
    // The texts are compared word for word, since a skipped analysis shows them unchanged as the
    // status line.
    for (const auto& [reason, text] : messages)
        EXPECT_EQ(PhotoInspector::skipMessage(reason), text);
}

TEST_F(InspectorTest, ClicksAndDragsBecomeChoices) {
    open();
    const geo::Rect R = view->imageRect();
    EXPECT_TRUE(near(R, {{83.33, 148}, {533.33, 400}}));
    // A click a quarter across and a quarter down.
    click({R.minX() + R.width() / 4, R.maxY() - R.height() / 4});
    ASSERT_EQ(view->pending().kind(), SubjectChoice::Case::subject);
    // `qt` drops fractions, so the click lands up to a pixel off. One pixel is 1/533 of the width
    // or 1/400 of the height, well within 0.01.
    EXPECT_NEAR(view->pending().point()->x, 0.25, 0.01);
    EXPECT_NEAR(view->pending().point()->y, 0.25, 0.01);
    EXPECT_EQ(view->segment(1)->isChecked(), true);
    fake.settle();

    drag({R.minX() + 10, R.maxY() - 10}, {R.midX(), R.midY()});
    ASSERT_EQ(view->pending().kind(), SubjectChoice::Case::crop);
    EXPECT_TRUE(view->segment(2)->isChecked());
    fake.settle();

    // Too small a drag: the hint, and the choice stays.
    const SubjectChoice before = view->pending();
    // The drag is 11.2 points long, too far for a click, but covers only 0.019 by 0.0125 of the
    // photo.
    drag({R.midX(), R.midY()}, {R.midX() + 10, R.midY() + 5});
    EXPECT_EQ(status(), "Drag a larger area around the subject.");
    EXPECT_EQ(view->pending(), before);

    // A press outside the photo, dragged into it, does nothing.
    const auto calls = fake.calls.size();
    // x = 40 lies inside the image area, which starts at 12, but left of the photo, which starts
    // at 83.33. Where the press lands decides, not where the drag ends.
    drag({40, 300}, {R.midX(), R.midY()});
    EXPECT_EQ(view->pending(), before);
    EXPECT_EQ(fake.calls.size(), calls);
}

TEST_F(InspectorTest, OnlyTheLastOfTwoQuickClicksShows) {
    open();
    fake.delay = 20;
    fake.result = [](const SubjectChoice& c) -> Skippable<Sculpture> {
        // The first click's keepsake is wide, the second's narrow.
        return cutoutSculpture(c.point()->x < 0.5 ? 3 : 1);
    };
    click({150, 300});
    click({500, 300});
    // Both clicks were analysed, so it is the first answer that must be dropped, not the first
    // call that was spared.
    ASSERT_EQ(fake.calls.size(), 2u);
    fake.settle();
    ASSERT_TRUE(view->preview());
    const scene::Bounds box = view->preview()->model->boundingBox();
    EXPECT_EQ(box.max.x - box.min.x, 1);
    EXPECT_EQ(status(), "Choose Apply to keep this miniature.");
    // The new figure replaces what the holder had instead of joining it.
    EXPECT_EQ(figures(), 1);
}

TEST_F(InspectorTest, LateResultsChangeNothing) {
    // For a choice no longer pending: the click's result arrives after "Frame" was chosen.
    open();
    fake.delay = 10;
    click({300, 300});
    pressSegment(3);
    fake.settle();
    EXPECT_FALSE(view->preview());
    EXPECT_EQ(status(), "This photo stays in a private frame.");

    // After the page closed.
    click({300, 300});
    // The timer belongs to the fake, not to the inspector, so the reply still arrives after the
    // inspector is gone and must not touch it. The count of 2 shows that it did arrive.
    view.reset();
    fake.settle();
    EXPECT_EQ(fake.replies, 2);
}

TEST_F(InspectorTest, SubjectAndCropSegmentsOnlyHint) {
    open();
    pressSegment(1);
    EXPECT_EQ(status(), "Click an inanimate object.");
    EXPECT_TRUE(view->segment(1)->isChecked());
    pressSegment(2);
    EXPECT_EQ(status(), "Drag around an object without hands or faces.");
    EXPECT_TRUE(view->segment(2)->isChecked());
    EXPECT_TRUE(fake.calls.empty());
    // The segment is checked, but the choice stays automatic until a click or drag names a place
    // in the photo.
    EXPECT_EQ(view->pending(), SubjectChoice::automatic());
    // The next click analyses.
    click({300, 300});
    EXPECT_EQ(fake.calls.size(), 1u);
}

TEST_F(InspectorTest, FrameAppliesWithoutAnalysis) {
    open(SubjectChoice::automatic(), false, std::nullopt, "", {}, cutoutSculpture());
    EXPECT_EQ(figures(), 1);
    pressSegment(3);
    EXPECT_TRUE(fake.calls.empty());
    // Frame preview and miniature take turns: the one is shown as the other is hidden.
    EXPECT_FALSE(view->framed()->isHidden());
    EXPECT_TRUE(view->miniature()->isHidden());
    ASSERT_TRUE(view->applyButton()->isEnabled());
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, SubjectChoice::frame());
    // No sculpture goes along with a frame, although the inspector was opened with one.
    EXPECT_FALSE(applied[0].second);
    EXPECT_EQ(status(), "Saved. This photo stays in a frame.");
    // The pending choice is now the applied one, so there is nothing left to apply or to go back
    // from.
    EXPECT_FALSE(view->applyButton()->isEnabled());
    EXPECT_FALSE(view->resetButton()->isEnabled());
}

TEST_F(InspectorTest, ApplyingAKeepsakeStoresIt) {
    open();
    click({300, 300});
    fake.settle();
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first.kind(), SubjectChoice::Case::subject);
    EXPECT_TRUE(applied[0].second);
    EXPECT_EQ(status(), "Saved to the collection book.");
    EXPECT_TRUE(view->appliedSculpture());
    // Applying again changes nothing.
    view->applyChoice();
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(InspectorTest, ResetShowsTheAppliedKeepsakeWithoutAnalysis) {
    // The applied cut-out is 2 wide and the fake's default is 1, so the width after the reset
    // tells which one is shown.
    open(SubjectChoice::crop({{0.1, 0.1}, {0.5, 0.5}}), false, std::nullopt, "", {},
         cutoutSculpture(2));
    click({300, 300});
    fake.settle();
    ASSERT_EQ(fake.calls.size(), 1u);
    QTest::mouseClick(view->resetButton(), Qt::LeftButton);
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(view->pending(), view->applied());
    ASSERT_TRUE(view->preview());
    const scene::Bounds box = view->preview()->model->boundingBox();
    EXPECT_EQ(box.max.x - box.min.x, 2);
    // The segment follows the choice back from subject to crop.
    EXPECT_TRUE(view->segment(2)->isChecked());
    EXPECT_EQ(status(), "Click or drag around an inanimate object.");
}

TEST_F(InspectorTest, RegeneratingMakesTheAppliedKeepsake) {
    open(SubjectChoice::automatic(), true);
    // The analysis starts by itself on opening, without a click.
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(status(), "Shaping the miniature...");
    fake.settle();
    // The result counts as applied straight away, which is why the button below has nothing to
    // offer.
    EXPECT_TRUE(view->appliedSculpture());
    EXPECT_EQ(status(), "Click or drag around an inanimate object.");
    EXPECT_FALSE(view->applyButton()->isEnabled());

    // A framed choice is never analysed, even when regenerating.
    fake.calls.clear();
    open(SubjectChoice::frame(), true);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(InspectorTest, MiniatureIsLitAndScaledToTheFigure) {
    open(SubjectChoice::automatic(), false, std::nullopt, "", {}, cutoutSculpture(4));
    const auto& root = *view->miniature()->root();
    int lights = 0;
    for (const auto& child : root.childNodes()) lights += child->light() ? 1 : 0;
    EXPECT_EQ(lights, 1);
    EXPECT_EQ(view->miniature()->figureHolder()->childNodes()[0]->eulerAngles().y, -0.3);
    const auto& camera = *view->miniature()->camera();
    EXPECT_EQ(camera.position(), (geo::Vec3d{0, 0, 3}));
    EXPECT_TRUE(camera.camera()->usesOrthographicProjection);
    // 0.6 × the holder's width: the figure of a 4-wide box turned by 0.3 about y.
    EXPECT_NEAR(camera.camera()->orthographicScale, 0.6 * (4 * std::cos(0.3) + std::sin(0.3)),
                1e-9);
}

TEST_F(InspectorTest, BuiltInKeepsakeHasNoChoice) {
    // Opened with regeneration on, to show that a built-in keepsake is not analysed even then.
    open(SubjectChoice::automatic(), true, Keepsake::lantern);
    EXPECT_TRUE(view->choices()->isHidden());
    EXPECT_FALSE(view->choices()->isEnabled());
    EXPECT_TRUE(view->applyButton()->isHidden());
    EXPECT_TRUE(view->resetButton()->isHidden());
    EXPECT_TRUE(fake.calls.empty());
    // The template's figure, and clicks change nothing.
    EXPECT_EQ(figures(), 1);
    click({300, 300});
    // Goes past the hidden segments: the method must refuse by itself too.
    view->choose(3);
    EXPECT_EQ(view->pending(), SubjectChoice::automatic());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(status(), "Prepared demo keepsakes keep their own models.");
}

TEST_F(InspectorTest, MarksThePendingChoice) {
    // Draw the view and look at pixels: the crop's outside is dimmed, its inside is not.
    open(SubjectChoice::crop({{0.25, 0.25}, {0.5, 0.5}}));
    const QImage drawn = view->grab().toImage();
    const geo::Rect R = view->imageRect();
    const auto pixel = [&](geo::Point p) { return drawn.pixelColor(qt(p)); };
    // The centre of the photo lies within the crop, which runs from 0.25 to 0.75, and keeps the
    // picture's own colour. The outside point is 20 points in from the top left corner, where the
    // blue of 200 must fall below 130.
    const QColor inside = pixel({R.midX(), R.midY()});
    const QColor outside = pixel({R.minX() + 20, R.maxY() - 20});
    EXPECT_EQ(inside, QColor(90, 140, 200));
    EXPECT_LT(outside.blue(), 130);
}

TEST_F(InspectorTest, CaptionsAreCutAndSavedTrimmed) {
    open(SubjectChoice::automatic(), false, std::nullopt, std::string(130, 'a') + "   ");
    EXPECT_EQ(view->savedCaption(), std::string(120, 'a'));
    EXPECT_EQ(view->captionField()->text().toStdString(), std::string(120, 'a'));
    // The caption was cut on opening, but the cut text counts as the saved one, so opening alone
    // is no edit.
    EXPECT_FALSE(view->saveButton()->isEnabled());

    // Spaces at the ends are no change.
    view->captionField()->setText(QString(120, 'a') + "  ");
    EXPECT_FALSE(view->saveButton()->isEnabled());

    // A 300-character paste keeps its first 120.
    view->captionField()->clear();
    // `insert` works like a paste at the cursor, so the field's own limit applies.
    view->captionField()->insert(QString(300, 'b'));
    EXPECT_EQ(view->captionField()->text(), QString(120, 'b'));
    // Typing a 121st character.
    QTest::keyClick(view->captionField(), Qt::Key_C);
    EXPECT_EQ(view->captionField()->text(), QString(120, 'b'));

    // Spaces and line breaks only save an empty caption.
    view->captionField()->setText(QStringLiteral("  \u00A0 "));
    ASSERT_TRUE(view->saveButton()->isEnabled());
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].first, "");
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Saving made the empty caption the saved one, so a direct call finds no change and reports
    // nothing.
    view->saveMemory();
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(InspectorTest, RelatedPhotosAreAtMostEightDistinctOthers) {
    const auto url = [&](const char* name) { return temp.url(name); };
    open(SubjectChoice::automatic(), false, std::nullopt, "",
         {url("a.png"), url("b.png"), url("c.png")});
    ASSERT_EQ(view->relatedButtons().size(), 3u);
    EXPECT_FALSE(view->addButton()->isHidden());
    // The photo itself (by another road) and a duplicate are skipped; then 5 fit.
    const files::FileURL itself = files::FileURL::fromPath(temp.url().path() + "/sub/../cup.png");
    // Three are there already, so d, e, f, g and h fill the list to 8, and i, j and k are left
    // out. The add button hides once the list is full.
    view->addRelated({itself, url("a.png"), url("d.png"), url("e.png"), url("f.png"), url("g.png"),
                      url("h.png"), url("i.png"), url("j.png"), url("k.png")});
    ASSERT_EQ(view->relatedURLs().size(), 8u);
    EXPECT_EQ(view->relatedURLs()[3], url("d.png"));
    EXPECT_EQ(view->relatedURLs()[7], url("h.png"));
    EXPECT_TRUE(view->addButton()->isHidden());
    EXPECT_EQ(view->relatedButtons().size(), 8u);

    // Follows the three photos given at the start, so it is d.png, the first one added. Its
    // tooltip keeps the extension, its accessible name does not.
    QToolButton* fourth = view->relatedButtons()[3];
    EXPECT_EQ(fourth->toolTip(), QStringLiteral("d.png"));
    EXPECT_EQ(fourth->accessibleName(), QStringLiteral("Open d"));
    QTest::mouseClick(fourth, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], url("d.png"));

    // Remove then save writes the shorter list.
    ASSERT_EQ(fourth->actions().size(), 1);
    EXPECT_EQ(fourth->actions()[0]->text(), QStringLiteral("Remove from Memory"));
    // Triggers the menu action itself, without opening a menu. With 7 left there is room again, so
    // the add button returns.
    fourth->actions()[0]->trigger();
    EXPECT_EQ(view->relatedURLs().size(), 7u);
    EXPECT_FALSE(view->addButton()->isHidden());
    view->saveMemory();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].second.size(), 7u);
    EXPECT_EQ(std::count(saved[0].second.begin(), saved[0].second.end(), url("d.png")), 0);
}

TEST_F(InspectorTest, ReaddingALinkMovesItToTheEnd) {
    const auto url = [&](const char* name) { return temp.url(name); };
    open(SubjectChoice::automatic(), false, std::nullopt, "", {url("a.png"), url("b.png")});
    // Removing and adding turns a, b into b, a. The same photos in another order still differ from
    // the saved list, so saving stays possible.
    view->removeRelatedPhoto(0);
    EXPECT_TRUE(view->saveButton()->isEnabled());
    view->addRelated({url("a.png")});
    EXPECT_EQ(view->relatedURLs(), (std::vector<files::FileURL>{url("b.png"), url("a.png")}));
    EXPECT_TRUE(view->saveButton()->isEnabled());
    // There is no tenth photo; an index past the end leaves the list as it is.
    view->removeRelatedPhoto(9);
    EXPECT_EQ(view->relatedURLs().size(), 2u);
}

TEST_F(InspectorTest, TenRelatedAtCreationKeepEight) {
    std::vector<files::FileURL> ten;
    for (const char* name :
         {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "h.png", "i.png", "j.png"})
        ten.push_back(temp.url(name));
    open(SubjectChoice::automatic(), false, std::nullopt, "", ten);
    EXPECT_EQ(view->relatedURLs().size(), 8u);
    EXPECT_TRUE(view->addButton()->isHidden());
    // As with a caption that is too long, the list cut to 8 is taken as the saved state, so the
    // inspector opens without a change to save.
    EXPECT_FALSE(view->saveButton()->isEnabled());
}

}  // namespace
}  // namespace qv
