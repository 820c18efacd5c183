/*
 * Checks the scene charm as a record: its names, titles, JSON form and equality. Names come first
 * because the JSON stores kind and detail by their raw text, so a renamed or reordered case would
 * change how saved records read. The JSON tests then pin the exact text, the way back from it and
 * the inputs that must be refused. Titles depend on the kind, on the detail and on whether an
 * appearance is present.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main/keepsakes/charms/SceneCharm.h"
#include "tests/main/keepsakes/charms/CharmTestSupport.h"

namespace qv {
namespace {

using namespace qv::testing;

// The expected lists are written out by hand, so a new case must be added here too. Both the
// position and the text of each case are fixed, and the lookup must lead back from the text to the
// same case.
TEST(SceneCharmRecord, RawValuesAreTheCaseNamesInOrder) {
    const std::vector<std::string> kinds = {
        "gate",  "fan",  "skyline", "sunset", "sailboat", "balloons", "cableCar", "lantern",
        "sushi", "cone", "tea",     "grill",  "palette",  "parasol",  "roe"};
    ASSERT_EQ(SceneCharm::kinds.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(int(SceneCharm::kinds[i].value), int(i));
        EXPECT_EQ(SceneCharm::rawValue(Kind(i)), kinds[i]);
        EXPECT_EQ(SceneCharm::kindFromRawValue(kinds[i]), Kind(i));
    }
    const std::vector<std::string> details = {
        "glass", "crossing", "shop",  "lake",  "stone",      "window", "statue",
        "hill",  "street",   "tulip", "spoon", "chopsticks", "salmon", "celebration"};
    ASSERT_EQ(SceneCharm::Appearance::details.size(), details.size());
    for (std::size_t i = 0; i < details.size(); ++i) {
        EXPECT_EQ(SceneCharm::rawValue(Detail(i)), details[i]);
        EXPECT_EQ(SceneCharm::detailFromRawValue(details[i]), Detail(i));
    }
    // Lookup is exact: wrong letter case, a trailing space and empty text all find nothing.
    // "Salmon" fails for details although "salmon" is one.
    for (const char* text : {"cablecar", "Gate", "", "lantern ", "Salmon"}) {
        EXPECT_FALSE(SceneCharm::kindFromRawValue(text)) << text;
        EXPECT_FALSE(SceneCharm::detailFromRawValue(text)) << text;
    }
}

// Every theme without an appearance, with a plain appearance and with each detail.
TEST(SceneCharmRecord, Titles) {
    const std::map<Kind, std::string> base = {
        {Kind::gate, "Vermilion gate"},
        {Kind::fan, "Floral fan"},
        {Kind::skyline, "City lights"},
        {Kind::sunset, "Sunset hills"},
        {Kind::sailboat, "Harbor sailboat"},
        {Kind::balloons, "Festival balloons"},
        {Kind::cableCar, "Cable car"},
        {Kind::lantern, "Garden lantern"},
        {Kind::sushi, "Sushi board"},
        {Kind::cone, "Ice cream"},
        {Kind::tea, "Tea set"},
        {Kind::grill, "Tabletop grill"},
        {Kind::palette, "Paint palette"},
        {Kind::parasol, "Garden parasol"},
        {Kind::roe, "Roe rolls"},
    };
    // (theme, detail or none with an appearance) → variant; everything else is the base title.
    struct Variant {
        Kind kind;
        // An empty detail here stands for an appearance without a detail, not for a charm without
        // an appearance.
        std::optional<Detail> detail;
        std::string name;
    };
    const std::vector<Variant> variants = {
        {Kind::gate, Detail::lake, "Lakeside gate"},
        {Kind::skyline, Detail::crossing, "City crossing"},
        {Kind::skyline, Detail::shop, "Shopping street"},
        {Kind::skyline, Detail::hill, "Hillside town"},
        {Kind::skyline, Detail::street, "City train"},
        {Kind::sunset, Detail::shop, "Sunset shops"},
        {Kind::lantern, Detail::window, "Window lantern"},
        {Kind::lantern, Detail::statue, "Shrine lantern"},
        {Kind::lantern, std::nullopt, "Hanging lantern"},
        {Kind::cone, Detail::glass, "Sundae"},
        {Kind::roe, Detail::salmon, "Salmon and roe"},
    };
    for (const auto& [kind, title] : base) {
        EXPECT_EQ(SceneCharm::baseTitle(kind), title);
        // Without an appearance the base title is used, so a lantern is then "Garden lantern
        // charm", not "Hanging lantern charm".
        EXPECT_EQ(charmOf(kind).title(), title + " charm");
        // Starts with "no detail" and adds all 14 details, so each theme is tried with 15
        // appearances, including details that its own rules would not choose.
        std::vector<std::optional<Detail>> details = {std::nullopt};
        for (const auto& d : SceneCharm::Appearance::details) details.push_back(d.value);
        for (const auto& detail : details) {
            std::string expected = title;
            for (const auto& v : variants) {
                // Both fields must match. A lantern with the stone detail matches no row and keeps
                // its base title, while one with an empty detail matches the "Hanging lantern"
                // row.
                if (v.kind == kind && v.detail == detail) expected = v.name;
            }
            EXPECT_EQ(charmOf(kind, look(detail)).title(), expected + " charm")
                << SceneCharm::rawValue(kind) << " / "
                << (detail ? SceneCharm::rawValue(*detail) : "none");
        }
    }
}

// Comparing whole text fixes the key order as well as the values. Colours are written as decimal
// numbers, 0xFF0000 as 16711680, and a missing detail leaves its key out instead of writing null.
TEST(SceneCharmRecord, EncodesTheExampleAndLeavesAbsentKeysOut) {
    const SceneCharm lantern{
        .kind = Kind::lantern,
        .accent = 0xFF0000,
        .shade = 0x000000,
        .appearance = Appearance{
            .light = 120, .saturation = 40, .balance = 128, .sky = 30, .detail = std::nullopt}};
    const std::string text =
        R"({"kind":"lantern","accent":16711680,"shade":0,"appearance":{"light":120,"saturation":40,"balance":128,"sky":30}})";
    EXPECT_EQ(json::encode(lantern), text);
    EXPECT_EQ(json::decode<SceneCharm>(text), lantern);
    EXPECT_EQ(lantern.title(), "Hanging lantern charm");

    // Without an appearance: exactly three keys, for every theme.
    for (const auto& k : SceneCharm::kinds) {
        const auto value = json::toValue(charmOf(k.value));
        // The count shows that no "appearance" key is written, not even with a null value.
        EXPECT_EQ(value.size(), 3u);
        EXPECT_EQ(value["kind"], std::string(k.raw));
    }
}

// The charms include colours of 0 and 0xFFFFFFFF and levels of 0 and 255, so the ends of both
// ranges have to survive encoding and decoding.
TEST(SceneCharmRecord, RoundTrips) {
    const std::vector<SceneCharm> charms = {
        charmOf(Kind::cableCar),
        charmOf(Kind::roe, look(Detail::salmon, 0, 255, 7), 0xFFFFFFFF, 0),
        charmOf(Kind::cone, look(Detail::glass, 255, 0, 255), 0, 0xFFFFFFFF),
        charmOf(Kind::parasol, look()),
    };
    for (const auto& charm : charms) {
        EXPECT_EQ(json::decode<SceneCharm>(json::encode(charm)), charm) << json::encode(charm);
        // The gift file format must read back through the same decoder, with no hint about the
        // format.
        EXPECT_EQ(json::decode<SceneCharm>(json::encode(charm, json::Format::giftFile)), charm);
    }
    // A null appearance or detail reads as absent; unknown keys are ignored.
    EXPECT_EQ(json::decode<SceneCharm>(R"({"kind":"fan","accent":1,"shade":2,"appearance":null})"),
              charmOf(Kind::fan, std::nullopt, 1, 2));
    EXPECT_EQ(
        json::decode<SceneCharm>(
            R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":1,"saturation":2,"balance":3,"sky":4,"detail":null,"x":5}})"),
        charmOf(Kind::fan, Appearance{1, 2, 3, 4, std::nullopt}, 1, 2));
}

// One bad field makes the whole record fail; there is no fallback to a default or to a charm
// without its appearance. The numbers lie just outside their ranges: 4294967296 is one more than
// 32 bits hold and 256 one more than a byte holds. A missing level is an error too, whereas a
// missing detail is allowed.
TEST(SceneCharmRecord, DecodingFailsTheWholeRecord) {
    const std::string appearance = R"("appearance":{"light":1,"saturation":2,"balance":3,"sky":4})";
    const std::vector<std::string> bad = {
        R"({"kind":"cablecar","accent":1,"shade":2})",  // letter case counts
        R"({"kind":"kite","accent":1,"shade":2})",
        R"({"kind":7,"accent":1,"shade":2})",
        R"({"kind":null,"accent":1,"shade":2})",
        R"({"accent":1,"shade":2})",
        R"({"kind":"fan","shade":2})",
        R"({"kind":"fan","accent":1})",
        R"({"kind":"fan","accent":4294967296,"shade":2})",
        R"({"kind":"fan","accent":-1,"shade":2})",
        R"({"kind":"fan","accent":1.5,"shade":2})",
        R"({"kind":"fan","accent":"1","shade":2})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":256,"saturation":2,"balance":3,"sky":4}})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":1,"saturation":-1,"balance":3,"sky":4}})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":1,"saturation":2,"sky":4}})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":1,"saturation":2,"balance":3,"sky":4,"detail":"Tulip"}})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":{"light":1,"saturation":2,"balance":3,"sky":4,"detail":3}})",
        R"({"kind":"fan","accent":1,"shade":2,"appearance":[1,2,3,4]})",
        R"(["fan",1,2])",
    };
    // Every refusal must be a json::Error, so callers need to catch only that type.
    for (const auto& text : bad) EXPECT_THROW(json::decode<SceneCharm>(text), json::Error) << text;
    // The largest colour and byte still fit.
    EXPECT_NO_THROW(json::decode<SceneCharm>(R"({"kind":"fan","accent":4294967295,"shade":0,)" +
                                             appearance + "}"));
}

// Each step starts again from a copy of a and changes one field, so a comparison that ignored that
// field would be caught.
TEST(SceneCharmRecord, EqualityIsFieldByField) {
    const SceneCharm a = charmOf(Kind::grill, look());
    SceneCharm b = a;
    EXPECT_EQ(a, b);
    b.appearance->sky += 1;
    EXPECT_NE(a, b);
    b = a;
    b.appearance->detail = Detail::hill;
    EXPECT_NE(a, b);
    b = a;
    // A missing appearance must differ from a present one.
    b.appearance.reset();
    EXPECT_NE(a, b);
    b = a;
    // Flipping the lowest bit changes the shade whatever its value was.
    b.shade ^= 1;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace qv
