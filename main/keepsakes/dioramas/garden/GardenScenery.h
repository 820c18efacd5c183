#pragma once

// The garden models' scenery builders for the tests and the snapshot tool, which show them on
// their own; the garden model calls them as the private members they are.

#include "main/keepsakes/dioramas/garden/GardenFit.h"

namespace qv {

struct GardenScenery {
    static constexpr auto market = &GardenFit::market;
    static constexpr auto spire = &GardenFit::spire;
    static constexpr auto petals = &GardenFit::petals;
    static constexpr auto sakura = &GardenFit::sakura;
    static constexpr auto canalModel = &GardenFit::canalModel;
};

}  // namespace qv
