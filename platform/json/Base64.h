#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

// Standard base64 (RFC 4648 section 4) with padding and no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Strict: only the standard alphabet, length a multiple of 4, at most two "=" and only at the
// end, no white space, and the unused bits of the last character zero (so that every accepted
// text is the one base64Encode writes). nullopt otherwise.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace qv::json
