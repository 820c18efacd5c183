#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "main/keepsakes/objects/BottleModel.h"
#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv {

// A glass high-rise with a regular grid of windows, measured from its cut-out: its proportions,
// the bays and floors of its facade, the crown band on top, its two main colours and a "glass"
// texture that repeats the photographed window pattern one 8 × 8 block per window. The model is
// built from these values alone.
struct TowerModel {
    double width = 0;         // measured facade width / cut-out height
    std::int64_t bays = 0;    // window bays across one face, 4…18
    std::int64_t floors = 0;  // floors up the shaft below the crown, 5…32
    double crown = 0;         // crown band height / cut-out height; 0 without one
    gfx::Image glass;         // bays·8 × floors·8, opaque
    geo::Vec3f middle;        // R, G, B on 0…255 of the shaft's middle
    geo::Vec3f roof;          // of the crown or top band

    // The columns of the one upright facade of a cut-out: a single unbroken run of at least 32
    // columns that are subject in 80 % of the rows examined (the top two thirds of a tall
    // cut-out), narrower than 4/5 of either side. Nothing otherwise.
    static std::optional<BottleModel::Columns> isolatedFacade(const SubjectPixels& pixels);

    // The tower of a cut-out at least 32 × 64 and taller than 5/4 of its width, measured on its
    // window grid; nothing when neither the solid block's profiles nor any sheared sampling of
    // its facade shows a regular grid.
    static std::optional<TowerModel> fit(const SubjectPixels& pixels);

    // The glass shaft wrapped in the window texture with floor bands, mullions and corner posts,
    // a faceted crown when there is one, the roof cap and a lobby storey on a ground slab: a node
    // "tower" from y = −0.5 to about 0.5.
    std::shared_ptr<scene::Node> make() const;
};

}  // namespace qv
