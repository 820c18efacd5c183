#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "main/keepsakes/objects/PostcardDetail.h"
#include "main/keepsakes/objects/PostcardModel.h"

namespace qv {
namespace {

using Kind = charm::Kind;
using Color = SceneSurvey::Color;

constexpr Color sky{150, 190, 230};
constexpr Color dark{40, 50, 60};
constexpr Color wall{200, 190, 170};
constexpr Color grass{60, 90, 40};
constexpr Color asphalt{110, 110, 115};

// A drawn 96 × 96 survey: `cell` gives each cell's colour, or nothing to exclude it.
using Cells = std::function<std::optional<Color>(int x, int y)>;

std::unique_ptr<SceneSurvey> survey(const Cells& cell, LabelScores scores,
                                    std::optional<Kind> kind = std::nullopt,
                                    double aspectRatio = 1.5) {
    auto s = std::make_unique<SceneSurvey>();
    s->kind = kind;
    s->scores = std::move(scores);
    s->aspectRatio = aspectRatio;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const auto c = cell(x, y);
            s->excluded[std::size_t(y * 96 + x)] = !c;
            const Color color = c.value_or(Color{});
            std::uint8_t* p = &s->data[std::size_t(4 * (y * 96 + x))];
            p[0] = std::uint8_t(color.red), p[1] = std::uint8_t(color.green);
            p[2] = std::uint8_t(color.blue), p[3] = 255;
        }
    }
    return s;
}

// Sky down to row 30, then building fronts: in window rows (two of every three) the cells
// alternate dark and light across; the third row is plain wall. Bands of six columns listed in
// `striped` have dark and light columns all the way down instead (a front without window rows),
// those in `bare` only sky.
Cells city(std::vector<int> striped = {}, std::vector<int> bare = {}) {
    return [=](int x, int y) -> std::optional<Color> {
        const int band = x / 6;
        if (y < 30 || std::find(bare.begin(), bare.end(), band) != bare.end()) return sky;
        const bool windowRow =
            (y - 30) % 3 != 2 || std::find(striped.begin(), striped.end(), band) != striped.end();
        return windowRow && x % 2 == 0 ? dark : wall;
    };
}

// Sky above row `horizon`, grass below; with `road`, a grey road widening by one cell on each
// side per row from the horizon down, centred on column 48.
Cells landscape(int horizon, bool road = false) {
    return [=](int x, int y) -> std::optional<Color> {
        if (y < horizon) return sky;
        if (road && std::abs(x + 0.5 - 48) < (y - horizon) + 3) return asphalt;
        return grass;
    };
}

const LabelScores cityScores{{"outdoor", 0.8f}, {"sky", 0.6f}, {"building", 0.7f}};
const LabelScores hillScores{{"outdoor", 0.8f}, {"sky", 0.6f}, {"mountain", 0.3f}};

LabelScores with(LabelScores scores, std::initializer_list<std::pair<std::string, float>> more) {
    for (const auto& [label, value] : more) scores[label] = value;
    return scores;
}

// A city survey and whether it is a scenic view; one that is has its median roof line, row
// 30, for its horizon.
struct CityCase {
    const char* name;
    Cells cells;
    LabelScores scores;
    std::optional<Kind> kind;
    bool scenic;
};

void expectViews(const std::vector<CityCase>& cases) {
    for (const CityCase& c : cases) {
        const auto horizon = PostcardModel::scenicHorizon(*survey(c.cells, c.scores, c.kind));
        ASSERT_EQ(horizon.has_value(), c.scenic) << c.name;
        if (horizon) EXPECT_DOUBLE_EQ(*horizon, 30.0 / 96) << c.name;
    }
}

