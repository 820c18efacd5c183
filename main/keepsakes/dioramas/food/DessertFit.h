#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/keepsakes/dioramas/PhotoGeometry.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/json/Coding.h"
#include "platform/scene/Node.h"

namespace qv {

// The measured record of an ice-cream cone (a scoop outline over a wafer) or a sundae (a tan
// band with toppings above it). Single precision like the measurements it keeps: every float
// field is compared as a float, in valid() too. Travels in analysis records and gift files;
// decoding checks no ranges.
class DessertFit {
public:
    // One sundae topping: its centre's offset from the band's centre column and its height
    // above the band's bottom row, and its radius, all as fractions of the band's width.
    struct Topping {
        float x = 0;
        float y = 0;
        float radius = 0;
        std::int64_t color = 0;

        void encode(json::ObjectWriter& out) const;
        static Topping decode(const json::ObjectReader& in);
        friend bool operator==(const Topping&, const Topping&) = default;
    };

    // profile: a cone's 12 scoop widths from the top band down, each a fraction of the scoop's
    // full width (empty for a sundae); height: the scoop's height over its width (0 for a
    // sundae); cream: the scoop's or the band's colour; wafer: the cone's colour (0 for a
    // sundae).
    DessertFit(geo::Rect bounds, std::vector<float> profile, float height, std::int64_t cream,
               std::int64_t wafer, std::vector<Topping> toppings);

    geo::Rect bounds() const { return bounds_; }
    const std::vector<float>& profile() const { return profile_; }
    float height() const { return height_; }
    std::int64_t cream() const { return cream_; }
    std::int64_t wafer() const { return wafer_; }
    const std::vector<Topping>& toppings() const { return toppings_; }

    // "Sundae" whenever there are toppings, valid or not, else "Ice cream cone".
    std::string title() const;
    // Bounds of positive size from 0 to at most 1.000001 on each axis, colours 0…0xFFFFFF;
    // a sundae: no profile, height 0, 3 to 12 toppings with |x| ≤ 0.5, 0 ≤ y ≤ 1,
    // 0.04 ≤ radius ≤ 0.25; a cone: 0.48 ≤ height ≤ 2 and 12 profile values in (0, 1].
    // NaN fails.
    bool valid() const;
    // The cone ("cone") or the sundae glass ("parfait") (DessertModel.cpp); an empty, unnamed
    // node for an invalid record.
    std::shared_ptr<scene::Node> model() const;

    // {"bounds" [[x, y], [w, h]], "profile", "height", "cream", "wafer", "toppings"
    // [{"x", "y", "radius", "color"}]}: every key written (empty arrays too) and required.
    void encode(json::ObjectWriter& out) const;
    static DessertFit decode(const json::ObjectReader& in);

    // The first warm tan region of the photo, drawn into a bitmap of at most 384 pixels a
    // side, that reads as a sundae band with toppings or as a scoop over a wafer cone; only
    // valid records, else nothing.
    static std::optional<DessertFit> detect(const gfx::Image& photo);

    friend bool operator==(const DessertFit&, const DessertFit&) = default;

private:
    geo::Rect bounds_;
    std::vector<float> profile_;
    float height_;
    std::int64_t cream_;
    std::int64_t wafer_;
    std::vector<Topping> toppings_;
};

static_assert(PhotoGeometry<DessertFit>);

}  // namespace qv
