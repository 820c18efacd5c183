#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/scene/Material.h"
#include "platform/scene/Node.h"

namespace qv {

// The carved relief: the fallback keepsake of a cut-out, a double-sided relief shaped from the
// subject's silhouette, painted with the photo, its cut edges in light wood, standing on a small
// wooden base; and the grid fields it is shaped with. Grids are row-major, row 0 at the top;
// the carving works on padded grids of (w + 2) × (h + 2) cells whose outer ring is always
// outside the subject, so no transform ever has to look past a border.
class Carving {
public:
    using Field = std::vector<float>;
    using CellMask = std::vector<bool>;

    // The relief of a w × h grid of premultiplied RGBA (alpha ≥ 128 is subject), painted with
    // `texture` (the same rectangle at a higher resolution). Named "carving" without a form,
    // else by the form's raw value; the platter form returns a "platter" holder around it.
    // Null when w or h lies outside 1...192 or the byte count is not 4·w·h.
    static std::shared_ptr<scene::Node> make(int width, int height, std::span<const uint8_t> rgba,
                                             const gfx::Image& texture,
                                             std::optional<SubjectPixels::Form> form);

    // Heights 0...1 of the flat-coloured regions of a w × h RGBA grid over its padded grid:
    // 0 at a region's border rising to 1 inside. Regions within 0.13 of `excluding` (straight
    // colour on 0...1) do not count. A byte count that does not match gives all zeros.
    static Field contours(std::span<const uint8_t> rgba, int width, int height,
                          std::optional<geo::Vec3f> excluding);

    // The wood of the cut edges and of the base, made once and shared.
    static const scene::Color& edgeColor();
    static const scene::Color& baseColor();

private:
    friend struct CarvingInternals;

    // One pass of masked 3 × 3 mean over the interior cells in the mask, from the old values.
    static void smooth(Field& field, const CellMask& mask, int width, int height);
    // Chamfer distance from each mask cell's centre to the outline (0.5 for a cell whose side
    // touches the outside), smoothed twice.
    static Field distanceToEdge(const CellMask& mask, int width, int height);
    // For each mask cell, the radius of the largest inscribed disk that covers it.
    static Field coveringRadius(const Field& distance, const CellMask& mask, int width, int height);
    // The image made opaque: subject colours (alpha ≥ 128) un-premultiplied, grown outward by
    // `reach` pixels, their mean beyond. Nothing when no pixel is subject.
    static std::optional<gfx::Image> bleed(const gfx::Image& image, int reach);
};

}  // namespace qv
