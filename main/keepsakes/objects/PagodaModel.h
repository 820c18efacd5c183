#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/core/SubjectPixels.h"
#include "platform/scene/Node.h"

namespace qv {

// A tiered tower (stacked storeys whose eaves stick out at regular intervals, topped by a thin
// spire) measured from its cut-out, and the miniature pagoda built from those measures.
struct PagodaModel {
    std::int64_t tiers = 0;   // storeys, 3…7
    double width = 0;         // base width of the storeys in scene units, 0.15…0.26
    double spire = 0;         // spire height / cut-out height
    std::int64_t accent = 0;  // lacquer colour 0xRRGGBB

    // The pagoda of a cut-out taller than wide and at least 64 high without an empty row: 3 to
    // 7 eave tips on each side, spread regularly over at least 2/5 of its height, under a spire
    // between 1/12 and 2/5 of the height. Nothing otherwise.
    static std::optional<PagodaModel> fit(const SubjectPixels& pixels);

    // A stepped stone base, the storeys with walls, posts, brackets, balconies and curled roofs,
    // and a ringed spire with a finial: a node "pagoda" holding the model, its base at y = −0.5.
    std::shared_ptr<scene::Node> make() const;
};

}  // namespace qv
