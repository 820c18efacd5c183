#pragma once

// Detector results printed as their JSON in test failures, and compared with what a test expects.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "platform/json/Coding.h"

namespace qv {

inline void PrintTo(const GardenFit& fit, std::ostream* os) {
    *os << json::encode(fit);
}
inline void PrintTo(const GateFit& fit, std::ostream* os) {
    *os << json::encode(fit);
}
inline void PrintTo(const MementoFit& fit, std::ostream* os) {
    *os << json::encode(fit);
}
inline void PrintTo(const TrailFit& fit, std::ostream* os) {
    *os << json::encode(fit);
}

// The record a detector found is `expected`, or it found nothing when nothing is expected.
template <class Fit>
void expectDetected(const std::optional<Fit>& fit, const std::optional<Fit>& expected) {
    if (!expected) {
        EXPECT_FALSE(fit) << testing::PrintToString(*fit);
        return;
    }
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, *expected);
}

}  // namespace qv
