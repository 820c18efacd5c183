#pragma once

#include <optional>
#include <ostream>

#include "main/sources/PhotoSourceError.h"

namespace qv {

// A failing expectation names the error by its sentence.
inline void PrintTo(const PhotoSourceError& error, std::ostream* out) {
    *out << error.what();
}

namespace testing {

// The PhotoSourceError that `run` throws; nothing when it returns.
template <class Run>
std::optional<PhotoSourceError> thrownError(Run&& run) {
    try {
        run();
    } catch (const PhotoSourceError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace testing
}  // namespace qv
