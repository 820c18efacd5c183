/*
 * Names, stores and builds the charms. model() cleans the colours, chooses a builder by kind and
 * passes it to mounted(), which makes the stand first and then lets the builder add its parts to
 * the same Model. The title comes from the kind and, when there is an appearance, from its detail,
 * while the raw names serve the records and the finished node. A charm without an appearance is
 * valid throughout and gets the plain form.
 */
#include "main/keepsakes/charms/SceneCharm.h"

#include "main/modelkit/Model.h"
#include "main/modelkit/Parts.h"
#include "main/keepsakes/charms/CharmParts.h"
#include "platform/scene/Node.h"

namespace qv {

std::string_view SceneCharm::rawValue(Kind kind) {
    return json::rawValueOf(kind).value_or("");
}

std::string_view SceneCharm::rawValue(Detail detail) {
    return json::rawValueOf(detail).value_or("");
}

std::optional<SceneCharm::Kind> SceneCharm::kindFromRawValue(std::string_view raw) {
    return json::fromRawValue<Kind>(raw);
}

std::optional<SceneCharm::Detail> SceneCharm::detailFromRawValue(std::string_view raw) {
    return json::fromRawValue<Detail>(raw);
}

std::string_view SceneCharm::baseTitle(Kind kind) {
    switch (kind) {
        case Kind::gate:
            return "Vermilion gate";
        case Kind::fan:
            return "Floral fan";
        case Kind::skyline:
            return "City lights";
        case Kind::sunset:
            return "Sunset hills";
        case Kind::sailboat:
            return "Harbor sailboat";
        case Kind::balloons:
            return "Festival balloons";
        case Kind::cableCar:
            return "Cable car";
        case Kind::lantern:
            return "Garden lantern";
        case Kind::sushi:
            return "Sushi board";
        case Kind::cone:
            return "Ice cream";
        case Kind::tea:
            return "Tea set";
        case Kind::grill:
            return "Tabletop grill";
        case Kind::palette:
            return "Paint palette";
        case Kind::parasol:
            return "Garden parasol";
        case Kind::roe:
            return "Roe rolls";
    }
    // Reached only by a value outside the enum; title() then has no name to put before "charm".
    return {};
}

namespace {

// The variants with a name of their own; a missing detail is matched by `nullopt`.
struct TitleVariant {
    SceneCharm::Kind kind;
    std::optional<SceneCharm::Detail> detail;
    std::string_view name;
};

using K = SceneCharm::Kind;
using D = SceneCharm::Detail;

// Each pair of kind and detail may occur once: title() doesn't stop at the first match, so a later
// duplicate would win.
constexpr TitleVariant kVariants[] = {
    {K::gate, D::lake, "Lakeside gate"},           {K::skyline, D::crossing, "City crossing"},
    {K::skyline, D::shop, "Shopping street"},      {K::skyline, D::hill, "Hillside town"},
    {K::skyline, D::street, "City train"},         {K::sunset, D::shop, "Sunset shops"},
    {K::lantern, D::window, "Window lantern"},     {K::lantern, D::statue, "Shrine lantern"},
    {K::lantern, std::nullopt, "Hanging lantern"}, {K::cone, D::glass, "Sundae"},
    {K::roe, D::salmon, "Salmon and roe"},
};

}  // namespace

std::string SceneCharm::title() const {
    std::string_view name = baseTitle(kind);
    if (appearance) {
        for (const auto& v : kVariants) {
            // Two empty optionals are equal, so a lantern with an appearance but no detail becomes
            // "Hanging lantern". Without an appearance the loop is skipped and it stays "Garden
            // lantern".
            if (v.kind == kind && v.detail == appearance->detail) name = v.name;
        }
    }
    return std::string(name) + " charm";
}

void SceneCharm::encode(json::ObjectWriter& out) const {
    out.field("kind", kind);
    out.field("accent", accent);
    out.field("shade", shade);
    out.optionalField("appearance", appearance);
}

// Reads the same four keys that encode() writes. The colours are taken over with all 32 bits;
// model() cuts them down when it builds.
SceneCharm SceneCharm::decode(const json::ObjectReader& in) {
    SceneCharm charm;
    charm.kind = in.field<Kind>("kind");
    charm.accent = in.field<uint32_t>("accent");
    charm.shade = in.field<uint32_t>("shade");
    charm.appearance = in.optionalField<Appearance>("appearance");
    return charm;
}

// Mixes p percent of b into a, channel by channel; p must be 0 to 100, as a negative share would
// wrap around in the unsigned arithmetic. Bits above the lower 24 are dropped.
uint32_t SceneCharm::mixColor(uint32_t a, uint32_t b, int p) {
    uint32_t mixed = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // The division comes before the shift, so a channel's remainder is cut off and can't spill
        // into the channel below. Black with 29 percent white gives 7395 / 100 = 73 in each,
        // 0x494949.
        mixed |= (ca * uint32_t(100 - p) + cb * uint32_t(p)) / 100 << shift;
    }
    return mixed;
}

