// Album views in a temporary folder and two-sided matching of wrap-around views.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "main/analysis/AlbumViews.h"
#include "main/analysis/Sculptor.h"
#include "main/keepsakes/objects/CanModel.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "tests/main/analysis/ScriptedVision.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A panorama of a label: colour bands that vary with the angle (degrees) and the row fraction.
std::array<std::uint8_t, 3> label(double degrees, double row) {
    // The bands make 3, 5 and 7 whole cycles per turn, so the label closes without a seam at
    // ±180°. Values stay within 128 ± 100, that is 28 to 228, so the clamp never flattens a band.
    const double a = degrees * std::numbers::pi / 180;
    const auto channel = [](double v) { return std::uint8_t(std::clamp(v, 0.0, 255.0)); };
    return {channel(128 + 100 * std::sin(3 * a + 2 * row)),
            channel(128 + 100 * std::sin(5 * a - 3 * row + 1)),
            channel(128 + 100 * std::cos(7 * a + row))};
}

// The wrap-around texture of the label turned by `turn` degrees: column angle b shows the
// label's angle b + turn.
std::vector<std::uint8_t> texture(std::int64_t w, std::int64_t h, double turn) {
    std::vector<std::uint8_t> rgba(std::size_t(4 * w * h));
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            // Samples at pixel centres. With w = 360 and no turn, column 0 is −179.5° and column
            // 180 is 0.5°; with a turn of 40 column 180 shows the label at 40.5°.
            const auto c =
                label(((double(x) + 0.5) / double(w) - 0.5) * 360 + turn, double(y) / double(h));
            std::uint8_t* p = &rgba[std::size_t(4 * (y * w + x))];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }
    return rgba;
}

RoundView view(double turn, std::string kind = "can", double aspect = 0.5) {
    // With 360 columns one column is one degree, so offsets and column numbers in the tests read
    // directly as angles.
    return RoundView{std::move(kind), aspect, 360, 96, texture(360, 96, turn)};
}

RoundView flat(std::array<std::uint8_t, 3> c, std::int64_t w = 360, std::int64_t h = 96) {
    std::vector<std::uint8_t> rgba(std::size_t(4 * w * h), 255);
    // Writes three bytes out of every four; alpha keeps the 255 from the fill.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        std::copy(c.begin(), c.end(), rgba.begin() + i);
    return RoundView{"can", 0.5, w, h, rgba};
}

// A keepsake root named `name` holding a body whose first material shows `image`.
std::shared_ptr<scene::Node> keepsake(const std::string& name, const gfx::Image& image,
                                      int bodies = 1) {
    auto root = scene::Node::make();
    root->setName(name);
    for (int i = 0; i < bodies; ++i) {
        auto geometry = scene::Geometry::box(0.5, 1, 0.5, 0);
        auto material = std::make_shared<scene::Material>();
        material->diffuse.set(image);
        geometry->setMaterials({material});
        auto body = scene::Node::make(geometry);
        // RoundView::of() and the tests find the textured part by this name; under another name
        // the keepsake has no view.
        body->setName("body");
        root->addChild(body);
    }
    return root;
}

gfx::Image image(std::int64_t w, std::int64_t h) {
    return *gfx::Image::fromRGBA(texture(w, h, 0), w, h);
}

Sculpture sculpture(std::shared_ptr<scene::Node> model) {
    // The cutout carries default pixels, enough where only the model or a ready-made view counts.
    // photographedCan() fills in real ones.
    return Sculpture{
        std::move(model),
        Sculpture::Origin(Sculpture::Origin::Cutout{SubjectPixels{}, test::photo(4, 4)}),
        {{0, 0}, {1, 1}}};
}

