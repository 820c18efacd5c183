/*
 * Compares refusal sentences that contain a number with text typed out in full. Since the expected
 * text is not composed from the limits, changing a limit or the way it is formatted fails here
 * until the sentence is edited too.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/glb/GLBReasons.h"

namespace qv {
namespace {

// The sentences made from the limits read exactly as their fixed text: plain decimal, no group
// separators, nothing lost at either end.
TEST(GLBReasons, SentencesMadeFromTheLimitsReadAsWritten) {
    // made is the sentence the program composes and text its fixed wording. made is a string, so
    // the two are compared by content and not by pointer.
    struct Case {
        const char* name;
        std::string made;
        const char* text;
    };
    const Case cases[] = {
        {"tooLarge", glb::reason::tooLarge, "The GLB is larger than 40000000 bytes."},
        {"version", glb::reason::version(1), "The GLB is version 1, and only version 2 is read."},
        {"chunkNotPadded", glb::reason::chunkNotPadded, "A GLB chunk is not padded to 4 bytes."},
        {"tooManyNodes", glb::reason::tooManyNodes, "The GLB has more than 100000 nodes."},
        {"tooManyMaterials", glb::reason::tooManyMaterials, "The GLB has more than 256 materials."},
        {"tooManyPrimitives", glb::reason::tooManyPrimitives,
         "The GLB has more than 4096 primitives."},
        {"tooDeep", glb::reason::tooDeep, "The nodes are nested deeper than 64 levels."},
        {"tooManyVertices", glb::reason::tooManyVertices,
         "The GLB has more than 3000000 vertices."},
        {"tooManyIndices", glb::reason::tooManyIndices, "The GLB has more than 9000000 indices."},
        {"accessorCount", glb::reason::accessorCount,
         "An accessor's count is outside 1 to 9000000."},
        {"tooManyImages", glb::reason::tooManyImages, "The GLB uses more than 32 images."},
        {"imageSize", glb::reason::imageSize,
         "An image is missing a size or is larger than 4096 pixels on a side."},
        {"tooManyPixels", glb::reason::tooManyPixels,
         "The GLB's images need more than 64000000 pixels decoded and derived."},
    };
    // EXPECT does not stop the loop, so one changed sentence does not hide mismatches further down
    // the table.
    for (const Case& c : cases) EXPECT_EQ(c.made, c.text) << c.name;
}

}  // namespace
}  // namespace qv
