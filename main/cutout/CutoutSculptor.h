#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/geometry/Point.h"

#include "main/analysis/Skippable.h"
#include "main/cutout/Canvas.h"
#include "main/cutout/LabelScores.h"

namespace qv {

// The cut-out members of the analysis actor. The actor itself (`Sculptor`)
// belongs to the analysis and derives from this class, so callers write
// `Sculptor::grid(...)`; the cut-out never depends on the analysis.
// Steps that can fail return `Skippable<T>`: the value or the `SkipReason`.
class CutoutSculptor {
public:
    // --- Wildlife label test ---
    static const std::set<std::string, std::less<>>& birdSpecies();
    static bool indicatesWildlife(const LabelScores& scores);

    // --- Pixel canvas and mask primitives ---

    // A one-component buffer ('L008' or 'L00f') copied into bytes at
    // width x height (each defaulting to the buffer's own) by nearest
    // neighbour; floats map to 0 below 0 or NaN, else min(x, 1) * 255
    // truncated. Nothing for another format, a missing base address, a size
    // of 0 or less, or rows shorter than the packed width.
    static std::optional<BufferBytes> bytes(const gfx::PixelBuffer& buffer,
                                            std::optional<int64_t> width = std::nullopt,
                                            std::optional<int64_t> height = std::nullopt);
    // The 4-connected components of a width x height mask; a mask of another
    // length gives an empty labelling.
    static Labelling components(const std::vector<bool>& mask, int64_t width, int64_t height);
    // The components of the background; every one touching the border has
    // size 0, so a non-zero size marks an enclosed hole.
    static Labelling holes(const std::vector<bool>& mask, int64_t width, int64_t height);

    // --- Subject lifting ---

    // Statistics of one instance label of a foreground mask.
    struct Instance {
        int64_t area = 0;
        int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        int64_t sumX = 0, sumY = 0;
        int64_t left = 0, right = 0, top = 0, bottom = 0;

        // Whether the photo's edges cut the instance off: it touches more than
        // two edges, or runs along the left, right or top edge for more than
        // 15 % of its own extent, or along the bottom edge for more than 60 %.
        bool isCutOff() const;
    };

    // The instance labels that form the subject in a label mask of
    // width x height bytes (0 is background): the one nearest to a unit
    // point, or the most prominent instance with its close neighbours.
    static Skippable<std::set<int>> choose(std::span<const uint8_t> labels, int64_t width,
                                           int64_t height, std::optional<geo::Point> point,
                                           bool strict);

    // --- Cut-out grid and texture ---
};

}  // namespace qv
