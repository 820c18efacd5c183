/*
 * Checks that the resources folder is looked up anew at each call: a set variable wins, while an
 * unset or empty one gives the folder under the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/Resources.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

TEST(Resources, AnEnvironmentOverrideWinsOverTheBuildsFolder) {
    const char* old = std::getenv("QUORVEL_RESOURCES_DIR");
    // Copied before the first change, as that may invalidate the pointer; afterwards old only
    // tells set from unset.
    const std::string saved = old ? old : "";
    ::unsetenv("QUORVEL_RESOURCES_DIR");
    EXPECT_EQ(resourcesDirectory(), fs::path(QUORVEL_SOURCE_DIR "/resources"));
    ::setenv("QUORVEL_RESOURCES_DIR", "/tmp/elsewhere", 1);
    EXPECT_EQ(resourcePath("Vaveduze.glb"), fs::path("/tmp/elsewhere/Vaveduze.glb"));
    ::setenv("QUORVEL_RESOURCES_DIR", "", 1);
    EXPECT_EQ(resourcesDirectory(), fs::path(QUORVEL_SOURCE_DIR "/resources"));
    if (old)
        ::setenv("QUORVEL_RESOURCES_DIR", saved.c_str(), 1);
    else
        ::unsetenv("QUORVEL_RESOURCES_DIR");
}

}  // namespace
}  // namespace qv::files
