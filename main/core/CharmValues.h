#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/json/Coding.h"

// The stored values of a scene charm: its theme and the measured look of its photo. The cut-out's
// colour sample fills in an appearance, so they sit below both.
namespace qv::charm {

enum class Kind {
    gate,
    fan,
    skyline,
    sunset,
    sailboat,
    balloons,
    cableCar,
    lantern,
    sushi,
    cone,
    tea,
    grill,
    palette,
    parasol,
    roe
};

// Every theme in order with its raw value (the case name).
inline constexpr std::array<json::RawCase<Kind, std::string_view>, 15> kinds{{
    {Kind::gate, "gate"},
    {Kind::fan, "fan"},
    {Kind::skyline, "skyline"},
    {Kind::sunset, "sunset"},
    {Kind::sailboat, "sailboat"},
    {Kind::balloons, "balloons"},
    {Kind::cableCar, "cableCar"},
    {Kind::lantern, "lantern"},
    {Kind::sushi, "sushi"},
    {Kind::cone, "cone"},
    {Kind::tea, "tea"},
    {Kind::grill, "grill"},
    {Kind::palette, "palette"},
    {Kind::parasol, "parasol"},
    {Kind::roe, "roe"},
}};

// The measured look of the photo and the theme's variant.
struct Appearance {
    enum class Detail {
        glass,
        crossing,
        shop,
        lake,
        stone,
        window,
        statue,
        hill,
        street,
        tulip,
        spoon,
        chopsticks,
        salmon,
        celebration
    };

    static constexpr std::array<json::RawCase<Detail, std::string_view>, 14> details{{
        {Detail::glass, "glass"},
        {Detail::crossing, "crossing"},
        {Detail::shop, "shop"},
        {Detail::lake, "lake"},
        {Detail::stone, "stone"},
        {Detail::window, "window"},
        {Detail::statue, "statue"},
        {Detail::hill, "hill"},
        {Detail::street, "street"},
        {Detail::tulip, "tulip"},
        {Detail::spoon, "spoon"},
        {Detail::chopsticks, "chopsticks"},
        {Detail::salmon, "salmon"},
        {Detail::celebration, "celebration"},
    }};

    uint8_t light = 0;
    uint8_t saturation = 0;
    uint8_t balance = 0;
    uint8_t sky = 0;
    std::optional<Detail> detail;

    // {"light", "saturation", "balance", "sky", "detail"}; "detail" is left out when absent.
    void encode(json::ObjectWriter& out) const;
    static Appearance decode(const json::ObjectReader& in);

    bool operator==(const Appearance&) const = default;
};
using Detail = Appearance::Detail;

constexpr const auto& jsonRawValues(std::type_identity<Kind>) { return kinds; }
constexpr const auto& jsonRawValues(std::type_identity<Detail>) { return Appearance::details; }

}  // namespace qv::charm