// The refusals each depart from an accepted case in one respect: a second bottle, 95 columns, 47
// rows, an unlisted root name, or a body under another name.
TEST(RoundViewOf, CansMugsAndSingleBottlesWithABodyTextureOfAtLeast96By48) {
    const auto can = RoundView::of(*keepsake("can", image(200, 100)));
    ASSERT_TRUE(can);
    EXPECT_EQ(can->kind, "can");
    EXPECT_EQ(can->width, 200);
    EXPECT_EQ(can->rgba.size(), 4u * 200 * 100);
    // This is the box's width over its height, 0.5 / 1. The image's own proportion would be 200 /
    // 100 = 2.
    EXPECT_DOUBLE_EQ(can->aspect, 0.5);
    EXPECT_TRUE(RoundView::of(*keepsake("mug", image(96, 48))));
    EXPECT_TRUE(RoundView::of(*keepsake("bottles", image(96, 48))));
    EXPECT_FALSE(RoundView::of(*keepsake("bottles", image(96, 48), 2)));
    EXPECT_FALSE(RoundView::of(*keepsake("can", image(95, 200))));
    EXPECT_FALSE(RoundView::of(*keepsake("can", image(200, 47))));
    EXPECT_FALSE(RoundView::of(*keepsake("vase", image(200, 100))));
    auto noBody = keepsake("can", image(200, 100));
    noBody->childNodes().front()->setName("label");
    EXPECT_FALSE(RoundView::of(*noBody));
}

// Gives each test a real folder, since the views depend on the state of the files on disk, such as
// their size or being a link.
struct AlbumViewsTest : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("quorvel-albumviews-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left; an old link.jpg,
        // for one, would make create_symlink throw.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writing a name a second time replaces the file, so other content changes its size: "photo"
    // is 5 bytes, "a longer photo" 14.
    fs::path photo(const std::string& name, const std::string& content = "photo") {
        const fs::path path = folder / name;
        std::ofstream(path) << content;
        return path;
    }
    // The default of 96 × 48 is the smallest texture that still gets a view.
    std::map<fs::path, Sculpture> keepsakes(const std::vector<fs::path>& paths, std::int64_t w = 96,
                                            std::int64_t h = 48) {
        std::map<fs::path, Sculpture> result;
        for (const auto& p : paths) result.emplace(p, sculpture(keepsake("can", image(w, h))));
        return result;
    }
    // Lists the views in the order they are held, oldest first, which is also the order in which
    // they are evicted.
    static std::vector<fs::path> urls(const AlbumViews& views) {
        std::vector<fs::path> result;
        for (const auto& e : views.recent) result.push_back(e.url);
        return result;
    }
};

TEST_F(AlbumViewsTest, AddsInPathOrderAndDropsChangedAndReanalysedPhotos) {
    const auto b = photo("b.jpg"), a = photo("a.jpg"), c = photo("c.jpg");
    AlbumViews views;
    // The arguments are the keepsakes just analysed, the whole album, and the photos visited. The
    // map sorts its keys, so a comes before b although b was named first.
    auto kept = views.update(keepsakes({b, a}), {a, b, c}, {});
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(urls(views), (std::vector<fs::path>{a, b}));

    // Touched: a new size drops its view even though this load did not analyse it.
    photo("a.jpg", "a longer photo");
    kept = views.update({}, {a, b, c}, {});
    EXPECT_EQ(urls(views), (std::vector<fs::path>{b}));

    // b analysed again: its new view is the newest; c visited without a view.
    views.update(keepsakes({c}), {a, b, c}, {});
    EXPECT_EQ(urls(views), (std::vector<fs::path>{b, c}));
    std::map<fs::path, Sculpture> plain;
    plain.emplace(c, sculpture(scene::Node::make()));
    // c counts as visited but brings no keepsake, so its earlier view goes. b is analysed again
    // and its view is replaced, not doubled.
    views.update(keepsakes({b}), {a, b, c}, {c});
    EXPECT_EQ(urls(views), (std::vector<fs::path>{b}));

    // Gone from the album, then an empty album.
    views.update(keepsakes({a}), {a}, {});
    EXPECT_EQ(urls(views), (std::vector<fs::path>{a}));
    EXPECT_TRUE(views.update({}, {}, {}).empty());
    EXPECT_TRUE(views.recent.empty());
}

TEST_F(AlbumViewsTest, SymbolicLinkGetsNoView) {
    // The target is an ordinary file like those that get views elsewhere, so the link itself is
    // the ground for refusal.
    const auto target = photo("target.jpg");
    const auto link = folder / "link.jpg";
    fs::create_symlink(target, link);
    AlbumViews views;
    EXPECT_TRUE(views.update(keepsakes({link}), {link}, {}).empty());
}

