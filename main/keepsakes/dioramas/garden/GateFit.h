#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv::gfx {
class Image;
}

namespace qv {

// The fitted record of a torii gate: where it stands in the photo, its proportions and paint,
// and two flags a wooden gate sets. Stored as keyed JSON in analysis records and in other
// people's gift files, so a decoded record is untrusted until valid() passes.
class GateFit {
public:
    // The five lengths are fractions of the gate's lower beam, which the model draws one unit
    // long: post spacing (centre to centre), post diameter, the drop from the top beam to the
    // lower beam, the lower beam's thickness and the overall height. paint is 0xRRGGBB.
    // wood: found as a dark wooden silhouette (absent for a painted gate); medallions: brass
    // medallions on the top beam, set only for a wooden gate.
    GateFit(geo::Rect bounds, double spacing, double diameter, double pitch, double thickness,
            double height, std::int64_t paint, std::optional<bool> wood = std::nullopt,
            std::optional<bool> medallions = std::nullopt);

    geo::Rect bounds() const { return bounds_; }
    double spacing() const { return spacing_; }
    double diameter() const { return diameter_; }
    double pitch() const { return pitch_; }
    double thickness() const { return thickness_; }
    double height() const { return height_; }
    std::int64_t paint() const { return paint_; }
    std::optional<bool> wood() const { return wood_; }
    std::optional<bool> medallions() const { return medallions_; }

    // "Torii gate", for every record.
    std::string title() const;
    // Bounds of positive size inside the unit square, spacing 0.42...0.8, diameter
    // 0.025...0.12, pitch 0.09...0.23, thickness 0.02...0.09, pitch > 1.6 x thickness, height
    // 0.55...1.2, paint 0...0xFFFFFF. NaN fails every range; the flags are not tested.
    bool valid() const;
    // The torii; an empty, unnamed node for a record that is not valid.
    std::shared_ptr<scene::Node> model() const;

    // {"bounds" [[x, y], [w, h]], "spacing", "diameter", "pitch", "thickness", "height",
    // "paint", "wood", "medallions"}; absent flags are left out. Decoding tests no validity.
    void encode(json::ObjectWriter& out) const;
    static GateFit decode(const json::ObjectReader& in);

    friend bool operator==(const GateFit&, const GateFit&) = default;

    // --- Detecting a gate in a photo ---

    // The gate the photo shows: the photo drawn into a bitmap whose long side is at most 768
    // pixels (nothing when its short side is below 80), the `avoiding` rectangles (unit square,
    // origin top left) cleared, then the painted search in ordinary and in sunlit light and,
    // when `silhouette` allows it, the search for a dark wooden gate against the sky (`wood`
    // true, `medallions` set). A returned record is valid.
    static std::optional<GateFit> detect(const gfx::Image& photo,
                                         std::span<const geo::Rect> avoiding, bool silhouette);

    // --- Measuring a gate in a bitmap of the photo ---

    // The photo as the gate detector draws it: 8 bits a channel, colour premultiplied, alpha
    // last, 4 W bytes a row, the top row first. Alpha 0 marks a pixel cleared because something
    // the caller avoids hides it; every other pixel of a photo is opaque (alpha >= 221 counts).
    struct Bitmap {
        std::span<const std::uint8_t> rgba;
        std::int64_t width = 0;
        std::int64_t height = 0;
    };

    // The vermilion paint test of one pixel. `sunlit` also passes the lighter, more orange tone
    // of paint in sunlight.
    static bool isRed(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, bool sunlit);

    // A bitmap's red pixels for one `sunlit` value: the mask (index y W + x) and the same
    // pixels in column order, x ascending and y ascending within a column.
    struct RedPixels {
        struct Point {
            std::int32_t x, y;
        };
        std::vector<std::uint8_t> mask;  // 1 for red
        std::vector<Point> points;
    };
    // Empty for a bitmap whose bytes do not cover its size.
    static RedPixels redPixels(const Bitmap& bitmap, bool sunlit);

    // A painted torii gate in the bitmap: its lower beam as a long red run, possibly slanted by
    // up to 7/40, confirmed by the top beam above it, the central strut between them and two
    // posts going on below, measured into a valid record (flags absent). `red` is
    // redPixels(bitmap, sunlit). `occluded` repairs a lower beam whose end is hidden behind a
    // cleared region. Of several candidates the best-scoring one is kept, the first of equal
    // scores; nothing when none makes a valid record.
    static std::optional<GateFit> search(const Bitmap& bitmap, const RedPixels& red, bool sunlit,
                                         bool occluded);

    // --- Helpers of the dark-silhouette search ---

    // A half-open range of bitmap rows.
    struct Rows {
        std::int64_t lower = 0, upper = 0;
        friend bool operator==(const Rows&, const Rows&) = default;
    };
    // One column's crossing of a dark gate's two beams: the top beam's rows (`cap`) and the
    // lower beam's (`beam`).
    struct Section {
        Rows cap;
        Rows beam;
        // The row the section is filed under: the middle of its lower beam.
        std::int64_t row() const { return (beam.lower + beam.upper) / 2; }
        friend bool operator==(const Section&, const Section&) = default;
    };
    // By cap lower bound, ascending; sections with equal lower bounds keep their order.
    static void sortSections(std::vector<Section>& sections);
    // The gate's representative column among gathered sections (at least one): the one at
    // index count / 2 once sorted.
    static Section medianSection(std::vector<Section> sections);

    // How many columns a dark beam runs on along `row` from column `start`, stepping by `step`
    // (-1 or +1): each next pixel must be opaque with green <= 125 and within 32 of the green
    // it comes from (-1 for a pixel that is not opaque). The start pixel itself is not tested.
    static std::int64_t tip(const Bitmap& bitmap, std::int64_t row, std::int64_t start, int step);

private:
    geo::Rect bounds_;
    double spacing_;
    double diameter_;
    double pitch_;
    double thickness_;
    double height_;
    std::int64_t paint_;
    std::optional<bool> wood_;
    std::optional<bool> medallions_;
};

static_assert(PhotoGeometry<GateFit>);

}  // namespace qv
