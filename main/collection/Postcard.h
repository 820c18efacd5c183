#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "main/collection/GiftItem.h"
#include "platform/json/Coding.h"

namespace qv {

// The picture theme of a postcard, stored as its case name.
enum class CardTheme { travel, linen, desk, photo };

inline constexpr std::array<json::RawCase<CardTheme, std::string_view>, 4> cardThemes{{
    {CardTheme::travel, "travel"},
    {CardTheme::linen, "linen"},
    {CardTheme::desk, "desk"},
    {CardTheme::photo, "photo"},
}};
constexpr const auto& jsonRawValues(std::type_identity<CardTheme>) {
    return cardThemes;
}

// A gift as sent, received and kept. Its gift file (extension "quorvel") is the only thing the
// application writes for another person: compact JSON with sorted keys and unescaped slashes,
// at most maxFileBytes.
struct Postcard {
    static constexpr std::size_t maxFileBytes = 262'144;

    GiftItem item;
    std::string to;                      // up to 32 characters, line feeds allowed
    std::string from;                    // up to 32 characters, line feeds allowed
    std::string note;                    // up to 120 characters, line feeds allowed
    std::optional<std::string> title;    // up to 32 characters; never with a built-in keepsake
    std::optional<std::string> signOff;  // up to 20 characters
    std::optional<CardTheme> theme;

    // The bytes of the gift file, after testing the item and every text (not blank, at most
    // its characters and 16 bytes a character, no control or format character but the line
    // feeds a field allows). Throws files::FileError: corruptFile for a postcard that fails a
    // test, tooLarge past maxFileBytes.
    std::string encoded() const;

    // Reads a gift file, links followed, and tests it as encoded() does. Throws files::FileError
    // (the file system's, noSuchFile for a link that leads nowhere, corruptFile for anything but
    // a regular file, tooLarge past maxFileBytes) or json::Error. Never reads more than
    // maxFileBytes + 1 bytes.
    static Postcard read(const std::filesystem::path& path);
    // The same for the bytes of a gift file.
    static Postcard fromGiftFile(std::string_view bytes);

    void encode(json::ObjectWriter& out) const;
    static Postcard decode(const json::ObjectReader& in);

    friend bool operator==(const Postcard&, const Postcard&) = default;
};

}  // namespace qv
