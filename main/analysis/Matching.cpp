// Two-sided matching: two photos of one can, mug or bottle from different sides, paired by their
// wrap-around views and joined into models that show both sides.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "main/analysis/AlbumViews.h"
#include "main/analysis/Sculptor.h"
#include "main/core/SubjectPixels.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv {

namespace {

// The texture column at angle `degrees` of a view `width` columns wide.
std::int64_t column(double degrees, std::int64_t width) {
    // Angle 0 is the middle column: with 360 columns, 0° gives 180 and −180° gives 0. 180° would
    // give 360, one too many, hence the clamp.
    const double x = (degrees / 360 + 0.5) * double(width);
    return std::clamp<std::int64_t>(std::int64_t(x), 0, width - 1);
}

// Straight-line distance of two pixels in RGB, from 0 to about 442, ignoring alpha. The caller
// keeps the coordinates inside both views.
float distance(const RoundView& a, std::int64_t xa, std::int64_t ya, const RoundView& b,
               std::int64_t xb, std::int64_t yb) {
    const std::uint8_t* p = &a.rgba[std::size_t(4 * (ya * a.width + xa))];
    const std::uint8_t* q = &b.rgba[std::size_t(4 * (yb * b.width + xb))];
    const float dr = float(p[0]) - float(q[0]);
    const float dg = float(p[1]) - float(q[1]);
    const float db = float(p[2]) - float(q[2]);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// The pixel loops index without checks of their own, so both views must pass this first.
bool usable(const RoundView& v) {
    return v.width > 0 && v.height > 0 && v.rgba.size() >= std::size_t(4 * v.width * v.height);
}

// `url` points at a key of the views map, so a match must not outlive that map. `offset` is in
// degrees.
struct Match {
    const std::filesystem::path* url;
    int offset;
};

// The one other photo whose view matches `view`; nothing for none, two or a cancelled task.
std::optional<Match> uniqueMatch(const std::filesystem::path& url, const RoundView& view,
                                 const std::map<std::filesystem::path, RoundView>& views,
                                 const std::stop_token& stop) {
    // The search runs on after a hit, since a second hit makes the pairing ambiguous and voids the
    // first.
    std::optional<Match> found;
    for (const auto& [other, otherView] : views) {
        if (other == url) continue;
        if (stop.stop_requested()) return std::nullopt;
        const auto w = view.offset(otherView);
        if (!w) continue;
        if (found) return std::nullopt;
        found = Match{&other, *w};
    }
    return found;
}

}  // namespace

// Slides one view over the other in steps of 2° and returns the turn with the smallest mean colour
// difference, if it stands out clearly. A result w means that what this view shows at an angle,
// `b` shows at that angle minus w.
std::optional<int> RoundView::offset(const RoundView& b) const {
    const RoundView& a = *this;
    if (a.kind != b.kind || !usable(a) || !usable(b)) return std::nullopt;
    // Two bodies without x extent would make 0 / 0 here, which passes every comparison.
    const double ratio = a.aspect / b.aspect;
    if (!std::isfinite(ratio) || !(std::abs(ratio - 1) < 0.07)) return std::nullopt;

    struct Candidate {
        int angle;
        float error;
    };
    std::vector<Candidate> candidates;
    for (int w = -80; w <= 80; w += 2) {
        float cross = 0, self = 0;
        int samples = 0;
        // Both the angle and the angle minus w stay within ±54°, the part facing each camera. At w
        // = 80 that leaves 26° to 53°, ten columns; at w = 0 it is 37.
        for (int angle = std::max(-54, w - 54); angle <= std::min(54, w + 54); angle += 3) {
            const std::int64_t xa = column(angle, a.width);
            const std::int64_t xb = column(angle - w, b.width);
            const std::int64_t xn = column(angle + 6, a.width);
            // Twenty rows from 2/24 to 21/24 of the height, which leaves out the top and bottom
            // edges. The sample count below relies on this number.
            for (int k = 2; k <= 21; ++k) {
                const auto ya = std::int64_t(k / 24.0 * double(a.height));
                const auto yb = std::int64_t(k / 24.0 * double(b.height));
                cross += distance(a, xa, ya, b, xb, yb);
                // Compares this view with itself 6° further on, as a measure of how much its
                // picture changes around the body.
                self += distance(a, xa, ya, a, xn, ya);
            }
            samples += 20;
        }
        // A plain surface matches at any turn, so an overlap with too little change of its own is
        // no evidence. Dividing by the samples makes overlaps of different widths comparable.
        if (self > 16.0f * float(samples)) candidates.push_back({w, cross / float(samples)});
    }
    if (candidates.empty()) return std::nullopt;
    const Candidate best = *std::ranges::min_element(candidates, {}, &Candidate::error);
    // Below 24° both photos show nearly the same side, so there is little to join.
    if (std::abs(best.angle) < 24 || best.error >= 32.0f) return std::nullopt;
    std::optional<float> rival;
    for (const Candidate& c : candidates) {
        // Turns close to the best one score well too, so only those at least 12° away count as
        // rivals.
        if (std::abs(c.angle - best.angle) >= 12)
            rival = std::min(rival.value_or(c.error), c.error);
    }
    // With a best error of 10 the rival must exceed 20. Without any rival the best turn cannot be
    // told from chance, and nothing matches.
    if (!rival || !(*rival > best.error * 1.4f + 6.0f)) return std::nullopt;
    return best.angle;
}

// Paints the side seen by `b` into a copy of this view's texture and puts it on a clone of
// `model`. `w` is the turn as returned by `offset`. Returns null if a view is unusable, the image
// cannot be made, or the model has no "body" with a material.
std::shared_ptr<scene::Node> RoundView::combine(const scene::Node& model, const RoundView& b,
                                                int w) const {
    const RoundView& a = *this;
    if (!usable(a) || !usable(b)) return nullptr;
    std::vector<std::uint8_t> bytes = a.rgba;
    for (std::int64_t x = 0; x < a.width; ++x) {
        const double theta = ((double(x) + 0.5) / double(a.width) - 0.5) * 360;
        const double phi = theta - w;
        // `e` fades `b` in from 48° to 68° off this view's front, and `f` fades it out from 56° to
        // 78° off its own. With w = 60, the column at 60° has e = 0.6 and phi = 0, so it takes 60
        // % from `b`. Columns at 0 or less keep their pixels.
        const double e = (std::abs(theta) - 48) / 20;
        const double f = (78 - std::abs(phi)) / 22;
        const float g = float(std::min({1.0, e, f}));
        if (!(g > 0)) continue;
        const std::int64_t xb = std::clamp<std::int64_t>(
            std::int64_t(double(b.width) * (phi / 360 + 0.5)), 0, b.width - 1);
        for (std::int64_t y = 0; y < a.height; ++y) {
            // Rows are paired by relative height, as the two textures may differ in size.
            const auto yb = std::min<std::int64_t>(
                std::int64_t((double(y) + 0.5) / double(a.height) * double(b.height)),
                b.height - 1);
            const std::size_t at = std::size_t(4 * (y * a.width + x));
            const std::size_t from = std::size_t(4 * (yb * b.width + xb));
            for (int c = 0; c < 3; ++c) {
                const float p = float(a.rgba[at + c]), q = float(b.rgba[from + c]);
                const float v = std::round(p + (q - p) * g);
                bytes[at + c] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    const auto image = rgbaImage(bytes, a.width, a.height);
    if (!image) return nullptr;

    auto clone = model.clone();
    const auto body = clone->childNode("body", true);
    if (!body || !body->geometry() || !body->geometry()->firstMaterial()) return nullptr;
    // Geometry and material are copied before they change, so the caller's model keeps its own
    // texture even where the clone shares them.
    auto geometry = body->geometry()->copy();
    auto material = std::make_shared<scene::Material>(*geometry->firstMaterial());
    material->diffuse.set(*image);
    if (a.kind != "mug") material->emission.set(*image);
    auto materials = geometry->materials();
    materials.front() = std::move(material);
    geometry->setMaterials(std::move(materials));
    body->setGeometry(std::move(geometry));

    // Treats the body as an ellipse in cross-section: seen from w, its squared width relative to
    // the front is cos² w + d · sin² w, solved here for d. With w = 50 and r = 1.05, d is about
    // 1.17 and the depth scale 1.08. Small turns are left out because dividing by a small sin²
    // would magnify measuring errors.
    const double s = std::sin(w * std::numbers::pi / 180);
    if (a.kind != "mug" && std::abs(s) > 0.6) {
        const double r = b.aspect / a.aspect;
        const double d = std::clamp((r * r - 1) / (s * s) + 1, 0.8, 1.25);
        const geo::Vec3d scale = clone->scale();
        clone->setScale({scale.x, scale.y, std::sqrt(d)});
    }
    return clone;
}

// Joins a keepsake with another photo only if each is the other's single match. The result holds
// just the keepsakes that were joined; after a cancellation, those finished so far.
std::map<std::filesystem::path, std::shared_ptr<scene::Node>> Sculptor::matching(
    const std::map<std::filesystem::path, Sculpture>& keepsakes,
    const std::map<std::filesystem::path, RoundView>& views, std::stop_token stop) {
    std::map<std::filesystem::path, std::shared_ptr<scene::Node>> joined;
    for (const auto& [url, sculpture] : keepsakes) {
        if (stop.stop_requested()) continue;
        const auto view = views.find(url);
        if (view == views.end() || !sculpture.model) continue;
        const auto there = uniqueMatch(url, view->second, views, stop);
        if (!there) continue;
        const RoundView& other = views.at(*there->url);
        const auto back = uniqueMatch(*there->url, other, views, stop);
        if (!back || *back->url != url) continue;
        // Seen from the other side the turn changes sign: 40 and −38 add up to 2 and agree, 40 and
        // 40 do not.
        if (std::abs(there->offset + back->offset) > 4) continue;
        if (auto model = view->second.combine(*sculpture.model, other, there->offset))
            joined.emplace(url, std::move(model));
    }
    return joined;
}

}  // namespace qv