TEST_F(AlbumViewsTest, TheTwentyFifthViewAndTheByteCapEvictTheOldest) {
    std::vector<fs::path> paths;
    // Numbering from 100 makes the names sort as text in the order of their numbers; counted from
    // 0, p10 would come before p2. The tests below rely on this to know which view is the oldest.
    for (int i = 0; i < 25; ++i) paths.push_back(photo("p" + std::to_string(100 + i) + ".jpg"));
    AlbumViews views;
    views.update(keepsakes(std::vector(paths.begin(), paths.begin() + 24)), paths, {});
    EXPECT_EQ(views.recent.size(), 24u);
    views.update(keepsakes({paths[24]}), paths, {});
    ASSERT_EQ(views.recent.size(), 24u);
    // p100 was the oldest and had to go, which leaves p101 in front.
    EXPECT_EQ(views.recent.front().url, paths[1]);

    // Three textures of 2048 × 1024 are exactly the cap; a fourth goes past it.
    AlbumViews large;
    // At 4 bytes a pixel each texture takes 8 MiB, so three make 24 MiB. The limit of 24 views is
    // far off here, so the bytes alone decide.
    large.update(keepsakes({paths[0], paths[1], paths[2]}, 2048, 1024), paths, {});
    EXPECT_EQ(large.recent.size(), 3u);
    large.update(keepsakes({paths[3]}, 2048, 1024), paths, {});
    EXPECT_EQ(urls(large), (std::vector<fs::path>{paths[1], paths[2], paths[3]}));
}

TEST(RoundViewOffset, FindsTheTurnBetweenTwoSidesOfOneLabel) {
    // What view(0) shows at angle θ stands in view(40) at θ − 40. The result is the turn from the
    // receiver to the argument, so swapping the two flips its sign.
    EXPECT_EQ(view(0).offset(view(40)), 40);
    EXPECT_EQ(view(40).offset(view(0)), -40);
    EXPECT_FALSE(view(0).offset(view(10)));               // the same side
    EXPECT_FALSE(view(0).offset(view(40, "mug")));        // another kind
    EXPECT_FALSE(view(0).offset(view(40, "can", 0.54)));  // 8 % apart
    // A single colour looks the same at every turn, so it is no evidence for any of them.
    EXPECT_FALSE(flat({200, 30, 30}).offset(flat({200, 30, 30})));
    // Bodies without x extent: 0 / 0 is no proportion.
    EXPECT_FALSE(view(0, "can", 0).offset(view(40, "can", 0)));
}

TEST(RoundViewCombine, BlendsBeyond48DegreesAndTakesTheOtherSideFromSixtyEight) {
    // Plain red against plain blue lets each pixel of the result tell which view it came from.
    const RoundView a = flat({200, 30, 30}), b = flat({30, 30, 200});
    const auto model = keepsake("can", *gfx::Image::fromRGBA(a.rgba, a.width, a.height));
    // The turn is passed in by hand, because offset() finds none between flat views.
    const auto joined = a.combine(*model, b, 40);
    ASSERT_TRUE(joined);
    const auto body = joined->childNode("body", true);
    const gfx::Image* texture = body->geometry()->firstMaterial()->diffuse.image();
    ASSERT_TRUE(texture);
    EXPECT_TRUE(body->geometry()->firstMaterial()->emission.image());
    // Column x stands for θ = x + 0.5 − 180.
    EXPECT_EQ(texture->pixel(227, 10), (std::array<std::uint8_t, 4>{200, 30, 30, 255}));  // 47.5°
    EXPECT_EQ(texture->pixel(248, 10), (std::array<std::uint8_t, 4>{30, 30, 200, 255}));  // 68.5°
    const auto mid = texture->pixel(238, 10);                                             // 58.5°
    // 58.5° lies about halfway between 48° and 68°. Only a true mixture is asked for, so the exact
    // curve of the blend may change.
    EXPECT_GT(mid[0], 30);
    EXPECT_LT(mid[0], 200);
    // Only the side towards the turn is taken over. With a turn of +40° the far negative angles
    // keep the first view's red.
    EXPECT_EQ(texture->pixel(60, 10), (std::array<std::uint8_t, 4>{200, 30, 30, 255}));  // −119.5°
    // The kept model is untouched.
    EXPECT_EQ(model->childNode("body", true)
                  ->geometry()
                  ->firstMaterial()
                  ->diffuse.image()
                  ->pixel(248, 10)[0],
              200);
}

