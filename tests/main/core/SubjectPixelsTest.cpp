/*
 * Checks an RGBA pixel grid from four sides: which shapes it accepts, how raw bytes become an
 * image, how forms map to names, and how the whole value travels through JSON. Decoding and
 * validation are separate steps, so a decoded grid can hold absurd sizes until validShape or
 * rgbaImage refuses them. The tables therefore mix ordinary limits with sizes whose product
 * overflows 64 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "main/core/SubjectPixels.h"
#include "platform/json/Coding.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;

// Builds a black grid with one alpha value throughout, so a table row can vary size, opacity, form
// and deepBowl separately. Tests that need a single odd byte change it afterwards.
SubjectPixels grid(std::int64_t width, std::int64_t height, std::uint8_t alpha = 255,
                   std::optional<Form> form = std::nullopt,
                   std::optional<bool> deepBowl = std::nullopt) {
    SubjectPixels p;
    p.width = width;
    p.height = height;
    // Sizes that rgbaByteCount refuses, or that need more than 147,456 bytes, leave rgba empty, so
    // the huge rows allocate nothing. 193 x 100 needs only 77,200 bytes and is filled, which
    // leaves its width as the reason for refusal.
    if (auto count = rgbaByteCount(width, height); count && *count <= 4 * 192 * 192) {
        p.rgba.assign(*count, 0);
        // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on.
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = alpha;
    }
    p.form = form;
    p.deepBowl = deepBowl;
    return p;
}

TEST(SubjectPixels, ValidShapeTestsSidesBytesProportionsAndPostcardRules) {
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        SubjectPixels pixels;
        bool valid;
    };
    // The proportion limits are exclusive: 192 is exactly 3 x 64 and fails while 191 passes, and
    // 100 is exactly 5 x 20 and fails while a width of 21 passes. For postcards the short side
    // plus a half is compared with the bound: at 100 tall, 61.5 misses 62 and 62.5 reaches it; at
    // 100 wide, 44.5 misses 45.45 and 45.5 reaches it.
    std::vector<Case> cases = {
        {"smallest", grid(14, 14), true},
        {"largest", grid(192, 192), true},
        {"too narrow", grid(13, 14), false},
        {"too wide", grid(193, 100), false},
        {"too short", grid(100, 13), false},
        {"exactly three times as wide", grid(192, 64), false},
        {"just under three times as wide", grid(191, 64), true},
        {"exactly five times as tall", grid(20, 100), false},
        {"just under five times as tall", grid(21, 100), true},
        {"clear pixels without a form", grid(40, 40, 0), true},
        {"clear pixels as bottles", grid(40, 40, 0, Form::bottles), true},
        {"deep bowl only matters for postcards", grid(40, 40, 0, Form::roundDish, true), true},
        {"postcard", grid(100, 160, 255, Form::postcard), true},
        {"postcard with deepBowl false", grid(100, 160, 255, Form::postcard, false), false},
        {"postcard not opaque", grid(100, 160, 254, Form::postcard), false},
        {"postcard 60 wide (60.5 < 62)", grid(60, 100, 255, Form::postcard), false},
        {"postcard 61 wide (61.5 < 62)", grid(61, 100, 255, Form::postcard), false},
        {"postcard 62 wide", grid(62, 100, 255, Form::postcard), true},
        {"postcard 44 tall (44.5 < 100 / 2.2)", grid(100, 44, 255, Form::postcard), false},
        {"postcard 45 tall", grid(100, 45, 255, Form::postcard), true},
        {"negative sides", grid(-14, -14), false},
        {"huge sides", grid(big, big), false},
        {"sides whose product wraps", grid(std::int64_t{1} << 62, 4), false},
    };
    // A 30 x 30 grid needs exactly 3,600 bytes; this row has 3,599 and the next one 3,601, so the
    // byte count must match in both directions.
    Case shortGrid{"one byte short", grid(30, 30), false};
    shortGrid.pixels.rgba.pop_back();
    cases.push_back(shortGrid);
    Case longGrid{"one byte extra", grid(30, 30), false};
    longGrid.pixels.rgba.push_back(255);
    cases.push_back(longGrid);
    // Pixel 777 lies at column 77 of row 7, away from the corners and edges, so the opaque rule
    // for postcards has to look at the inner pixels too.
    Case oneClear{"postcard with one clear pixel", grid(100, 160, 255, Form::postcard), false};
    oneClear.pixels.rgba[4 * 777 + 3] = 0;
    cases.push_back(oneClear);
    // Byte 0 is the red of the first pixel. Its alpha stays 255, so the postcard remains opaque
    // and valid.
    Case darkOpaque{"postcard colours do not matter", grid(100, 160, 255, Form::postcard), true};
    darkOpaque.pixels.rgba[0] = 9;
    cases.push_back(darkOpaque);

    for (const auto& c : cases) EXPECT_EQ(c.pixels.validShape(), c.valid) << c.what;
}

TEST(SubjectPixels, RgbaImageNeedsPositiveSidesAndTheExactByteCount) {
    // Two rows: red then half-transparent blue; the first row is the top of the image.
    const std::vector<std::uint8_t> bytes = {255, 0, 0,   255, 255, 0, 0,   255,
                                             0,   0, 128, 128, 0,   0, 128, 128};
    const auto image = rgbaImage(bytes, 2, 2);
    // The image is dereferenced below, so the test must stop here if none was made.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(image->pixel(1, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(0, 1), (std::array<std::uint8_t, 4>{0, 0, 128, 128}));

    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    // Eight bytes match two of the refused sizes by arithmetic alone: 4 x -1 x -2 is 8, and 4 x
    // (2^63 - 1) x -2 also comes to 8 modulo 2^64. Checking the signs and the range before
    // multiplying is what tells them apart from a real size.
    const std::vector<std::uint8_t> eight(8, 255);
    // The spans only refer to the two vectors above, which must outlive the table.
    struct Case {
        std::span<const std::uint8_t> bytes;
        std::int64_t width, height;
    } refused[] = {
        {std::span(bytes).first(15), 2, 2},  // one short
        {bytes, 2, 1},                       // too many
        {eight, -1, -2},                     // 4 × -1 × -2 = 8 bytes, but no such image
        {{}, 0, 5},
        {{}, 5, 0},
        {{}, std::int64_t{1} << 62, 4},  // 4 × 2^62 × 4 wraps to 0 bytes
        {{}, big, big},
        {eight, big, -2},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(rgbaImage(c.bytes, c.width, c.height)) << c.width << " x " << c.height;
}

TEST(SubjectPixels, FormsInOrderWithExactRawValues) {
    // The position in this list is the expected numeric value of the form and the spelling is its
    // stored name. Reordering or renaming a form therefore breaks the test, as it would change
    // what existing JSON means.
    const char* names[] = {"bottles", "roundDish", "rectangularDish", "can",        "mug",
                           "snack",   "building",  "figurine",        "stemware",   "platter",
                           "tower",   "pagoda",    "barge",           "nigiri",     "sweets",
                           "statue",  "teacup",    "signboard",       "glassPanel", "steamer",
                           "griddle", "pastry",    "postcard"};
    // Equal lengths are required before the loop, because it indexes forms with positions taken
    // from names.
    ASSERT_EQ(SubjectPixels::forms.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The cast relies on the enumerators running from 0 without gaps.
        const auto form = static_cast<Form>(i);
        EXPECT_EQ(SubjectPixels::forms[i].value, form);
        EXPECT_EQ(SubjectPixels::rawValue(form), names[i]);
        EXPECT_EQ(SubjectPixels::formFromRawValue(names[i]), form);
    }
    // Lookup is exact: other capitals, an empty name, an inner space and a trailing space each
    // give no form.
    for (const char* raw : {"Bottles", "POSTCARD", "", "glass panel", "postcard "})
        EXPECT_FALSE(SubjectPixels::formFromRawValue(raw)) << raw;
}

TEST(SubjectPixels, JsonFormAndRoundTrip) {
    SubjectPixels p;
    p.width = 2;
    p.height = 1;
    p.rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    // The default format writes the keys in the order width, height, rgba, with the bytes as
    // padded Base64. Optionals that are not set leave no key behind.
    EXPECT_EQ(json::encode(p), R"({"width":2,"height":1,"rgba":"AQIDBAUGBwg="})");
    EXPECT_EQ(json::decode<SubjectPixels>(json::encode(p)), p);

    p.form = Form::glassPanel;
    // An explicit false must be written out, since it differs from an absent value: a postcard
    // with deepBowl false is not a valid shape.
    p.deepBowl = false;
    EXPECT_EQ(
        json::encode(p),
        R"({"width":2,"height":1,"rgba":"AQIDBAUGBwg=","form":"glassPanel","deepBowl":false})");
    // The gift file format holds the same fields but sorts the keys by name, so the same value has
    // one fixed text there too.
    EXPECT_EQ(
        json::encode(p, json::Format::giftFile),
        R"({"deepBowl":false,"form":"glassPanel","height":1,"rgba":"AQIDBAUGBwg=","width":2})");
    EXPECT_EQ(json::decode<SubjectPixels>(json::encode(p, json::Format::giftFile)), p);

    // Null optionals are absent; unknown keys are ignored.
    const auto read = json::decode<SubjectPixels>(
        R"({"rgba":"","height":0,"width":0,"form":null,"deepBowl":null,"profile":{}})");
    EXPECT_FALSE(read.form);
    EXPECT_FALSE(read.deepBowl);

    // Each optional field takes part in equality.
    SubjectPixels q = p;
    q.deepBowl.reset();
    EXPECT_NE(p, q);
    q = p;
    q.form.reset();
    EXPECT_NE(p, q);
    q = p;
    // Same length, last byte changed from 8 to 9: equality has to compare the contents of rgba to
    // its end.
    q.rgba[7] = 9;
    EXPECT_NE(p, q);
}

TEST(SubjectPixels, DecodingFailsOnlyOnWrongTypesAndValues) {
    // The three required fields without braces, so that a row can append one bad optional field to
    // an otherwise good object.
    const std::string base = R"("width":2,"height":1,"rgba":"AQIDBAUGBwg=")";
    // A value of the wrong JSON type is typeMismatch. One of the right type that cannot be used is
    // dataCorrupted, such as an unknown form name, 1.5 for an integer side or Base64 without its
    // padding. The path names the field at which decoding stopped.
    struct Case {
        std::string text;
        json::Error::Kind kind;
        const char* path;
    } failures[] = {
        {"{" + base + R"(,"form":"Bottles"})", json::Error::Kind::dataCorrupted, "form"},
        {"{" + base + R"(,"form":3})", json::Error::Kind::typeMismatch, "form"},
        {"{" + base + R"(,"deepBowl":1})", json::Error::Kind::typeMismatch, "deepBowl"},
        {R"({"width":2,"height":1,"rgba":"AQIDBAUGBwg"})", json::Error::Kind::dataCorrupted,
         "rgba"},
        {R"({"width":2,"height":1,"rgba":[1,2]})", json::Error::Kind::typeMismatch, "rgba"},
        {R"({"height":1,"rgba":""})", json::Error::Kind::keyNotFound, "width"},
        {R"({"width":2,"height":1.5,"rgba":""})", json::Error::Kind::dataCorrupted, "height"},
        {R"({"width":2,"height":"1","rgba":""})", json::Error::Kind::typeMismatch, "height"},
        {R"({"width":2,"height":1})", json::Error::Kind::keyNotFound, "rgba"},
    };
    for (const auto& f : failures) {
        try {
            json::decode<SubjectPixels>(f.text);
            // Reached only when decoding did not throw.
            ADD_FAILURE() << "decoded " << f.text;
        } catch (const json::Error& e) {
            EXPECT_EQ(e.kind(), f.kind) << f.text;
            EXPECT_EQ(json::pathText(e.path()), f.path) << f.text;
        }
    }

    // A hostile gift grid decodes as it stands; validShape and rgbaImage then refuse it without
    // multiplying its sizes.
    for (const char* sizes :
         {R"("width":-4,"height":-2)", R"("width":4611686018427387904,"height":4)",
          R"("width":9223372036854775807,"height":9223372036854775807)"}) {
        // Each pair of sizes defeats a plain product check in its own way: 4 x -4 x -2 is a
        // harmless-looking 32, and 2^62 x 4 wraps to 0. Decoding keeps the numbers unchanged, so
        // the refusal has to come from the two calls below.
        const auto p = json::decode<SubjectPixels>(
            std::string("{") + sizes +
            R"(,"rgba":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","form":"postcard"})");
        EXPECT_FALSE(p.validShape()) << sizes;
        EXPECT_FALSE(rgbaImage(p.rgba, p.width, p.height)) << sizes;
    }
}

}  // namespace
}  // namespace qv