// The three layers lie on each other from 0 to 0.09, 0.108 and 0.148, so builders place their
// parts from 0.148 up. The builder runs once, before the return, and must not keep the Model,
// which ends with this call.
std::shared_ptr<scene::Node> SceneCharm::mounted(const std::function<void(Model&)>& builder) const {
    Model model;
    // The stand: base, top board, plaque and the tag on the base's front.
    addPart(model, partBox(1.26, 0.09, 0.62), 0x613324, {0, 0.045, 0});
    addPart(model, partBox(1.24, 0.018, 0.6), charm::brass, {0, 0.099, 0});
    addPart(model, partBox(1.2, 0.04, 0.56), charm::trimDark(shade), {0, 0.128, 0});
    addPart(model, partBox(0.18, 0.048, 0.01), charm::brass, {0, 0.045, 0.312});
    builder(model);
    return model.node();
}

std::shared_ptr<scene::Node> SceneCharm::model() const {
    // Builders read 24-bit colours; a stored record may hold any 32-bit value.
    SceneCharm charm = *this;
    charm.accent &= 0xFFFFFF;
    charm.shade &= 0xFFFFFF;
    // Each kind needs a case below, because the pointer is called without a test for null. Sushi
    // and roe share a builder, as do skyline and sunset; landscape() tells its two apart by the
    // kind, which the copy keeps.
    void (SceneCharm::*builder)(Model&) const = nullptr;
    switch (kind) {
        case Kind::lantern:
            builder = &SceneCharm::lantern;
            break;
        case Kind::sushi:
        case Kind::roe:
            builder = &SceneCharm::sushi;
            break;
        case Kind::grill:
            builder = &SceneCharm::grill;
            break;
        case Kind::palette:
            builder = &SceneCharm::palette;
            break;
        case Kind::parasol:
            builder = &SceneCharm::parasol;
            break;
        case Kind::cone:
            builder = &SceneCharm::cone;
            break;
        case Kind::tea:
            builder = &SceneCharm::tea;
            break;
        case Kind::fan:
            builder = &SceneCharm::fan;
            break;
        case Kind::gate:
            builder = &SceneCharm::gate;
            break;
        case Kind::skyline:
        case Kind::sunset:
            builder = &SceneCharm::landscape;
            break;
        case Kind::sailboat:
            builder = &SceneCharm::sailboat;
            break;
        case Kind::balloons:
            builder = &SceneCharm::balloons;
            break;
        case Kind::cableCar:
            builder = &SceneCharm::cableCar;
            break;
    }
    // Both calls go through the copy, so the stand and the builder see the masked colours; called
    // on this object they would read the stored ones.
    auto node = charm.mounted([&](Model& model) { (charm.*builder)(model); });
    node->setName(std::string(rawValue(kind)));
    return node;
}

}  // namespace qv
