/*
 * Decides from a photo's label scores whether it shows wildlife: one clear general label is
 * enough, while a weaker bird score needs support from the animal label or a listed species.
 */
#include <array>
#include <string_view>

#include "main/core/Labels.h"
#include "main/cutout/SubjectLifter.h"

namespace qv {

const std::set<std::string, std::less<>>& SubjectLifter::birdSpecies() {
    static constexpr std::array names{labels::raven,    labels::sparrow, labels::pigeon,
                                      labels::swan,     labels::gull,    labels::owl,
                                      labels::eagle,    labels::parrot,  labels::penguin,
                                      labels::flamingo, labels::heron};
    // Built once, on the first call, so the returned reference stays good for later calls.
    static const std::set<std::string, std::less<>> species(names.begin(), names.end());
    return species;
}

bool SubjectLifter::indicatesWildlife(const LabelScores& scores) {
    static constexpr std::array<std::string_view, 6> direct{labels::animal, labels::mammal,
                                                            labels::bird,   labels::reptile,
                                                            labels::insect, labels::arthropods};
    for (auto label : direct) {
        if (score(scores, label) >= 0.45f) return true;
    }
    // Bird lies below 0.45 from here on. Bird 0.35 with owl 0.27 passes through the species loop;
    // owl 0.27 without a bird score of 0.3 stops here.
    if (score(scores, labels::bird) < 0.3f) return false;
    if (score(scores, labels::animal) >= 0.3f) return true;
    for (const auto& [label, confidence] : scores) {
        if (confidence >= 0.25f && birdSpecies().contains(label)) return true;
    }
    return false;
}

}  // namespace qv