TEST(PostcardScenicTest, CityViews) {
    expectViews({
        {"city", city(), cityScores, std::nullopt, true},
        {"skyline theme", city(), cityScores, Kind::skyline, true},
        {"sunset theme", city(), cityScores, Kind::sunset, true},
        {"another theme", city(), cityScores, Kind::fan, false},
        {"no scores", city(), {}, std::nullopt, false},
        {"outdoor 0.45", city(), with(cityScores, {{"outdoor", 0.45f}}), std::nullopt, false},
        {"outdoor 0.46", city(), with(cityScores, {{"outdoor", 0.46f}}), std::nullopt, true},
        {"sky 0.3", city(), with(cityScores, {{"sky", 0.3f}}), std::nullopt, false},
        {"people", city(), with(cityScores, {{"child", 0.1f}}), std::nullopt, false},
        {"a few people", city(), with(cityScores, {{"people", 0.09f}}), std::nullopt, true},
        {"birds", city(), with(cityScores, {{"bird", 0.45f}}), std::nullopt, false},
        {"signs", city(), with(cityScores, {{"sign", 0.4f}}), std::nullopt, false},
        {"signs on a road", city(), with(cityScores, {{"sign", 0.5f}, {"road", 0.6f}}),
         std::nullopt, true},
        {"a car", city(), with(cityScores, {{"car", 0.4f}}), std::nullopt, false},
        {"an interior", city(), with(cityScores, {{"interior_shop", 0.1f}}), std::nullopt, false},
        {"a lake", city(), with(cityScores, {{"water_body", 0.4f}}), std::nullopt, false},
        // However clear the others, one band without a roof line gives nothing.
        {"a band without a facade", city({}, {7}), cityScores, std::nullopt, false},
        // Ten windowed bands are more than eight.
        {"six plain fronts", city({0, 3, 6, 9, 12, 15}), cityScores, std::nullopt, true},
        {"eight plain fronts", city({0, 2, 4, 6, 8, 10, 12, 14}), cityScores, std::nullopt, false},
    });
}

TEST(PostcardScenicTest, DashboardNeedsASkyscraperAndMoreWindows) {
    const LabelScores tall = with(cityScores, {{"building", 0.3f}, {"skyscraper", 0.3f}});
    expectViews({
        // A skyline with a tall building allows a dashboard below 0.4 …
        {"skyscraper, dashboard 0.1", city(), with(tall, {{"dashboard", 0.1f}}), Kind::skyline,
         true},
        // … but then wants more than 11 windowed bands (here 10) …
        {"skyscraper, dashboard, 10 windowed", city({0, 3, 6, 9, 12, 15}),
         with(tall, {{"dashboard", 0.1f}}), Kind::skyline, false},
        {"skyscraper, 10 windowed", city({0, 3, 6, 9, 12, 15}), tall, Kind::skyline, true},
        // … and more than 7 with detail low down.
        {"skyscraper, dashboard, no street level",
         [](int x, int y) { return y >= 74 ? std::optional(wall) : city()(x, y); },
         with(tall, {{"dashboard", 0.1f}}), Kind::skyline, false},
        {"skyscraper below 0.2", city(), with(tall, {{"skyscraper", 0.2f}, {"dashboard", 0.1f}}),
         Kind::skyline, false},
        // Without the tall building the dashboard limit is 0.1.
        {"city, dashboard 0.1", city(), with(cityScores, {{"dashboard", 0.1f}}), std::nullopt,
         false},
        {"city, dashboard 0.09", city(), with(cityScores, {{"dashboard", 0.09f}}), std::nullopt,
         true},
    });
}

