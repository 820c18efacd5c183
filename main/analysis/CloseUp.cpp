// The close-up dish reading of table photos whose whole-photo cut-out failed: red patches and
// fixed bands cut out again, and for tea the food in salient dishes and the free regions around
// salient objects.
#include <algorithm>
#include <array>
#include <cmath>

#include "main/analysis/CloseUpDetail.h"
#include "main/analysis/DishFit.h"
#include "main/analysis/Sculptor.h"
#include "main/analysis/SculptorDetail.h"
#include "main/core/Labels.h"

namespace qv {

namespace {

using Kind = charm::Kind;
using Form = SubjectPixels::Form;

// Looks for a keepsake in parts of a photo instead of the whole, trying regions one by one and
// returning the first result that passes its test. closeUp collects red patches and fixed bands,
// has the lifter cut each one out, and shapes what bandFit lets through. Only tea goes on from
// there, to food rims that lie on salient objects and then to the free rectangles of dishRegions.
// Regions are fractions of the photo from its top-left corner, so boxes with a bottom-left origin
// are turned before use. A stop request is checked before each region and ends the search with
// nothing.
double area(const geo::Rect& r) {
    return r.width() * r.height();
}

// Both are fractions of the photo's height, the centre measured from the top; a band spans the
// full width.
struct Band {
    double centre, height;
};

// The order within a list is the order of trial, and the first accepted band wins. The arrays are
// static, so the returned span stays valid after the call.
std::span<const Band> bands(Kind kind) {
    static constexpr std::array<Band, 2> sky{{{0.5, 0.3}, {0.5, 0.44}}};
    static constexpr std::array<Band, 4> table{
        {{0.5, 0.44}, {0.7, 0.44}, {0.4, 0.44}, {0.16, 0.3}}};
    static constexpr std::array<Band, 3> scene{{{0.3, 0.44}, {0.34, 0.68}, {0.5, 0.44}}};
    switch (kind) {
        case Kind::fan:
        case Kind::parasol:
            return {};
        case Kind::sunset:
        case Kind::sailboat:
            return sky;
        case Kind::sushi:
        case Kind::cone:
        case Kind::tea:
        case Kind::grill:
        case Kind::roe:
            return table;
        case Kind::gate:
        case Kind::skyline:
        case Kind::balloons:
        case Kind::cableCar:
        case Kind::lantern:
        case Kind::palette:
            return scene;
    }
    return {};
}

}  // namespace

std::vector<geo::Rect> detail::redRegions(const gfx::Image& photo) {
    const auto canvas = Canvas::make(photo, 320);
    if (!canvas) return {};
    const std::int64_t w = canvas->width, h = canvas->height;
    std::vector<bool> red(std::size_t(w * h));
    for (std::size_t i = 0; i < red.size(); ++i) {
        const int r = canvas->rgba[4 * i], g = canvas->rgba[4 * i + 1], b = canvas->rgba[4 * i + 2];
        // Red must lead both other channels, and green may not run far ahead of blue, which keeps
        // orange and yellow out. (230, 120, 90) passes; (230, 150, 60) fails because 150 is not
        // below 60 + 45.
        red[i] = r > 130 && r - g > 50 && g < b + 45 && g < 185 && r - b > 38;
    }
    const Labelling labelling = SubjectLifter::components(red, w, h);
    const auto boxes = detail::componentBoxes(labelling, w);
    const geo::Rect frame{{0, 0}, {double(w), double(h)}};
    const geo::Rect inner = frame.insetBy(2, 2);
    std::vector<geo::Rect> regions;
    for (const std::size_t c : detail::bySize(labelling.sizes)) {
        const std::int64_t size = labelling.sizes[c];
        const geo::Rect box = boxes[c].rect();
        // A patch must be big enough, stay clear of the canvas edge and fill over a third of its
        // box, which drops thin or scattered shapes. On a 320 × 240 canvas the integer division
        // gives 170, so 171 pixels are the least.
        if (!(size > (w * h) / 450) || !inner.contains(box) || !(double(size) > 0.33 * area(box)))
            continue;
        // The margin follows the longer side: a 40 × 20 box gains 22 pixels on each side and
        // becomes 84 × 64, before the frame clips it.
        const double grow = 0.55 * std::max(box.width(), box.height());
        const geo::Rect r = box.insetBy(-grow, -grow).intersection(frame);
        regions.push_back({{r.minX() / double(w), r.minY() / double(h)},
                           {r.width() / double(w), r.height() / double(h)}});
        if (regions.size() == 3) break;
    }
    return regions;
}

detail::BandFit detail::bandFit(const geo::Rect& region, const geo::Rect& bounds, bool tea) {
    const geo::Rect inner = region.insetBy(0.002, 0.002);
    // Written as a negation so that a NaN area is rejected too.
    if (!(area(bounds) >= 0.016)) return BandFit::rejected;
    // A cut-out that reaches the region's edge may have been cut off by it, so it has to stay
    // slightly inside.
    if (inner.contains(bounds)) return BandFit::inside;
    // For tea, a cut-out may run out at the sides but not at the top or bottom. With a band from
    // 0.28 to 0.72, bounds over the full width from 0.3 to 0.7 are wide, not rejected.
    const bool wide =
        tea && bounds.width() > 0.9 && bounds.minY() > inner.minY() && bounds.maxY() < inner.maxY();
    return wide ? BandFit::wide : BandFit::rejected;
}

namespace {

// Null has two meanings, told apart by isCutout: not a cut-out at all, or a cut-out without a
// form. The pointer reaches into `s` and must not outlive it.
const SubjectPixels::Form* formOf(const Sculpture& s, bool& isCutout) {
    const auto* cut = s.origin.get<Sculpture::Origin::Cutout>();
    isCutout = cut != nullptr;
    return cut && cut->pixels.form ? &*cut->pixels.form : nullptr;
}

// A band or red-region keepsake the reading takes: a cut-out with a form (only a round dish for
// a tea cut-out wider than its band), or one without a form and without a large hole.
bool acceptedFromBand(const Sculpture& s, bool wide) {
    bool isCutout = false;
    const Form* form = formOf(s, isCutout);
    if (!isCutout) return false;
    if (wide) return form && *form == Form::roundDish;
    if (form) return true;
    return !SubjectLifter::hasLargeHole(s.origin.get<Sculpture::Origin::Cutout>()->pixels);
}

bool isDish(const Sculpture& s, bool rectangularToo) {
    bool isCutout = false;
    const Form* form = formOf(s, isCutout);
    return form && (*form == Form::roundDish || (rectangularToo && *form == Form::rectangularDish));
}

}  // namespace

std::vector<geo::Rect> Sculptor::searchRegions(charm::Kind kind,
                                               std::span<const geo::Rect> faces) {
    std::vector<geo::Rect> upright;
    for (const geo::Rect& f : faces) upright.push_back(geo::bottomLeftToTopLeft(f));
    std::vector<geo::Rect> regions;
    for (const Band& band : bands(kind)) {
        const geo::Rect r{{0, band.centre - band.height / 2}, {1, band.height}};
        if (std::ranges::none_of(upright, [&](const geo::Rect& f) { return f.intersects(r); }))
            regions.push_back(r);
    }
    return regions;
}

// Uses the lifter's cut-out only as evidence that the rim's middle is solid; the result is a fresh
// ellipse cut from the photo along the rim.
std::optional<SubjectLifter::Cutout> Sculptor::insideRim(const geo::Rect& rim,
                                                         const SubjectLifter::Cutout& cut,
                                                         const gfx::Image& photo) {
    // Taking 0.4 off each side leaves the middle fifth of the rim in each direction.
    const geo::Rect centre = rim.insetBy(0.4 * rim.width(), 0.4 * rim.height());
    const geo::Rect& b = cut.bounds;
    if (!b.contains(centre)) return std::nullopt;
    const std::int64_t iw = cut.image.width(), ih = cut.image.height();
    const double sx = double(iw) / b.width(), sy = double(ih) / b.height();
    const double left = (centre.minX() - b.minX()) * sx, right = (centre.maxX() - b.minX()) * sx;
    const double top = (centre.minY() - b.minY()) * sy, bottom = (centre.maxY() - b.minY()) * sy;
    // Bounds without width or height make the scales infinite or NaN, and converting such a value
    // to an integer is undefined, so this has to come before clampRow.
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) &&
          std::isfinite(bottom)))
        return std::nullopt;
    // Serves columns as well as rows, and keeps the loops inside the image.
    const auto clampRow = [](double v, std::int64_t n) {
        return std::clamp<std::int64_t>(std::int64_t(v), 0, n);
    };
    std::int64_t opaque = 0;
    for (std::int64_t row = clampRow(top, ih); row < clampRow(bottom, ih); ++row) {
        for (std::int64_t col = clampRow(left, iw); col < clampRow(right, iw); ++col) {
            const std::size_t at = std::size_t(4 * (row * iw + col)) + 3;
            if (at < cut.rgba.size() && cut.rgba[at] >= 128) ++opaque;
        }
    }
    // More than 80% of the middle must be opaque: for 20 × 10 pixels, at least 161. An empty
    // middle fails, since 0 is not greater than 0.
    if (!(double(opaque) > 0.8 * (right - left) * (bottom - top))) return std::nullopt;

    const double W = double(photo.width()), H = double(photo.height());
    const auto crop = detail::cropOutward(
        photo, {{rim.minX() * W, rim.minY() * H}, {rim.width() * W, rim.height() * H}});
    if (!crop) return std::nullopt;
    auto canvas = Canvas::make(crop->image, 1024);
    if (!canvas) return std::nullopt;
    const std::int64_t w = canvas->width, h = canvas->height;
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            // Offsets of the pixel's centre from the canvas centre, from −0.5 to 0.5 on both axes,
            // so the circle test gives an ellipse that touches all four sides. At the corner of a
            // 100 × 100 canvas the sum is about 0.49, over 0.25, and all four bytes are cleared.
            const double u = (double(x) + 0.5) / double(w) - 0.5;
            const double v = (double(y) + 0.5) / double(h) - 0.5;
            if (u * u + v * v > 0.25)
                std::fill_n(canvas->rgba.begin() + 4 * (y * w + x), 4, std::uint8_t(0));
        }
    }
    // The image has to be made before the pixel buffer is moved into the result below.
    auto image = rgbaImage(canvas->rgba, w, h);
    if (!image) return std::nullopt;
    // The bounds come from the pixels the crop reports, not from the rim, so that they match the
    // image returned.
    const geo::Rect& p = crop->pixels;
    return SubjectLifter::Cutout{std::move(*image),
                                 std::move(canvas->rgba),
                                 false,
                                 {{p.minX() / W, p.minY() / H}, {p.width() / W, p.height() / H}}};
}

