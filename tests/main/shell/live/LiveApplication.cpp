/*
 * Registers the shared environment during static initialisation; googletest then owns it.
 */
#include "tests/main/shell/live/LiveApplication.h"

namespace {

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    qv::test::LiveApplication::instance = new qv::test::LiveApplication);

}  // namespace
