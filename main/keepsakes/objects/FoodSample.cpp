// Whether a cut-out is nigiri, sweets or pastry: its opaque pixels sorted into colour tallies,
// read together with the photo's labels.

#include <algorithm>
#include <array>
#include <string_view>

#include "main/core/Labels.h"
#include "main/keepsakes/objects/FoodDetail.h"
#include "main/keepsakes/objects/FoodSculpture.h"

namespace qv::FoodSculpture {

using namespace detail;

using Form = SubjectPixels::Form;

// Adds the pixel as a unit square, so even a single pixel gives a box of width and height 1 that
// can be divided by.
void detail::Tally::add(std::int64_t x, std::int64_t y, geo::Vec3f color) {
    ++count;
    sum += color;
    box = box.unionWith(geo::Rect{{double(x), double(y)}, {1, 1}});
}

// An empty tally gives a zero vector instead of dividing by zero.
geo::Vec3f detail::Tally::mean() const {
    return sum / (count < 2 ? 1.0f : float(count));
}

std::optional<Sample> detail::Sample::measure(const SubjectPixels& pixels) {
    if (!pixels.validShape()) return std::nullopt;
    const std::int64_t width = pixels.width, height = pixels.height;
    Sample s;
    for (std::int64_t i = 0; i < width * height; ++i) {
        const std::uint8_t* p = &pixels.rgba[std::size_t(4 * i)];
        const int R = p[0], G = p[1], B = p[2];
        if (p[3] < 200) continue;
        ++s.opaque;
        const std::int64_t x = i % width, y = i / width;
        const geo::Vec3f color{float(R), float(G), float(B)};
        // Stands outside the chain below, so one pixel can be golden and also red or orange: (200,
        // 120, 90) is counted in both `golden` and `red`.
        if (R >= 126 && G >= 66 && R - G >= 19 && G - B >= 25) s.golden.add(x, y, color);
        // The first matching class takes the pixel. (230, 140, 60) fails here because G − B is 80,
        // and goes to `orange`. A pixel matching no class still counts as opaque and so lowers the
        // shares of the others.
        if (R >= 106 && R - G >= 54 && G - B <= 38 && R - B >= 39) {
            s.red.add(x, y, color);
        } else if (R >= 99 && R - G >= 44 && B <= 101 && G - B >= 32) {
            s.orange.add(x, y, color);
        } else if (3 * y < 2 * height && G >= 73 && R - G <= 12 && std::min(R, G) - B >= 46) {
            // Accepted only in the upper two thirds, rows 0 to 59 of 90, since yellow stands for a
            // topping.
            s.yellow.add(x, y, color);
        } else if (R >= 147 && G >= 103 && B >= 70 && R >= G && G >= B && R - G <= 64) {
            s.pale.add(x, y, color);
            if (2 * y < height && R >= 219 && G >= 180 && B >= 123) s.bright.add(x, y, color);
        }
    }
    // Tested after the count is complete. It also guarantees that `opaque` is above zero, which
    // `make` relies on when it divides by it.
    if (!(3 * s.opaque > width * height)) return std::nullopt;
    s.aspect = float(width) / float(height);
    return s;
}

// Tries sweets first, with yellow above a ninth and pale above a third of the opaque pixels. As y
// points down, the smaller `midY` is the higher one, so the yellow must lie above the pale.
std::optional<Form> detail::Sample::form() const {
    if (aspect >= 0.75f && aspect <= 1.65f && 9 * yellow.count > opaque &&
        3 * pale.count > opaque && yellow.box.midY() < pale.box.midY())
        return Form::sweets;
    if (aspect < 0.95f || aspect > 2.7f) return std::nullopt;
    // More than half red is enough alone. Orange needs more than a third, plus light streaks and a
    // longer outline: of 8000 opaque pixels at least 101 must be bright.
    if (2 * red.count > opaque) return Form::nigiri;
    if (3 * orange.count <= opaque) return std::nullopt;
    if (80 * bright.count > opaque && aspect > 1.25f) return Form::nigiri;
    return std::nullopt;
}

// The upper limit on the fill turns away subjects that take up nearly the whole rectangle, while a
// full disc, at about 0.79, passes. The opaque centre rules out rings.
bool detail::Sample::isPastry(const SubjectPixels& pixels) const {
    const float fill = float(opaque) / float(pixels.width * pixels.height);
    const std::int64_t centre = (pixels.height / 2) * pixels.width + pixels.width / 2;
    return aspect >= 0.76f && aspect <= 1.65f && fill >= 0.55f && fill <= 0.91f &&
           2 * golden.count > opaque && pixels.rgba[std::size_t(4 * centre + 3)] >= 200;
}

std::optional<Form> classify(const SubjectPixels& pixels,
                             const std::set<std::string, std::less<>>& labels) {
    auto hasAny = [&](std::initializer_list<std::string_view> list) {
        return std::any_of(list.begin(), list.end(),
                           [&](std::string_view label) { return labels.contains(label); });
    };
    const bool pastryLabel =
        hasAny({labels::baked_goods, labels::bread, labels::croissant, labels::pastry});
    const bool sushi = labels.contains(labels::sushi);
    // Labels are checked first, so photos without a food label skip the pass over the pixels.
    if (!pastryLabel && !sushi && !labels.contains(labels::food)) return std::nullopt;
    const auto sample = Sample::measure(pixels);
    if (!sample) return std::nullopt;
    // Pastry is tried before the colour forms, and a failed pastry test falls through to them.
    if (pastryLabel && sample->isPastry(pixels)) return Form::pastry;
    const auto form = sample->form();
    // The colours alone aren't enough: without the sushi label a measured nigiri is dropped.
    if (form == Form::nigiri) return sushi ? form : std::nullopt;
    if (form == Form::sweets &&
        hasAny({labels::wasabi, labels::dessert, labels::cake, labels::mochi}))
        return form;
    return std::nullopt;
}

}  // namespace qv::FoodSculpture
