#pragma once

// The readings of the scenic tests on a survey's grid. Private to the postcard; tests reach them
// here.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "main/core/LabelScores.h"
#include "main/survey/SceneSurvey.h"

namespace qv::PostcardModel::detail {

// The largest score among the labels; 0 when none is present.
float signal(const LabelScores& scores, std::span<const std::string_view> labels);

// What a band of six columns shows of a building front.
struct Facade {
    std::int64_t roof = 0;     // the row where a calm sky gives way to the facade's detail
    bool windows = false;      // a grid of edges across and down below the roof
    bool lowerDetail = false;  // detail in the bottom quarter (a street level)

    friend bool operator==(const Facade&, const Facade&) = default;
};

// The facade of the band of columns left … left + 5: nothing when its upper half is not calm
// enough to be sky, no roof line is found, or the band does not lie within the grid.
std::optional<Facade> facade(const SceneSurvey& survey, std::int64_t left);

// The row 0…95 where the sky ends on three quarters of the strips of the grid (24 strips of 4
// columns for a panorama of aspect 2.5 or more, else 16 of 6), above it a clear sky on half of
// them; nothing otherwise.
std::optional<std::int64_t> horizon(const SceneSurvey& survey);

// Whether the grid below the horizon row shows a road in perspective: a uniform road patch at
// the bottom middle, and runs of road cells widening row by row towards the bottom. False for a
// horizon below row 76 or without a "road" or "road_other" score above 0.45.
bool pavement(const SceneSurvey& survey, std::int64_t horizon);

}  // namespace qv::PostcardModel::detail
