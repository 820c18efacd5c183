#pragma once

#include <set>
#include <string>

#include "main/analysis/Skippable.h"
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

    // --- Subject lifting ---

    // --- Cut-out grid and texture ---
};

}  // namespace qv