std::optional<Sculpture> Sculptor::closeUp(PhotoScan& scan, const imageio::ImageSource* source,
                                           charm::Kind kind) const {
    const std::stop_token& stop = scan.stop();
    if (stop.stop_requested()) return std::nullopt;
    const auto& evidence = scan.evidence();
    if (!evidence) return std::nullopt;
    const bool tea = kind == Kind::tea;

    std::vector<geo::Rect> regions;
    // Red patches go in ahead of the bands and so are tried first.
    if (kind == Kind::sushi || kind == Kind::roe) regions = detail::redRegions(scan.photo());
    const auto bands = searchRegions(kind, evidence->faces);
    regions.insert(regions.end(), bands.begin(), bands.end());
    // Tea continues without any region because its later steps find their own.
    if (!tea && regions.empty()) return std::nullopt;
    if (!source) return std::nullopt;
    const auto& upright = scan.upright(*source);
    if (!upright) return std::nullopt;

    const SubjectChoice automatic = SubjectChoice::automatic();
    for (const geo::Rect& region : regions) {
        if (stop.stop_requested()) return std::nullopt;
        auto cutout = lifter_.select(*upright, SubjectChoice::crop(region), stop);
        if (!cutout) continue;
        // The bounds must be read here, before the cut-out is moved into shape; this also spares
        // shaping a cut-out that would be refused.
        const detail::BandFit fit = detail::bandFit(region, cutout->bounds, tea);
        if (fit == detail::BandFit::rejected) continue;
        auto sculpture = shape(std::move(*cutout), scan, automatic, source);
        if (!sculpture) continue;
        if (acceptedFromBand(*sculpture, fit == detail::BandFit::wide))
            return std::move(*sculpture);
    }
    if (!tea) return std::nullopt;

    // Salient objects, objectness first, turned to a top-left origin.
    vision::Requests requests;
    requests.objectnessSaliency.emplace();
    requests.attentionSaliency.emplace();
    const gfx::Image& photo = scan.photo();
    const auto results = detail::performed(*vision_, requests, photo);
    if (!results) return std::nullopt;
    std::vector<geo::Rect> focus;
    for (const auto* observations : {&results->objectnessSaliency, &results->attentionSaliency}) {
        // A missing or empty result is skipped, and only the first observation of each kind is
        // read. With no salient object at all, `focus` stays empty and every rim below is passed
        // over.
        if (!*observations || (*observations)->empty()) continue;
        const auto& objects = (*observations)->front().salientObjects;
        if (!objects) continue;
        for (const vision::SalientObject& o : *objects)
            focus.push_back(geo::bottomLeftToTopLeft(o.boundingBox));
    }

    const double W = double(photo.width()), H = double(photo.height());
    const std::vector<geo::Rect> avoid = evidence->exclusions();
    const bool soup = score(evidence->scores, labels::soup) > 0.3f &&
                      score(evidence->scores, labels::bowl) > 0.5f;

    if (!avoid.empty()) {
        if (const auto canvas = Canvas::make(photo, 320)) {
            for (const geo::Rect& found :
                 DishFit::foodRims(canvas->rgba, canvas->width, canvas->height)) {
                if (stop.stop_requested()) return std::nullopt;
                // A rim counts only if its middle lies in a salient box, so round things in the
                // background are ignored.
                const geo::Point mid{found.midX(), found.midY()};
                if (std::ranges::none_of(focus,
                                         [&](const geo::Rect& f) { return f.contains(mid); }))
                    continue;
                const auto rim = DishFit::innerRim(
                    found.insetBy(0.025 * found.width(), 0.025 * found.height()), avoid);
                if (!rim) continue;
                // The lifter gets some surroundings to tell the dish from: a rim of 0.4 × 0.3
                // gives a crop of 0.56 × 0.45.
                const geo::Rect crop = rim->insetBy(-0.2 * rim->width(), -0.25 * rim->height());
                auto cutout = lifter_.select(*upright, SubjectChoice::crop(crop), stop);
                if (!cutout) continue;
                auto food = insideRim(*rim, *cutout, *upright);
                if (!food) continue;
                auto sculpture = shape(std::move(*food), scan, automatic, source, true, soup);
                if (sculpture && isDish(*sculpture, false)) return std::move(*sculpture);
            }
        }
    }

    for (const geo::Rect& region : dishRegions(W / H, focus, avoid)) {
        if (stop.stop_requested()) return std::nullopt;
        auto cutout = lifter_.select(photo, SubjectChoice::crop(region), stop);
        if (!cutout) continue;
        auto sculpture = shape(std::move(*cutout), scan, automatic, source, true);
        if (!sculpture || !isDish(*sculpture, true)) continue;
        // As with the bands, a dish that reaches the region's edge is refused, and so is one that
        // covers 5% of the photo or less.
        if (region.insetBy(0.004, 0.004).contains(sculpture->bounds) &&
            area(sculpture->bounds) > 0.05)
            return std::move(*sculpture);
    }
    return std::nullopt;
}

