// The two surfaces a meal's tray carries: the serving board of sushi and roe, and the tabletop
// charcoal grill.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "main/modelkit/Parts.h"
#include "main/core/SubjectPixels.h"
#include "main/keepsakes/dioramas/food/MealDetail.h"

namespace qv::food::detail {

using scene::Geometry;
// MealFit::model() lists this same value with Finish::brass when it makes the tray, so the two
// must change together.
constexpr std::int64_t brassColor = 0xCC994D;

// A pair stands on a blue-grey board with glass-finished fittings and a row of posts along
// every edge; every other record on a wooden board with brass corner brackets.
double platter(const Model& tray, double w, double d, bool pair,
               const std::vector<MealFit::Portion>& portions) {
    // 0xADDBDC is the colour the tray lists with the glass finish, and the wooden board's browns
    // 0x673720, 0x814226 and 0x9F5B30 are listed with maple.
    const std::int64_t top = pair ? 0x809EA1 : 0xBE762E, rim = pair ? 0xADDBDC : 0x381912,
                       inlay = pair ? 0xADDBDC : brassColor;
    // Centred at half its height, the board stands on y = 0 and ends at 0.111, just below the top
    // plane at 0.112.
    addPart(tray, partBox(w, 0.111, d, 0.034), pair ? 0x446974 : 0x673720, {0, 0.0555, 0});
    if (pair) {
        constexpr std::int64_t glass = 0xADDBDC;
        // Four strips frame the underside, reaching 0.003 or 0.004 up into the board so that no
        // gap shows. The two directions differ in height by 0.001, which keeps their faces apart
        // where they cross.
        addPart(tray, partBox(0.029, 0.026, 0.86 * d, 0.0039), glass, {-0.43 * w, -0.01, 0});
        addPart(tray, partBox(0.86 * w, 0.026, 0.029, 0.0039), glass, {0, -0.009, -0.43 * d});
        addPart(tray, partBox(0.029, 0.026, 0.86 * d, 0.0039), glass, {0.43 * w, -0.01, 0});
        addPart(tray, partBox(0.86 * w, 0.026, 0.029, 0.0039), glass, {0, -0.009, 0.43 * d});
        for (int i = -3; i <= 3; ++i)
            addPart(tray, partBox(0.044 * w, 0.021, 0.84 * d, 0.00315), 0x809EA1,
                    {0.105 * i * w, -0.008, 0});
    } else {
        // Five planks, each filling 94% of its 0.18 w pitch so that narrow gaps remain. The test
        // is against 0 because −1 % 2 is −1 in C++.
        for (int i = -2; i <= 2; ++i)
            addPart(tray, partBox(0.94 * 0.18 * w, 0.022, 0.94 * d, 0.0033),
                    i % 2 != 0 ? 0x9F5B30 : 0x814226, {0.18 * i * w, -0.009, 0});
    }
    // The plane ends 0.032 inside the board's edge and the rim's inner face lies at 0.034, so the
    // rim hides the plane's border. The texture gets the same sizes to keep its shadows under the
    // pieces.
    const double planeWidth = w - 0.064, planeHeight = d - 0.064;
    const auto plane = addPart(tray, Geometry::plane(planeWidth, planeHeight), top, {0, 0.112, 0},
                               {.euler = {.x = -std::numbers::pi / 2}});

    for (const double s : {-1.0, 1.0}) {
        addPart(tray, partBox(w - 0.026, 0.074, 0.031, 0.006), rim,
                {0, 0.101, s * (d - 0.037) / 2});
        addPart(tray, partBox(0.031, 0.074, d - 0.026, 0.006), rim,
                {s * (w - 0.037) / 2, 0.101, 0});
        // Centred on the front and back faces, so half its depth of 0.01 stands out.
        addPart(tray, partBox(w - 0.085, 0.015, 0.01, 0.00225), inlay, {0, 0.055, s * d / 2});
        if (pair) {
            // 21 posts at a pitch of 1/23 of the edge end at 10/23, about 0.435 of its length from
            // the middle, which leaves the corners open.
            for (int b = -10; b <= 10; ++b) {
                addPart(tray, partBox(0.021, 0.105, 0.026, 0.006), rim,
                        {w * b / 23, 0.11, s * d / 2});
                addPart(tray, partBox(0.026, 0.105, 0.021, 0.006), rim,
                        {s * w / 2, 0.11, d * b / 23});
            }
        } else {
            // Brackets reach y = 0.1405, over the rim's top at 0.138, and stand 0.003 out from the
            // front and back.
            for (const double x : {-(w / 2 - 0.046), w / 2 - 0.046})
                addPart(tray, partBox(0.073, 0.079, 0.046, 0.006), brassColor,
                        {x, 0.101, s * (d / 2 - 0.02)});
        }
    }

    // The hook has dressed the top already; its grain goes on over that.
    if (const auto image =
            rgbaImage(boardTexture(planeWidth, planeHeight, pair, portions), 128, 128))
        plane->geometry()->firstMaterial()->multiply.set(*image);
    // MealFit::model() rests the pieces at this height, so it must match the plane's y.
    return 0.112;
}

std::vector<std::uint8_t> boardTexture(double planeWidth, double planeHeight, bool pair,
                                       const std::vector<MealFit::Portion>& portions) {
    constexpr int side = 128;
    // Filling with 255 makes the image opaque, since the loop below writes the three colour bytes
    // and leaves alpha alone.
    std::vector<std::uint8_t> bytes(std::size_t(4) * side * side, 255);
    // Each piece's centre and its turn scaled by its width.
    struct Frame {
        double x, z, c, s;
    };
    std::vector<Frame> frames;
    frames.reserve(portions.size());
    // Dividing by the width needs it above zero; MealFit::model() builds the board after valid()
    // has ensured at least 0.08.
    for (const auto& p : portions)
        frames.push_back({p.x, p.z, std::cos(p.yaw) / p.width, std::sin(p.yaw) / p.width});

    for (int m = 0; m < side; ++m) {
        // Samples pixel centres in the tray's own units, the ones the portions' x and z use, with
        // 0 in the middle.
        const double v = ((m + 0.5) / side - 0.5) * planeHeight;
        for (int i = 0; i < side; ++i) {
            const double u = ((i + 0.5) / side - 0.5) * planeWidth;
            double least = std::numeric_limits<double>::infinity();
            // The nearest piece alone sets the shadow, so overlapping shadows do not add up.
            // Without portions least stays infinite and the shade is 1.
            for (const Frame& f : frames) {
                const double du = u - f.x, dv = v - f.z;
                // Turns the offset into the piece's frame. The shadow ends where the squares sum
                // to 1, about 0.51 widths along the piece and 0.30 across it.
                const double along = 1.95 * (f.c * du - f.s * dv);
                const double across = 3.3 * (f.c * dv + f.s * du);
                least = std::min(least, along * along + across * across);
            }
            // Darkest at 0.42 under the centre; halfway to the edge least is 0.25 and the shade
            // 0.565.
            const double shade = 0.42 + 0.58 * std::min(1.0, least);
            // The pair's stripes repeat about every 5.6 columns, bent slightly by the row; the
            // wood's bands repeat about every 12.6 rows and waver with the position.
            const double grain =
                pair ? 0.88 + 0.1 * std::sin(1.12 * i + 0.11 * std::sin(m))
                     : 0.91 + 0.055 * std::sin(1.1 * std::sin(5 * u + 2 * v) + 0.5 * m);
            // For finite input the result runs from about 83 to 249, inside the clamp.
            const auto grey = std::uint8_t(std::clamp(std::trunc(grain * 255 * shade), 0.0, 255.0));
            std::uint8_t* pixel = &bytes[4 * (std::size_t(m) * side + i)];
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    return bytes;
}

// A dark box grill: bands, feet, a glowing coal bed under 18 bars, then on each side a rail,
// panels, brass lugs, a handle, nine vents with glowing slots and two brass knobs.
double grate(const Model& tray, double w, double d) {
    constexpr std::int64_t dark = 0x25262A;
    // The body stands on y = 0 and ends at 0.238; the two bands after it are wider, so they stand
    // out all round.
    addPart(tray, partBox(w, 0.238, d, 0.006), 0x605B57, {0, 0.119, 0});
    addPart(tray, partBox(w + 0.016, 0.034, d + 0.016, 0.0051), dark, {0, 0.028, 0});
    addPart(tray, partBox(w + 0.03, 0.044, d + 0.03, 0.006), dark, {0, 0.232, 0});
    addPart(tray, partBox(0.83 * w, 0.023, 0.65 * d, 0.00345), dark, {0, -0.009, 0});
    for (int i = -2; i <= 2; ++i)
        addPart(tray, partBox(0.067 * w, 0.015, 0.48 * d, 0.00225), 0x514C48,
                {0.123 * i * w, -0.026, 0});
    // The bed's top at 0.264 is exactly the underside of the bars. Its emission makes it glow
    // whatever the lighting.
    addPart(tray, partBox(0.94 * w, 0.012, 0.94 * d, 0.0018), 0xD15920, {0, 0.258, 0},
            {.emission = 0x843211});
    // k − 8.5 centres the 18 bars. Each fills 0.032 d of a pitch of about 0.056 d, so the coals
    // show between them.
    for (int k = 0; k < 18; ++k)
        addPart(tray, partBox(w, 0.032, 0.032 * d, 0.0048), dark, {0, 0.28, (k - 8.5) * d / 18});

    for (const double s : {-1.0, 1.0}) {
        addPart(tray, partBox(0.038, 0.054, d, 0.006), 0x443F3E, {s * (w - 0.038) / 2, 0.268, 0});
        addPart(tray, partBox(0.014, 0.125, 0.83 * d, 0.006), dark, {s * w / 2, 0.126, 0});
        // Smaller than the dark panel but 0.0065 further out, so the dark one shows as a border.
        addPart(tray, partBox(0.017, 0.094, 0.78 * d, 0.006), 0x484442,
                {s * (w / 2 + 0.005), 0.126, 0});
        for (const double z : {-0.17 * d, 0.17 * d})
            addPart(tray, partBox(0.095, 0.035, 0.043, 0.00525), brassColor,
                    {s * (w / 2 + 0.05), 0.133, z});
        // Overlaps the outer ends of the lugs, which carry it clear of the body.
        addPart(tray, partBox(0.048, 0.052, 0.41 * d, 0.006), dark,
                {s * (w / 2 + 0.096), 0.133, 0});
        for (int j = -4; j <= 4; ++j) {
            addPart(tray, partBox(0.047 * w, 0.088, 0.012, 0.006), 0x1E1714,
                    {0.071 * j * w, 0.124, s * d / 2});
            // The glowing slot lies inside the vent's outline and 0.002 in front of it, or the
            // vent would hide it.
            addPart(tray, partBox(0.027 * w, 0.036, 0.012, 0.0054), 0xA64620,
                    {0.071 * j * w, 0.114, s * (d / 2 + 0.002)}, {.emission = 0x822706});
        }
        // The quarter turn points the cylinder's axis along z, so its round face looks outwards.
        // At 0.425 w the knobs clear the last vent, which ends near 0.31 w.
        for (const double x : {-0.425 * w, 0.425 * w})
            addPart(tray, Geometry::cylinder(0.032, 0.024), brassColor, {x, 0.125, s * d / 2},
                    {.euler = {.x = std::numbers::pi / 2}});
    }
    // The top of the bars, 0.28 + 0.016, where MealFit::model() sets the portions down.
    return 0.296;
}

}  // namespace qv::food::detail
