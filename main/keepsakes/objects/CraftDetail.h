#pragma once

// The fitted records of the craft family and the grid helpers they share. Private to the
// family; tests reach them here.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "main/modelkit/Finish.h"
#include "main/core/SubjectPixels.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv::CraftSculpture::detail {

// Per grid row, top first, the number of opaque pixels (alpha 128 or more).
std::vector<std::int64_t> rows(const SubjectPixels& pixels);

// A material of the mean colour of the opaque pixels in a small window around (x, y) (unit grid
// coordinates), scaled by `gain` and capped at 1 per channel, generic RGB, dressed in `finish`.
// An empty window gives black.
std::shared_ptr<scene::Material> paint(const SubjectPixels& pixels, float x, float y, Finish finish,
                                       float gain);

// `geometry` in `material` on a new node at `position`, added under `parent`.
std::shared_ptr<scene::Node> attach(scene::Node& parent, std::shared_ptr<scene::Geometry> geometry,
                                    std::shared_ptr<scene::Material> material,
                                    const geo::Vec3d& position);

// A tea cup with a full-width rim above a woven sleeve that narrows to a foot.
struct Cup {
    float lip = 0;     // rim line, a fraction of the grid height from the top (at most 0.41)
    float radius = 0;  // rim radius; the cup is 1 unit tall
    float foot = 0;
    std::shared_ptr<scene::Material> wicker, glaze, trim;

    static std::optional<Cup> fit(const SubjectPixels& pixels);

    // The turned cup with its rim rings, the tea surface showing the photo, the sleeve and its
    // bindings.
    std::shared_ptr<scene::Node> make(const gfx::Image& texture) const;
    // Two families of twisted strands wrapping the lower cup: one mesh with its own normals.
    std::shared_ptr<scene::Node> sleeve() const;
};

// An A-frame sign: a tall board with an optional wider header band at the top.
struct Board {
    double width = 0;     // grid width / grid height
    double inset = 0;     // each side's inset of the narrower body, a fraction of the width
    double shoulder = 0;  // the header band's height, a fraction of the height (0.12…0.48)
    std::shared_ptr<scene::Material> lacquer, trim;

    static std::optional<Board> fit(const SubjectPixels& pixels);

    std::shared_ptr<scene::Node> make(const gfx::Image& texture) const;
};

// One triangular panel of a stained-glass shade as the photo shows it, in unit grid coordinates
// (y down).
struct Pane {
    geo::Vec2f tip;   // the apex
    geo::Vec2f base;  // from the tip to the centre of the far edge
    geo::Vec2f half;  // half the far edge
    std::shared_ptr<scene::Material> lead;
    float aspect = 0;  // far edge width / panel length

    static std::optional<Pane> fit(const SubjectPixels& pixels);

    // The lamp: a self-lit dome repeating the panel eight times, lead ribs and rings, columns,
    // base and finial.
    std::shared_ptr<scene::Node> make(const gfx::Image& texture) const;
};

// A flat tray seen from the front and above: a wooden steamer basket (`wood`) or a metal
// griddle, with the opaque runs of its back and front rows (x = first column, y = row,
// width = run length, height 1).
struct Tray {
    bool wood = false;
    SubjectPixels pixels;
    geo::Rect back, front;

    static std::optional<Tray> fit(const SubjectPixels& pixels, bool wood);

    // Tray coordinates (u across from the left, v from the back row to the front row) to unit
    // grid coordinates (y down).
    geo::Vec2f project(float u, float v) const;

    // The tilted tray with its walls and extras and a food surface textured through project().
    std::shared_ptr<scene::Node> make(const gfx::Image& texture) const;
};

}  // namespace qv::CraftSculpture::detail
