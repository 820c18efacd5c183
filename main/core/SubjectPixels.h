#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/json/Coding.h"

namespace qv {

// The lifted subject of a photo as a small RGBA grid, with the object form the analysis chose
// for it. Grids made by the cut-out are 14...192 pixels a side; grids read from a gift file
// hold whatever the file holds, so every consumer tests `validShape()` first.
struct SubjectPixels {
    enum class Form {
        bottles,
        roundDish,
        rectangularDish,
        can,
        mug,
        snack,
        building,
        figurine,
        stemware,
        platter,
        tower,
        pagoda,
        barge,
        nigiri,
        sweets,
        statue,
        teacup,
        signboard,
        glassPanel,
        steamer,
        griddle,
        pastry,
        postcard,
    };

    // Every form in declaration order with its raw value (the case name).
    static constexpr std::array<json::RawCase<Form, std::string_view>, 23> forms{{
        {Form::bottles, "bottles"},
        {Form::roundDish, "roundDish"},
        {Form::rectangularDish, "rectangularDish"},
        {Form::can, "can"},
        {Form::mug, "mug"},
        {Form::snack, "snack"},
        {Form::building, "building"},
        {Form::figurine, "figurine"},
        {Form::stemware, "stemware"},
        {Form::platter, "platter"},
        {Form::tower, "tower"},
        {Form::pagoda, "pagoda"},
        {Form::barge, "barge"},
        {Form::nigiri, "nigiri"},
        {Form::sweets, "sweets"},
        {Form::statue, "statue"},
        {Form::teacup, "teacup"},
        {Form::signboard, "signboard"},
        {Form::glassPanel, "glassPanel"},
        {Form::steamer, "steamer"},
        {Form::griddle, "griddle"},
        {Form::pastry, "pastry"},
        {Form::postcard, "postcard"},
    }};

    static std::string_view rawValue(Form form);
    // Exact match of a raw value; nothing for any other text ("Bottles" included).
    static std::optional<Form> formFromRawValue(std::string_view raw);

    std::int64_t width = 0;
    std::int64_t height = 0;
    // 4 × width × height bytes, top row first, R G B A with colour premultiplied by alpha.
    std::vector<std::uint8_t> rgba;
    // Absent for a cut-out that is only carved.
    std::optional<Form> form;
    // Set by the analysis on dish cut-outs.
    std::optional<bool> deepBowl;

    // Whether the grid can be modelled: sides 14...192, exactly 4 × width × height bytes,
    // width < 3 × height and height < 5 × width, and for a postcard also no deepBowl, its
    // proportions and every pixel opaque. Never overflows, whatever the sizes.
    bool validShape() const;

    // {"width", "height", "rgba" (base64), "form", "deepBowl"}; the optional keys are left out
    // when absent. Decoding checks no sizes: that is what validShape() is for.
    void encode(json::ObjectWriter& out) const;
    static SubjectPixels decode(const json::ObjectReader& in);

    friend bool operator==(const SubjectPixels&, const SubjectPixels&) = default;
};

constexpr const auto& jsonRawValues(std::type_identity<SubjectPixels::Form>) {
    return SubjectPixels::forms;
}

// 4 × width × height, or nothing when a side is not positive or the product overflows.
std::optional<std::size_t> rgbaByteCount(std::int64_t width, std::int64_t height);

// An image of premultiplied RGBA bytes, first row on top; nothing unless both sides are positive
// and there are exactly 4 × width × height bytes (checked before anything is multiplied or
// allocated).
std::optional<gfx::Image> rgbaImage(std::span<const std::uint8_t> bytes, std::int64_t width,
                                    std::int64_t height);

}  // namespace qv
