#pragma once

// The everyday family's shape tests and profile smoothing. Private to the family; tests reach
// them here.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "main/keepsakes/objects/BottleModel.h"
#include "main/core/SubjectPixels.h"

namespace qv::EverydayModels::detail {

// More than 3/5 of the grid's pixels are opaque.
bool dense(const SubjectPixels& pixels);

// The row where a stemmed glass's bowl ends and its stem begins: the first row from h/3 down
// narrower than w/6, on a cut-out more than twice as tall as wide with a wide bowl at h/4, a
// thin stem at 4h/5 and a foot in its last tenth. Nothing otherwise.
std::optional<std::int64_t> stem(const SubjectPixels& pixels);

// The columns of a mug's body, its handle outside them: the median edge of the gaps between
// body and handle in the middle rows, on the side with more of them (the right body on a tie).
std::optional<BottleModel::Columns> mugBody(const SubjectPixels& pixels);

// (level, radius) pairs, bottom up.
using Profile = std::vector<std::pair<double, double>>;

// Each radius replaced by the mean of the up to seven radii around it; levels kept.
Profile smoothed(const Profile& profile);

}  // namespace qv::EverydayModels::detail
