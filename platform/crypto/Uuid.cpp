/*
 * Makes, reads and writes 128-bit identifiers. parse and text mirror each other, so parsing what
 * text wrote gives the same bytes back.
 */
#include "platform/crypto/Uuid.h"

#include "platform/crypto/Crypto.h"

namespace qv::crypto {

namespace {

// Offsets of the hyphens in the 36-character form.
constexpr bool isHyphenAt(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// Returns -1 for anything but a hexadecimal digit, which parse takes as a refusal.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Uuid Uuid::random() {
    std::array<std::uint8_t, 16> bytes;
    randomBytes(bytes);
    // Runs after the random fill because it overwrites six of its bits; 122 stay random.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // With the length fixed and four places kept for hyphens, exactly 32 digits remain, so nibble
    // / 2 stays within 0 to 15.
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        // Even nibbles are the high half: "4F" stores 0x40, then 0x4F.
        bytes[nibble / 2] = std::uint8_t(bytes[nibble / 2] | (nibble % 2 ? v : v << 4));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::text() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Counted in bytes: hyphens before bytes 4, 6, 8 and 10 land at characters 8, 13, 18 and
        // 23.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes_[i] >> 4];
        text += hex[bytes_[i] & 0xF];
    }
    return text;
}

}  // namespace qv::crypto
