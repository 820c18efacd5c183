// The everyday classification and the shape tests it shares with the models.

#include <algorithm>
#include <vector>

#include "main/core/Labels.h"
#include "main/keepsakes/objects/EverydayDetail.h"
#include "main/keepsakes/objects/EverydayModels.h"
#include "main/keepsakes/objects/PagodaModel.h"
#include "main/keepsakes/objects/TowerModel.h"

namespace qv::EverydayModels {

namespace {

// Doesn't check its arguments: x and y must lie inside a grid that passed `validShape()`.
bool opaque(const SubjectPixels& pixels, std::int64_t x, std::int64_t y) {
    return pixels.rgba[std::size_t(4 * (y * pixels.width + x) + 3)] >= 128;
}

// Counts pixels rather than measuring an extent, so holes in a row make it narrower.
std::int64_t rowCount(const SubjectPixels& pixels, std::int64_t y) {
    std::int64_t count = 0;
    for (std::int64_t x = 0; x < pixels.width; ++x) count += opaque(pixels, x, y);
    return count;
}

}  // namespace

namespace detail {

// The comparison is strict and in whole numbers: a 10 × 10 grid needs 61 opaque pixels.
bool dense(const SubjectPixels& pixels) {
    const std::int64_t w = pixels.width, h = pixels.height;
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < w * h; ++i) count += pixels.rgba[std::size_t(4 * i + 3)] >= 128;
    return count > (3 * w * h) / 5;
}

// On a 100 × 300 grid, row 75 needs more than 50 opaque pixels, row 240 fewer than 25 and some row
// from 270 on more than 33; the answer is then the first of rows 100 to 239 with fewer than 16.
// Below 6 columns w/6 is 0, so nothing is found.
std::optional<std::int64_t> stem(const SubjectPixels& pixels) {
    const std::int64_t w = pixels.width, h = pixels.height;
    if (!(2 * w < h)) return std::nullopt;
    if (!(rowCount(pixels, h / 4) > w / 2)) return std::nullopt;
    if (!(rowCount(pixels, (4 * h) / 5) < w / 4)) return std::nullopt;
    bool foot = false;
    for (std::int64_t y = (9 * h) / 10; y < h && !foot; ++y) foot = rowCount(pixels, y) > w / 3;
    if (!foot) return std::nullopt;
    for (std::int64_t y = h / 3; y < (4 * h) / 5; ++y) {
        if (rowCount(pixels, y) < w / 6) return y;
    }
    return std::nullopt;
}

std::optional<BottleModel::Columns> mugBody(const SubjectPixels& pixels) {
    const std::int64_t w = pixels.width, h = pixels.height;
    const double aspect = double(w) / double(h);
    if (!(aspect >= 0.75 && aspect <= 1.9)) return std::nullopt;

    // A: the body on the left, the handle on the right; B the other way round.
    std::vector<std::int64_t> A, B, columns;
    // Neighbouring columns differ by 1, so this lets small holes pass as part of the body. At 160
    // columns, a difference must exceed 10 to count as the handle's opening.
    const std::int64_t minGap = w <= 31 ? 2 : w / 16;
    for (std::int64_t y = h / 5; y < (4 * h) / 5; ++y) {
        columns.clear();
        for (std::int64_t x = 0; x < w; ++x) {
            if (opaque(pixels, x, y)) columns.push_back(x);
        }
        if (columns.empty()) continue;
        for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
            if (columns[i + 1] - columns[i] <= minGap) continue;
            const std::int64_t left = columns[i] - columns.front();
            const std::int64_t right = columns.back() - columns[i + 1];
            // On 200 columns the body side must span more than 100 and the handle side less than
            // 40. A stores the column after the body and B the body's first column, which suits
            // the half-open range built below.
            if (left > w / 2 && right < w / 5) A.push_back(columns[i] + 1);
            if (right > w / 2 && left < w / 5) B.push_back(columns[i + 1]);
        }
    }
    const bool bodyRight = B.size() >= A.size();
    std::vector<std::int64_t>& edges = bodyRight ? B : A;
    std::sort(edges.begin(), edges.end());
    const auto c = std::int64_t(edges.size());
    // Requires enough rows to agree, 20 edges for a height of 140, and guarantees that the median
    // below exists.
    if (h <= 20 ? c <= 2 : c < h / 7) return std::nullopt;
    // The median ignores a few stray edges, such as those near the handle's joints, where a mean
    // would shift.
    const std::int64_t m = edges[std::size_t(c / 2)];
    const BottleModel::Columns body =
        bodyRight ? BottleModel::Columns{m, w} : BottleModel::Columns{0, m};
    // Rejects a body too slim or too broad for a mug, now judged without the handle.
    const double share = double(body.upper - body.lower) / double(h);
    if (!(share >= 0.58 && share <= 1.32)) return std::nullopt;
    return body;
}

}  // namespace detail

// The order decides where labels overlap: the pagoda and tower fits come before the plain
// building, which would otherwise claim any dense one. A label whose shape test fails doesn't end
// the search; later forms still get their turn.
std::optional<SubjectPixels::Form> classify(const SubjectPixels& pixels, const Labels& labels) {
    using Form = SubjectPixels::Form;
    if (!pixels.validShape()) return std::nullopt;
    auto has = [&](std::string_view label) { return labels.contains(label); };
    if (has(labels::drinking_glass) && detail::stem(pixels)) return Form::stemware;
    if ((has(labels::cup) || has(labels::mug)) && detail::mugBody(pixels)) return Form::mug;
    if (has(labels::figurine) || has(labels::statue) || has(labels::doll)) return Form::figurine;
    if (has(labels::building) && PagodaModel::fit(pixels)) return Form::pagoda;
    if (has(labels::skyscraper) && TowerModel::fit(pixels)) return Form::tower;
    if (has(labels::building) && detail::dense(pixels)) return Form::building;
    if ((has(labels::snack) || (has(labels::bag) && has(labels::food))) && detail::dense(pixels))
        return Form::snack;
    // A square grid is not a platter; it must be wider than tall.
    if (has(labels::food) && has(labels::fruit) && pixels.height < pixels.width)
        return Form::platter;
    return std::nullopt;
}

}  // namespace qv::EverydayModels