// Finds large rectangles free of `avoiding`, prefers those that overlap a salient object, and
// places dish-sized probes in the best five. The probes come out in order of preference, which
// matters because the caller takes the first that works.
std::vector<geo::Rect> Sculptor::dishRegions(double aspect, std::span<const geo::Rect> focus,
                                             std::span<const geo::Rect> avoiding) {
    constexpr int n = 48;
    constexpr double cell = 1.0 / n;
    std::array<std::array<int, n>, n> heights{};
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const geo::Rect square{{c / double(n), r / double(n)}, {cell, cell}};
            const bool blocked = std::ranges::any_of(
                avoiding, [&](const geo::Rect& a) { return a.intersects(square); });
            // Counts the free cells in a column that end at this row. If only row 10 is blocked,
            // the count is 10 at row 9, 0 at row 10 and 2 at row 12.
            heights[r][c] = blocked ? 0 : (r > 0 ? heights[r - 1][c] : 0) + 1;
        }
    }

    struct Entry {
        int left, height;
    };
    std::vector<geo::Rect> candidates;
    for (int row = 0; row < n; ++row) {
        // Holds open rectangles with heights rising from bottom to top; one is closed as soon as a
        // lower column ends it.
        std::vector<Entry> stack;
        for (int c = 0; c <= n; ++c) {
            // The extra column past the end has height 0, which closes everything still open.
            const int h = c < n ? heights[row][c] : 0;
            int start = c;
            while (!stack.empty() && stack.back().height > h) {
                const Entry top = stack.back();
                stack.pop_back();
                const geo::Rect r{{top.left / double(n), (row + 1 - top.height) / double(n)},
                                  {(c - top.left) / double(n), top.height / double(n)}};
                // On this grid 0.12 of the photo means at least 277 of the 2304 cells: 18 × 16
                // passes, 16 × 16 does not.
                if (area(r) >= 0.12) candidates.push_back(r);
                // The lower column also fits under the rectangle just closed, so its own starts
                // that far left. Heights 3 then 1 close a 1 × 3 rectangle and open one of height 1
                // from the first column.
                start = top.left;
            }
            if (stack.empty()) {
                if (h >= 1) stack.push_back({start, h});
            } else if (stack.back().height < h) {
                stack.push_back({start, h});
            }
        }
    }

    // Only the largest overlap with a single salient box counts. An area of 0.3 with an overlap of
    // 0.1 scores 0.4 and beats a free 0.35 without one.
    const auto score = [&](const geo::Rect& r) {
        double best = 0;
        for (const geo::Rect& f : focus) best = std::max(best, area(r.intersection(f)));
        return area(r) + best;
    };
    std::vector<std::pair<double, geo::Rect>> scored;
    for (const geo::Rect& r : candidates) scored.emplace_back(score(r), r);
    std::ranges::stable_sort(scored, std::greater{}, &std::pair<double, geo::Rect>::first);

    std::vector<geo::Rect> picks;
    for (const auto& entry : scored) {
        const geo::Rect& r = entry.second;  // a lambda may not capture a structured binding
        // Each grid row yields its own rectangles, so many are near copies; one that lies within a
        // pick widened by a cell adds nothing.
        if (std::ranges::any_of(
                picks, [&](const geo::Rect& p) { return p.insetBy(-cell, -cell).contains(r); }))
            continue;
        picks.push_back(r);
        if (picks.size() == 5) break;
    }

    std::vector<geo::Rect> probes;
    for (const geo::Rect& pick : picks) {
        // The shorter side of the pick in units of the photo's height, which makes the two
        // directions comparable. With aspect 1.5 and a pick of 0.6 × 0.5, s is 0.5 and the probe
        // 0.3 × 0.45, a square of 450 pixels on a 1500 × 1000 photo. At aspect 1 or below the
        // probe is wider than high.
        const double s = std::min(pick.height(), pick.width() * aspect);
        const double width = 0.9 * s / aspect;
        const double height = aspect > 1 ? s * 0.9 : s * 0.77;
        // The pick's own middle is tried first, then the middle of each salient box.
        std::vector<geo::Point> centres{{pick.midX(), pick.midY()}};
        for (const geo::Rect& f : focus) centres.push_back({f.midX(), f.midY()});
        for (const geo::Point& c : centres) {
            // A probe centred outside the pick slides to its nearest edge. It fits because it
            // takes at most 0.9 of the pick in either direction.
            const double x = std::max(pick.minX(), std::min(c.x - width / 2, pick.maxX() - width));
            const double y =
                std::max(pick.minY(), std::min(c.y - height / 2, pick.maxY() - height));
            const geo::Rect probe{{x, y}, {width, height}};
            // Salient boxes far outside a pick slide to the same place, and picks can overlap, so
            // probes are compared across all picks.
            if (std::ranges::any_of(probes, [&](const geo::Rect& p) {
                    return p.insetBy(-cell, -cell).contains(probe);
                }))
                continue;
            probes.push_back(probe);
        }
    }
    return probes;
}

}  // namespace qv
