/*
 * Measures a subject image once, then answers colour and width questions from the stored samples.
 * measure draws the image into a bitmap of fixed height and collects swatches and row widths. tint
 * uses the swatches and fit the row widths; both leave the measurements unchanged and fall back to
 * a neutral answer when they have nothing to go on.
 */
#include "main/recipes/Silhouette.h"

#include <algorithm>
#include <cmath>

#include "platform/files/FileError.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {

Silhouette Silhouette::measure(const gfx::Image& subject) {
    const double aspect = double(subject.width()) / double(subject.height());
    // A 300 by 400 subject has aspect 0.75 and gets 192 columns. The lower bound keeps a very thin
    // subject from getting a bitmap with no columns.
    const std::int64_t width =
        std::clamp<std::int64_t>(std::int64_t(rows * aspect), 1, maximumWidth);
    auto bitmap = gfx::BitmapContext::create(width, rows);
    if (!bitmap) throw files::FileError(files::FileError::Code::corruptFile);
    bitmap->draw(subject, 0, 0, double(width), rows);
    const auto bytes = std::as_const(*bitmap).bytes();

    Silhouette result;
    const std::size_t pixels = std::size_t(width) * rows;
    for (std::size_t i = 0; i < pixels; i += 7) {
        const auto* p = &bytes[4 * i];
        if (p[3] >= 248) result.swatches.push_back({p[0], p[1], p[2]});
    }
    result.rowWidths.reserve(rows);
    for (int y = 0; y < rows; ++y) {
        const auto* row = &bytes[4 * std::size_t(y) * std::size_t(width)];
        std::int64_t first = -1, last = -1;
        for (std::int64_t x = 0; x < width; ++x) {
            if (row[4 * x + 3] > 128) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // Gaps between the outermost opaque pixels count as width. Dividing by the height, not the
        // bitmap width, keeps proportions: 128 pixels give 0.5.
        result.rowWidths.push_back(first < 0 ? 0.0 : double(last - first + 1) / rows);
    }
    return result;
}

std::int64_t Silhouette::tint(std::int64_t color) const {
    const std::int64_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    std::int64_t total = 0, sumR = 0, sumG = 0, sumB = 0;
    for (const auto& p : swatches) {
        const std::int64_t dr = p.red - r, dg = p.green - g, db = p.blue - b;
        // Only samples closer than 80 count, nearer ones more.
        const std::int64_t weight = std::max<std::int64_t>(0, 6400 - (dr * dr + dg * dg + db * db));
        total += weight;
        sumR += weight * p.red;
        sumG += weight * p.green;
        sumB += weight * p.blue;
    }
    // Guards the divisions below when no swatch is near enough.
    if (total < 1) return color;
    // Three parts old colour to one part mean. For 0x808080 and a single swatch (148, 128, 128),
    // red becomes (384 + 148) / 4 = 133, giving 0x858080.
    const std::int64_t nr = (3 * r + sumR / total) / 4;
    const std::int64_t ng = (3 * g + sumG / total) / 4;
    const std::int64_t nb = (3 * b + sumB / total) / 4;
    return (nr << 16) | (ng << 8) | nb;
}

double Silhouette::fit(double a, double b, double c) const {
    const double n = double(rowWidths.size());
    const std::int64_t lo = std::int64_t(a * n), hi = std::int64_t(b * n);
    std::vector<double> band;
    // Fractions outside 0...1 are cut to the existing rows. With 256 rows, 0.25 to 0.5 covers rows
    // 64 to 127.
    for (std::int64_t i = std::max<std::int64_t>(lo, 0);
         i < std::min<std::int64_t>(hi, std::int64_t(rowWidths.size())); ++i)
        band.push_back(rowWidths[std::size_t(i)]);
    if (band.empty()) return 1;
    std::sort(band.begin(), band.end());
    const double q = band[(9 * band.size()) / 10];
    if (!(q > 0)) return 1;
    // About two thirds of the deviation is kept: q = 0.6 against c = 0.5 gives 1.13, while a ratio
    // of 2 gives 1.65 and is held at 1.16.
    return std::min(std::max((q / c - 1) * 0.65 + 1, 0.84), 1.16);
}

}  // namespace qv
