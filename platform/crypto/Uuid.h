#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Coding.h"

namespace qv::crypto {

// A 128-bit identifier. Written in its canonical form, 36 characters of upper-case hexadecimal
// digits and hyphens (8-4-4-4-12); either case reads.
class Uuid {
public:
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random (version 4) identifier.
    static Uuid random();
    // The canonical form in either case; nothing for any other text.
    static std::optional<Uuid> parse(std::string_view text);

    std::string text() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_;
};

}  // namespace qv::crypto

template <>
struct qv::json::Coder<qv::crypto::Uuid> {
    static constexpr std::string_view name = "UUID";
    static void encode(Writer& w, const crypto::Uuid& id) { w.set(id.text()); }
    static crypto::Uuid decode(const Reader& r) {
        const std::string text = Coder<std::string>::decode(r);
        if (auto id = crypto::Uuid::parse(text)) return *id;
        throw r.corrupted("Attempted to decode UUID from invalid UUID string.");
    }
};
