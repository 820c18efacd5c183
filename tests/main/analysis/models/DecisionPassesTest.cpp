// The decision's readings share the networks' passes: on real photos, each network runs at most
// once on each input, and every reading's outcome is what it is when every request runs its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/analysis/DecisionTrace.h"
#include "main/analysis/Sculptor.h"
#include "platform/vision/PassCache.h"
#include "tests/main/analysis/models/TestPhotos.h"

namespace qv {
namespace {

struct Decided {
    std::vector<std::string> readings;  // "stage: outcome", in run order
    std::map<std::string, vision::PassCount> passes;
};

Decided decided(const test::Photo& photo, bool sharing) {
    vision::setPassSharing(sharing);
    vision::resetPassCounts();
    Sculptor sculptor(vision::modelService());
    DecisionTrace trace;
    (void)sculptor.collectible(photo.image, SubjectChoice::automatic(), &photo.source, {}, &trace);
    Decided run;
    for (const auto& s : trace.stages) run.readings.push_back(std::string(s.stage) + ": " + s.outcome);
    run.passes = vision::passCounts();
    vision::setPassSharing(true);
    return run;
}

int total(const std::map<std::string, vision::PassCount>& counts, int vision::PassCount::*field) {
    int n = 0;
    for (const auto& [network, count] : counts) n += count.*field;
    return n;
}

TEST(DecisionPasses, EachNetworkOnceAnInputAndTheSameOutcomes) {
    // An object, a scene, food, a street, an animal and people.
    const char* photos[] = {
        "python3-skimage/coffee.png",
        "python3-skimage/rocket.jpg",
        "tuxpaint-stamps-default/seasonal/christmas/Mince_Pie.png",
        "opencv-doc/examples/data/leuvenA.jpg",
        "python3-skimage/chelsea.png",
        "python3-skimage/astronaut.png",
    };
    int repeatedBefore = 0;
    for (const char* relative : photos) {
        SCOPED_TRACE(relative);
        const test::Photo photo = test::open(relative);
        const Decided own = decided(photo, false);
        const Decided shared = decided(photo, true);
        EXPECT_EQ(shared.readings, own.readings);
        for (const auto& [network, count] : shared.passes) {
            EXPECT_EQ(count.repeats, 0) << network;
            const auto before = own.passes.find(network);
            ASSERT_NE(before, own.passes.end()) << network;
            EXPECT_EQ(count.passes, before->second.passes - before->second.repeats) << network;
        }
        repeatedBefore += total(own.passes, &vision::PassCount::repeats);
    }
    // The readings do ask for the same passes again.
    EXPECT_GT(repeatedBefore, 0);
}

}  // namespace
}  // namespace qv
