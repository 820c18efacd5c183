/*
 * Chooses a craft form for a cut-out and builds its model. classify() accepts a form when the
 * labels suggest it and the matching fit succeeds on the pixels; make() later reads the form
 * stored in the pixels, runs that fit again and lets the fitted record build the node. The helpers
 * at the end serve the fits and the builders: rows() measures the silhouette, paint() samples
 * colours and attach() places parts.
 */
#include "main/keepsakes/objects/CraftSculpture.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "main/core/Labels.h"
#include "main/keepsakes/objects/CraftDetail.h"

namespace qv::CraftSculpture {

using detail::Board;
using detail::Cup;
using detail::Pane;
using detail::Tray;

namespace {

bool any(const Labels& labels, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return labels.contains(name); });
}

}  // namespace

// The order of the rules decides when several could match: a cut-out that passes both the cup and
// the sign rule becomes a teacup. The result is only returned, so the caller has to store it in
// pixels.form before make() can use it.
std::optional<SubjectPixels::Form> classify(const SubjectPixels& pixels, const Labels& labels) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape()) return std::nullopt;
    // A failed fit falls through to the next rule.
    if (labels.contains(labels::cup) && labels.contains(labels::basket_container) &&
        Cup::fit(pixels)) {
        return Form::teacup;
    }
    if (labels.contains(labels::sign) && Board::fit(pixels)) return Form::signboard;
    if (labels.contains(labels::stained_glass) && Pane::fit(pixels)) return Form::glassPanel;
    // Both tray forms need one of these labels, so nothing below can match without them.
    if (!any(labels, {labels::food, labels::tableware})) return std::nullopt;
    if (labels.contains(labels::wood_processed) &&
        any(labels, {labels::crate, labels::container}) && Tray::fit(pixels, true)) {
        return Form::steamer;
    }
    // A steamer that failed its fit also gets here, and can still become a griddle if one of these
    // labels is present.
    if (!any(labels, {labels::spatula, labels::cookware, labels::utensil})) return std::nullopt;
    if (Tray::fit(pixels, false)) return Form::griddle;
    return std::nullopt;
}

// Null when the shape is invalid, no form is set, the form is not one of the five below, or the
// fit fails. Callers must check the result.
std::shared_ptr<scene::Node> make(const SubjectPixels& pixels, const gfx::Image& texture) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape() || !pixels.form) return nullptr;
    std::shared_ptr<scene::Node> root;
    switch (*pixels.form) {
        case Form::teacup:
            if (auto cup = Cup::fit(pixels)) root = cup->make(texture);
            break;
        case Form::signboard:
            if (auto board = Board::fit(pixels)) root = board->make(texture);
            break;
        case Form::glassPanel:
            if (auto pane = Pane::fit(pixels)) root = pane->make(texture);
            break;
        case Form::steamer:
        case Form::griddle:
            // One fit serves both trays; the flag tells it whether to expect the wooden one.
            if (auto tray = Tray::fit(pixels, *pixels.form == Form::steamer)) {
                root = tray->make(texture);
            }
            break;
        default:
            break;
    }
    if (root) root->setName(std::string(SubjectPixels::rawValue(*pixels.form)));
    return root;
}

}  // namespace qv::CraftSculpture

namespace qv::CraftSculpture::detail {

std::vector<std::int64_t> rows(const SubjectPixels& pixels) {
    std::vector<std::int64_t> counts(std::size_t(std::max<std::int64_t>(pixels.height, 0)), 0);
    // The loop below walks the bytes without further checks, so a mismatch returns here. The
    // counts are then all zero but still one per row, which keeps row indexes taken from the
    // height valid.
    if (rgbaByteCount(pixels.width, pixels.height) != pixels.rgba.size()) return counts;
    const std::uint8_t* p = pixels.rgba.data();
    for (auto& count : counts) {
        for (std::int64_t x = 0; x < pixels.width; ++x, p += 4) count += p[3] >= 128;
    }
    return counts;
}

std::shared_ptr<scene::Node> attach(scene::Node& parent, std::shared_ptr<scene::Geometry> geometry,
                                    std::shared_ptr<scene::Material> material,
                                    const geo::Vec3d& position) {
    // This sets the materials on the geometry itself, so one geometry passed in twice would end up
    // with the later material in both places.
    geometry->setMaterials({std::move(material)});
    auto node = scene::Node::make(std::move(geometry));
    node->setPosition(position);
    parent.addChild(node);
    return node;
}

std::shared_ptr<scene::Material> paint(const SubjectPixels& pixels, float x, float y, Finish finish,
                                       float gain) {
    const std::int64_t w = pixels.width, h = pixels.height;
    // The window reaches r pixels each way: width 100 gives r = 3, so x = 0.5 covers columns 47 to
    // 53. Widths below 56 give r = 1.
    const std::int64_t r = std::max<std::int64_t>(1, w / 28);
    const auto cx = std::int64_t(x * float(w)), cy = std::int64_t(y * float(h));
    std::array<std::int64_t, 3> sum{};
    std::int64_t n = 0;
    if (rgbaByteCount(w, h) == pixels.rgba.size()) {
        for (std::int64_t row = std::max<std::int64_t>(0, cy - r); row <= std::min(h - 1, cy + r);
             ++row) {
            for (std::int64_t col = std::max<std::int64_t>(0, cx - r);
                 col <= std::min(w - 1, cx + r); ++col) {
                const std::uint8_t* p = &pixels.rgba[std::size_t(4 * (row * w + col))];
                // Pixels outside the subject enter neither the sum nor n, so they do not shift the
                // mean.
                if (p[3] < 128) continue;
                for (int c = 0; c < 3; ++c) sum[std::size_t(c)] += p[c];
                ++n;
            }
        }
    }
    auto channel = [&](int c) {
        // A mean of 200 with gain 0.84 gives 168 / 255 ≈ 0.66, while gain 1.75 gives 1.37 and is
        // capped at 1. Dividing by at least 1 turns an empty window into 0.
        return double(std::min(1.0f, float(sum[std::size_t(c)]) * gain /
                                         (float(std::max<std::int64_t>(1, n)) * 255.0f)));
    };
    // Each call makes a new material, so later changes to one do not reach another.
    auto material = scene::Material::make();
    material->diffuse.set(scene::Color::genericRGB(channel(0), channel(1), channel(2)));
    finish.apply(*material);
    return material;
}

}  // namespace qv::CraftSculpture::detail