TEST(RoundViewCombine, DepthScaleOnlyForTurnsPastSinPointSixAndNeverForMugs) {
    RoundView a = flat({200, 30, 30}), b = flat({30, 30, 200});
    // A difference of 5 % in proportion gives the depth something to correct; with equal
    // proportions a scale of 1 would prove little.
    b.aspect = a.aspect * 1.05;
    const auto model = keepsake("can", *gfx::Image::fromRGBA(a.rgba, a.width, a.height));
    // sin 30° = 0.5 stays under the threshold of 0.6, while sin 40° ≈ 0.643 in the next call
    // passes it.
    EXPECT_EQ(a.combine(*model, b, 30)->scale().z, 1);
    const double z = a.combine(*model, b, 40)->scale().z;
    // The scale is held between √0.8 ≈ 0.894 and √1.25 ≈ 1.118, which are each other's
    // reciprocals.
    EXPECT_GT(z, std::sqrt(0.8));
    EXPECT_LE(z, std::sqrt(1.25));
    EXPECT_NE(z, 1);
    // The proportions and the 40° turn stay as they were for the can, so the kind alone accounts
    // for the missing scale and the missing emission image.
    a.kind = b.kind = "mug";
    const auto mug = keepsake("mug", *gfx::Image::fromRGBA(a.rgba, a.width, a.height));
    const auto joined = a.combine(*mug, b, 40);
    EXPECT_EQ(joined->scale().z, 1);
    EXPECT_FALSE(joined->childNode("body", true)->geometry()->firstMaterial()->emission.image());
}

TEST(Matching, PairsTwoViewsAndNotThree) {
    std::map<fs::path, Sculpture> keepsakes;
    std::map<fs::path, RoundView> views;
    for (const auto& [name, turn] : {std::pair{"a", 0.0}, std::pair{"b", 40.0}}) {
        // The views are handed over ready-made, so the models can all carry the same unturned
        // label.
        views.emplace(name, view(turn));
        keepsakes.emplace(name, sculpture(keepsake("can", image(360, 96))));
    }
    const auto joined = Sculptor::matching(keepsakes, views);
    EXPECT_EQ(joined.size(), 2u);

    // At 80° c stands 40° from b, just as a does on the other side. With b fitting two partners
    // nothing is joined, instead of one being chosen.
    views.emplace("c", view(80));
    keepsakes.emplace("c", sculpture(keepsake("can", image(360, 96))));
    EXPECT_TRUE(Sculptor::matching(keepsakes, views).empty());

    std::stop_source stop;
    stop.request_stop();
    // Takes c's view out again, so that the three-way case cannot be what empties the result; a
    // and b alone were joined above.
    views.erase("c");
    EXPECT_TRUE(Sculptor::matching(keepsakes, views, stop.get_token()).empty());
}

// A can of the label photographed from the front after turning it by `turn` degrees: pixel
// column x sees the cylinder at angle asin(u), u the column's offset from the axis in radii.
Sculpture photographedCan(double turn) {
    constexpr std::int64_t w = 100, h = 180;  // a grid, at most 192 on a side
    std::vector<std::uint8_t> rgba(std::size_t(4 * w * h));
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            // u runs from −0.99 in column 0 to 0.99 in column 99. It never reaches ±1, so asin
            // stays defined, and the photo covers about ±82° of the can.
            const double u = (double(x) + 0.5) / (w / 2.0) - 1;
            const auto c = label(std::asin(u) * 180 / std::numbers::pi + turn, double(y) / h);
            std::uint8_t* p = &rgba[std::size_t(4 * (y * w + x))];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }
    // The same pixels serve as the subject's grid and as the photo the model takes its texture
    // from.
    const SubjectPixels pixels{w, h, rgba, SubjectPixels::Form::can, std::nullopt};
    auto model = CanModel::make(pixels, *gfx::Image::fromRGBA(rgba, w, h));
    EXPECT_TRUE(model);
    return Sculpture{std::move(model),
                     Sculpture::Origin(Sculpture::Origin::Cutout{pixels, test::photo(4, 4)}),
                     {{0, 0}, {1, 1}}};
}

