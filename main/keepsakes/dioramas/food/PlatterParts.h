#pragma once

#include <cstdint>
#include <vector>

#include "main/modelkit/Model.h"

// The platter kinds built of turned shapes, each added under the platter builder's node.
namespace qv::food::detail {

// Two noodle sets side by side, each a round tray in `accent` with a side dish, pickles,
// chopsticks, a noodle bowl and a second bowl.
void bowls(const Model& platter, std::int64_t accent);

// A white tray with six pan-fried buns in `colors`, the first three at the back, left to right.
void buns(const Model& platter, const std::vector<std::int64_t>& colors);

}  // namespace qv::food::detail
