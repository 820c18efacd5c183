#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::crypto {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits, the form that names
// records, captions and kept gifts.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view bytes);

// Bytes from the kernel's random source (getrandom). Throws std::system_error if the source
// fails, which a running system never does once booted.
void randomBytes(std::span<std::uint8_t> out);
std::vector<std::uint8_t> randomBytes(std::size_t count);

// A uniform random seed in 1 ... 2^63 - 1.
std::int64_t randomSeed();

}  // namespace qv::crypto
