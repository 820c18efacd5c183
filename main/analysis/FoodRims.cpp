// The rim finders of the close-up dish reading: warm elliptical patches (food in a dish) and a
// rim shrunk clear of people and hands.
#include <algorithm>
#include <cmath>
#include <limits>

#include "main/analysis/CloseUpDetail.h"
#include "main/analysis/DishFit.h"
#include "main/analysis/Sculptor.h"

namespace qv {

// Returns indices into `sizes`, largest size first. The stable sort keeps equal sizes in index
// order, so the result is the same on every run.
std::vector<std::size_t> detail::bySize(const std::vector<std::int64_t>& sizes) {
    std::vector<std::size_t> order(sizes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order,
                             [&](std::size_t i, std::size_t j) { return sizes[j] < sizes[i]; });
    return order;
}

// One pass over the label map grows a box for each component. Pixels with a negative label belong
// to none. The maxima are the last covered column and row, not one past them, and `width` must be
// the width the labels were made with.
std::vector<detail::PixelBox> detail::componentBoxes(const Labelling& labelling,
                                                     std::int64_t width) {
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    std::vector<PixelBox> boxes(labelling.sizes.size(), PixelBox{none, none, -1, -1});
    for (std::size_t i = 0; i < labelling.labels.size(); ++i) {
        const std::int64_t label = labelling.labels[i];
        if (label < 0) continue;
        PixelBox& box = boxes[std::size_t(label)];
        const std::int64_t x = std::int64_t(i) % width, y = std::int64_t(i) / width;
        box.minX = std::min(box.minX, x);
        box.minY = std::min(box.minY, y);
        box.maxX = std::max(box.maxX, x);
        box.maxY = std::max(box.maxY, y);
    }
    return boxes;
}

// Splits the warm pixels into connected patches and keeps those whose size, place and outline suit
// a dish seen at a slant. The rims come back largest first, as fractions of the photo from its top
// left.
std::vector<geo::Rect> DishFit::foodRims(std::span<const std::uint8_t> rgba, std::int64_t width,
                                         std::int64_t height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(4 * width * height)) return {};
    const std::size_t count = std::size_t(width * height);
    std::vector<bool> warm(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
        // Red or green must exceed blue by more than 64: (200, 150, 100) gives 100 and is warm,
        // any grey gives 0.
        warm[i] = std::max(r, g) - b > 64;
    }
    const Labelling labelling = SubjectLifter::components(warm, width, height);
    const auto boxes = detail::componentBoxes(labelling, width);
    // A patch reaching into the outer three pixels may continue outside the photo, so its box
    // would not be the whole rim.
    const geo::Rect frame = geo::Rect{{0, 0}, {double(width), double(height)}}.insetBy(3, 3);
    // A twentieth of the photo: in 1000 × 800 pixels a patch needs more than 40000.
    const std::int64_t least = (width * height) / 20;
    std::vector<geo::Rect> rims;
    for (const std::size_t c : detail::bySize(labelling.sizes)) {
        const std::int64_t size = labelling.sizes[c];
        if (!(size > least)) continue;
        const geo::Rect box = boxes[c].rect();
        if (!frame.contains(box)) continue;
        const double ratio = box.height() / box.width();
        if (!(ratio >= 0.45 && ratio <= 1.08)) continue;
        const double fill = double(size) / (box.width() * box.height());
        // A full ellipse covers π/4, about 0.785, of its box. A filled rectangle comes near 1 and
        // a straggling patch falls below 0.48.
        if (!(fill >= 0.48 && fill <= 0.84)) continue;
        rims.push_back({{box.minX() / double(width), box.minY() / double(height)},
                        {box.width() / double(width), box.height() / double(height)}});
    }
    return rims;
}

// Moves the rim's edges in by fiftieths, away from one blocker at a time, until its inscribed
// ellipse is clear of them all. Nothing comes back once the area is down to 64 %: a 100 × 50 rim
// loses 2 × 1 per step and gives up at 80 × 40, after ten steps.
std::optional<geo::Rect> DishFit::innerRim(const geo::Rect& rim,
                                           std::span<const geo::Rect> avoiding) {
    const double W0 = rim.width(), H0 = rim.height();
    const double sx = W0 / 50, sy = H0 / 50;
    std::vector<geo::Rect> blockers;
    for (const geo::Rect& a : avoiding) {
        // Grown by one step on each side, so the final rim keeps a small gap to the blocker.
        if (a.intersects(rim)) blockers.push_back(a.insetBy(-sx, -sy));
    }
    const double limit = 0.64 * W0 * H0;
    geo::Rect cur = rim;
    while (cur.width() * cur.height() > limit) {
        const geo::Rect* intruder = nullptr;
        for (const geo::Rect& b : blockers) {
            // The gap from the rim's centre to the nearest point of the blocker, measured in rim
            // widths and heights. In these units the ellipse is a circle of radius 0.5.
            const double dx =
                std::max(0.0, std::abs(cur.midX() - b.midX()) - b.width() / 2) / cur.width();
            const double dy =
                std::max(0.0, std::abs(cur.midY() - b.midY()) - b.height() / 2) / cur.height();
            if (std::sqrt(dx * dx + dy * dy) < 0.5) {
                intruder = &b;
                break;
            }
        }
        if (!intruder) return cur;
        double x0 = cur.minX(), x1 = cur.maxX(), y0 = cur.minY(), y1 = cur.maxY();
        // Only the edges on the blocker's side move, so the rim shrinks away from it and the
        // opposite edges stay.
        if (intruder->midX() < cur.midX())
            x0 += sx;
        else
            x1 -= sx;
        if (intruder->midY() < cur.midY())
            y0 += sy;
        else
            y1 -= sy;
        cur = geo::Rect{{x0, y0}, {x1 - x0, y1 - y0}};
    }
    return std::nullopt;
}

}  // namespace qv
