#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/core/SubjectPixels.h"
#include "main/core/TurnedProfile.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv::BottleModel {

// The bottles of a cut-out photographed standing on their caps (one or two), built the right way
// up as grooved glass bodies carrying the photo's label, with knurled caps: a node "bottles"
// holding one "bottle" (children "body" and "cap") per bottle, left to right, the tallest 1
// high. Nothing when the grid is not a valid shape, the bottles don't fit, or a label can't be
// made; never a partial row.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture);

// One upright bottle turned from the cut-out's profile, 1 high, with the photo unrolled around
// it: a node "bottles" holding one "body". Nothing for an invalid profile or no label image.
std::shared_ptr<scene::Node> upright(const SubjectPixels& pixels, const TurnedProfile& profile,
                                     const gfx::Image& texture);

// A range of columns of the cut-out, the lower bound included, the upper one excluded.
struct Columns {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};

// The unrolled label of an upright cylinder standing in `columns`, from the cut-out row
// top·height (image top) to the row 0.945·height (image bottom).
std::optional<gfx::Image> label(const SubjectPixels& pixels, const gfx::Image& texture,
                                Columns columns, float top);

}  // namespace qv::BottleModel
