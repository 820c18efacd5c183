#pragma once

// A test that needs a piece of the machine the tests run on (an X server, a window manager, an
// OpenGL 3.3 context). Without it the test is skipped, unless QUORVEL_REQUIRE_DISPLAY=1 says
// that every piece was installed (scripts/test sets it after scripts/setup): then the missing
// piece is a failure, as it is for the tests that assert it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qv::test {

inline bool piecesRequired() {
    const char* value = std::getenv("QUORVEL_REQUIRE_DISPLAY");
    return value && std::string_view(value) == "1";
}

}  // namespace qv::test

// Skips or fails the running test (or its SetUp) when `present` is false.
#define QV_NEEDS_PIECE(present, what)                                          \
    if (!(present)) {                                                          \
        if (::qv::test::piecesRequired())                                      \
            GTEST_FAIL() << (what) << " is missing (QUORVEL_REQUIRE_DISPLAY=1)"; \
        else                                                                   \
            GTEST_SKIP() << (what) << " is missing";                           \
    }