TEST(Matching, TwoCansBuiltFromOnePanoramaFortyDegreesApartAreJoined) {
    // Unlike the hand-made views above, these go through CanModel::make and RoundView::of, so the
    // test follows the whole way from pixels to joined models.
    const std::map<fs::path, Sculpture> keepsakes = {{"front", photographedCan(0)},
                                                     {"turned", photographedCan(40)}};
    std::map<fs::path, RoundView> views;
    for (const auto& [url, sculpture] : keepsakes) {
        auto view = RoundView::of(*sculpture.model);
        ASSERT_TRUE(view) << url;
        views.emplace(url, std::move(*view));
    }
    const auto w = views.at("front").offset(views.at("turned"));
    ASSERT_TRUE(w);
    // The texture comes from a foreshortened photo: an edge column covers about 6° of the can, a
    // middle one about 1.1°. The turn found may therefore be a few degrees off.
    EXPECT_NEAR(*w, 40, 4);
    const auto joined = Sculptor::matching(keepsakes, views);
    ASSERT_EQ(joined.size(), 2u);
    for (const auto& [url, model] : joined) {
        EXPECT_EQ(model->name(), "can") << url;
        // A changed texture shows that each model took in something of the other side; an
        // unchanged copy under the right name would fail here.
        EXPECT_NE(model->childNode("body", true)
                      ->geometry()
                      ->firstMaterial()
                      ->diffuse.image()
                      ->rgbaBytes(),
                  keepsakes.at(url)
                      .model->childNode("body", true)
                      ->geometry()
                      ->firstMaterial()
                      ->diffuse.image()
                      ->rgbaBytes())
            << url;
    }
}

// Two views whose offsets disagree: B's colours run smoothly round a circle, so its own columns
// 6° apart differ too little for a turn to count, except across one odd column at 30°; A is B
// turned by 40° with fine stripes. From A the turn is 40°, from B only −30° passes (it alone
// reaches the odd column): they sum to 10, so the two are no pair.
TEST(Matching, NoPairWhenTheTwoOffsetsDoNotCancel) {
    // The three channels run a third of a cycle apart, which puts the colours on a circle: columns
    // a given angle apart differ equally everywhere. For 6° that is a distance of about 15 levels
    // in RGB.
    const auto circle = [](double degrees, int channel) {
        return 128 + 100 * std::sin(1.15 * degrees * std::numbers::pi / 180 +
                                    channel * 2 * std::numbers::pi / 3);
    };
    RoundView a{"can", 0.5, 360, 96, std::vector<std::uint8_t>(4 * 360 * 96, 255)};
    RoundView b = a;
    for (std::int64_t y = 0; y < 96; ++y) {
        for (std::int64_t x = 0; x < 360; ++x) {
            const int degrees = int(x) - 180;
            // Stripes are six columns wide: columns 0 to 5 get +8, 6 to 11 get −8. Two columns 6
            // apart thus always fall in opposite stripes, which moves each channel's difference by
            // 16.
            const double stripe = (x / 6) % 2 ? -8 : 8;
            for (int c = 0; c < 3; ++c) {
                const auto at = std::size_t(4 * (y * 360 + x) + c);
                // A shows at angle θ what B shows at θ − 40, the same relation as between view(0)
                // and view(40).
                a.rgba[at] = std::uint8_t(std::clamp(circle(degrees - 40, c) + stripe, 0.0, 255.0));
                const double v = circle(degrees, c);
                // The odd column is x = 210, with inverted colours. v lies between 28 and 228, so
                // 255 − v also fits a byte.
                b.rgba[at] = std::uint8_t(degrees == 30 ? 255 - v : v);
            }
        }
    }
    EXPECT_EQ(a.offset(b), 40);
    EXPECT_EQ(b.offset(a), -30);
    const std::map<fs::path, RoundView> views = {{"a", a}, {"b", b}};
    std::map<fs::path, Sculpture> keepsakes;
    // These are the same plain cans that were joined in the pairing test, so it is the views that
    // keep them apart here.
    for (const auto& [url, view] : views)
        keepsakes.emplace(url, sculpture(keepsake("can", image(360, 96))));
    EXPECT_TRUE(Sculptor::matching(keepsakes, views).empty());
}

}  // namespace
}  // namespace qv
