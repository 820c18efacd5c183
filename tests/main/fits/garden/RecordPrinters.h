/*
 * Lets GoogleTest print four kinds of fit records through PrintTo overloads. It finds them by
 * argument-dependent lookup, so they must stay in the records' namespace and be included wherever
 * such records are compared.
 */
#pragma once

// Detector results printed as their JSON in test failures.
#include <ostream>

#include "main/fits/garden/GardenFit.h"
#include "main/fits/garden/GateFit.h"
#include "main/fits/garden/MementoFit.h"
#include "main/fits/garden/TrailFit.h"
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

}  // namespace qv
