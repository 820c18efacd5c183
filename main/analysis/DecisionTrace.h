#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What one keepsake decision did, reading by reading in run order: for the developer tool and
// the benchmark. The application passes none.
struct DecisionTrace {
    struct Stage {
        // "evidence", "cutout", "shape", "recovery", "recognition", "gate", "dessert",
        // "closeUp", "survey", "match", "postcard" or "charm".
        std::string_view stage;
        double ms = 0;
        // What the reading gave: a reason's case name, "nothing", or what it found.
        std::string outcome;
    };
    std::vector<Stage> stages;
};

}  // namespace qv