TEST(PostcardScenicTest, Landscapes) {
    struct Case {
        const char* name;
        Cells cells;
        LabelScores scores;
        std::optional<Kind> kind;
        double aspectRatio;
        std::optional<double> horizon;
    };
    // Every other pair of columns left out: six-column strips alternately hold 4 and 2 cells a
    // row (2 are too few), four-column strips 2 (enough).
    auto sparse = [](int x, int y) -> std::optional<Color> {
        if (x % 4 >= 2) return std::nullopt;
        return landscape(40)(x, y);
    };
    const std::vector<Case> cases{
        {"hills", landscape(40), hillScores, std::nullopt, 1.5, 40.0 / 96},
        {"the skyline theme is a city's", landscape(40), hillScores, Kind::skyline, 1.5,
         std::nullopt},
        {"a storefront", landscape(40), with(hillScores, {{"storefront", 0.4f}}), std::nullopt, 1.5,
         std::nullopt},
        {"no landform, water or road", landscape(40), with(hillScores, {{"mountain", 0.1f}}),
         std::nullopt, 1.5, std::nullopt},
        {"a sunset instead", landscape(40),
         with(hillScores, {{"mountain", 0.1f}, {"sunset_sunrise", 0.6f}}), std::nullopt, 1.5,
         40.0 / 96},
        {"no horizon", [](int, int) { return std::optional(sky); }, hillScores, std::nullopt, 1.5,
         std::nullopt},
        {"panorama in 24 strips", sparse, hillScores, std::nullopt, 2.5, 40.0 / 96},
        {"the same in 16 strips", sparse, hillScores, std::nullopt, 2.4, std::nullopt},
        // A street: the road must run into the distance.
        {"road", landscape(50, true), with(hillScores, {{"road", 0.5f}}), std::nullopt, 1.5,
         50.0 / 96},
        {"no road in sight", landscape(50), with(hillScores, {{"road", 0.5f}}), std::nullopt, 1.5,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostcardModel::scenicHorizon(*survey(c.cells, c.scores, c.kind, c.aspectRatio)),
                  c.horizon)
            << c.name;
    }
}

TEST(PostcardScenicTest, PavementBelowTheHorizon) {
    const auto street = survey(landscape(50, true), {{"road", 0.5f}});
    EXPECT_EQ(PostcardModel::detail::horizon(*street), 50);
    EXPECT_TRUE(PostcardModel::detail::pavement(*street, 50));
    // The runs from row 78 down still widen enough, but row 77 is too low for a horizon.
    EXPECT_TRUE(PostcardModel::detail::pavement(*street, 76));
    EXPECT_FALSE(PostcardModel::detail::pavement(*street, 77));
    // The road needs a score above 0.45 under one of its two names.
    EXPECT_TRUE(
        PostcardModel::detail::pavement(*survey(landscape(50, true), {{"road_other", 0.46f}}), 50));
    EXPECT_FALSE(
        PostcardModel::detail::pavement(*survey(landscape(50, true), {{"road", 0.45f}}), 50));
}

TEST(PostcardScenicTest, FacadeBands) {
    const auto s = survey(city({1}, {2}), cityScores);
    EXPECT_EQ(PostcardModel::detail::facade(*s, 0),
              (PostcardModel::detail::Facade{.roof = 30, .windows = true, .lowerDetail = true}));
    EXPECT_EQ(PostcardModel::detail::facade(*s, 6),
              (PostcardModel::detail::Facade{.roof = 30, .windows = false, .lowerDetail = true}));
    EXPECT_FALSE(PostcardModel::detail::facade(*s, 12));
    EXPECT_FALSE(PostcardModel::detail::facade(*s, 91));  // past the grid's last six columns
    // A sky with more than 19 of contrast in its sixth calmest row is too busy.
    const auto busy = survey(
        [](int x, int y) {
            return std::optional(x % 2 ? sky : Color{150, 190, 210});
        },
        {});
    EXPECT_FALSE(PostcardModel::detail::facade(*busy, 0));
}

TEST(PostcardScenicTest, ExteriorLimits) {
    struct Case {
        LabelScores scores;
        float limit;
        bool exterior;
    };
    const Case cases[] = {
        {{}, 0.1f, true},
        {{}, 0.0f, false},  // no dashboard score counts 0, which must be below the limit
        {{{"dashboard", 0.39f}}, 0.4f, true},
        {{{"tachometer", 0.09f}, {"bus", 0.39f}}, 0.1f, true},
        {{{"interior_room", 0.1f}}, 0.1f, false},
        {{{"truck", 0.4f}}, 0.1f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostcardModel::exterior(c.scores, c.limit), c.exterior) << c.scores.size();
    }
}

}  // namespace
}  // namespace qv
