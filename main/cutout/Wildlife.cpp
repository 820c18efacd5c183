#include <array>
#include <string_view>

#include "main/cutout/SubjectLifter.h"

namespace qv {

const std::set<std::string, std::less<>>& SubjectLifter::birdSpecies() {
    static const std::set<std::string, std::less<>> species{
        "raven", "sparrow", "pigeon", "swan",    "gull",     "owl",
        "eagle", "parrot",  "penguin", "flamingo", "heron"};
    return species;
}

bool SubjectLifter::indicatesWildlife(const LabelScores& scores) {
    static constexpr std::array<std::string_view, 6> direct{"animal", "mammal",  "bird",
                                                            "reptile", "insect", "arthropods"};
    for (auto label : direct) {
        if (score(scores, label) >= 0.45f) return true;
    }
    if (score(scores, "bird") < 0.3f) return false;
    if (score(scores, "animal") >= 0.3f) return true;
    for (const auto& [label, confidence] : scores) {
        if (confidence >= 0.25f && birdSpecies().contains(label)) return true;
    }
    return false;
}

}  // namespace qv
