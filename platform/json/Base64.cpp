/*
 * Converts bytes to base64 text and back. Encoding packs three bytes into a 24-bit number and cuts
 * it into four 6-bit indexes; decoding reverses this through a lookup table built at compile time
 * from the same alphabet.
 */
#include "platform/json/Base64.h"

#include <array>

namespace qv::json {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> reverseAlphabet() {
    std::array<int, 256> table{};
    // -1 marks characters outside the alphabet, "=" among them.
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr auto sextet = reverseAlphabet();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; bytes.size() - i >= 3; i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        // Absent bytes count as zero: the single byte 0x01 gives indexes 0 and 16, hence "AQ==".
        const std::uint32_t v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty vector.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (padding == 1 && text[text.size() - 2] == '=') ++padding;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be padded; an earlier "=" reaches the table and fails.
        const std::size_t pad = last ? padding : 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int s = 0;
            if (k < 4 - pad) {
                s = sextet[static_cast<unsigned char>(text[i + k])];
                if (s < 0) return std::nullopt;  // also a "=" before the end
            }
            v = v << 6 | static_cast<std::uint32_t>(s);
        }
        // "AR==" gives 0x011000, whose low 16 bits are not zero, so it is refused; "AQ==" gives
        // 0x010000 and yields 0x01.
        if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace qv::json
