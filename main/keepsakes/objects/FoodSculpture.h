#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "main/modelkit/Finish.h"
#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

// Food keepsakes: a piece of nigiri, a pair of sweets blocks or a round pastry, built from the
// colour tallies of the cut-out. Colours are R, G, B on 0...255.
namespace qv::FoodSculpture {

// The food form of a cut-out with the photo's classification labels: `pastry`, `nigiri`,
// `sweets` or none.
std::optional<SubjectPixels::Form> classify(const SubjectPixels& pixels,
                                            const std::set<std::string, std::less<>>& labels);

// The keepsake of a cut-out of form `nigiri`, `sweets` or `pastry`, named by the form's raw
// value; nothing when the cut-out's colours don't show that form.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

// A piece of nigiri about 0.84 long, its rice block centred on the node's origin in x and z:
// one tuna slice (red) or two salmon slices with `seedCount` seeds, `depth` deep. Colours
// beyond 0...255 are clamped where they are drawn.
std::shared_ptr<scene::Node> nigiri(geo::Vec3f fish, float depth, bool red, std::int64_t seedCount,
                                    geo::Vec3f seedColor);

// A new material of the colour (each channel clamped to 0...1 after dividing by 255) in the
// finish.
std::shared_ptr<scene::Material> paint(geo::Vec3f color, Finish finish);

}  // namespace qv::FoodSculpture
