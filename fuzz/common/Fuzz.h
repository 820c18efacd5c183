#pragma once

// Helpers shared by the fuzz targets. A target's entry point is
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//
// returning 0; refusing bad input through the decoder's own error is the
// expected outcome, so only crashes, sanitizer reports, leaks, hangs and
// failed QV_FUZZ_CHECKs are findings.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

// An invariant of the decoder that the input broke: a finding.
#define QV_FUZZ_CHECK(condition)                                                               \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace qv::fuzz {

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qv::fuzz
