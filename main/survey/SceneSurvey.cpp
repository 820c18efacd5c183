/*
 * Condenses a photo into a grid of colour cells and answers questions about that grid. make draws
 * the photo, copies its bytes and marks the excluded cells; after that the other methods only read
 * the survey. Both patches overloads feed one template, which tests the cells, labels the
 * connected ones and sums each patch. recognizesExhibit goes without patches and checks fixed
 * proportions among classified cells. The excluded flags are filled here but none of these methods
 * consults them.
 */
#include "main/survey/SceneSurvey.h"

#include <algorithm>
#include <cstdlib>

#include "main/cutout/SceneSample.h"
#include "main/cutout/SubjectLifter.h"
#include "main/survey/Log.h"

namespace qv {
namespace {

// Both the column count and the row stride, so cell i lies at column i % N and row i / N.
constexpr int N = SceneSurvey::side;

// Every patch pass: one mask pass, one labelling, one accumulation pass, one stable sort.
template <class Sample>
std::vector<SceneSurvey::Patch> patchesOf(Sample&& sample, const SceneSurvey::CellTest& test) {
    // Mask, colours and labels share the row-major index i. Keeping the sampled colour lets the
    // sample and the test run once per cell, even though the sums come after the labelling.
    std::vector<bool> mask;
    mask.reserve(SceneSurvey::cellCount);
    std::vector<SceneSurvey::Color> colors(SceneSurvey::cellCount);
    for (int i = 0; i < SceneSurvey::cellCount; ++i) {
        const std::optional<SceneSurvey::Color> c = sample(i % N, i / N);
        const bool in = c && test(c->red, c->green, c->blue);
        if (in) colors[i] = *c;
        mask.push_back(in);
    }
    const Labelling labelling = SubjectLifter::components(mask, N, N);

    struct Extent {
        // Starts inverted, so the first cell of a patch sets all four bounds.
        int minX = N, minY = N, maxX = -1, maxY = -1;
    };
    const std::size_t count = labelling.sizes.size();
    std::vector<SceneSurvey::Patch> patches(count);
    std::vector<Extent> extents(count);
    for (int i = 0; i < SceneSurvey::cellCount; ++i) {
        const int64_t label = labelling.labels[i];
        if (label < 0) continue;
        const int x = i % N, y = i / N;
        Extent& e = extents[label];
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
        SceneSurvey::Patch& p = patches[label];
        p.sum[0] += colors[i].red;
        p.sum[1] += colors[i].green;
        p.sum[2] += colors[i].blue;
        ++p.count;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const Extent& e = extents[k];
        // The bounds are inclusive cell indices, hence the + 1: columns 3 to 5 give origin 3 and
        // width 3.
        patches[k].box = {{double(e.minX), double(e.minY)},
                          {double(e.maxX - e.minX + 1), double(e.maxY - e.minY + 1)}};
    }
    // Must stay stable: equal counts keep their label order, on which the promised scan order of
    // ties rests.
    std::stable_sort(patches.begin(), patches.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
    return patches;
}

// The cell classes of the exhibit test, as bits: a cell may be several at once.
enum : uint8_t { kRed = 1, kPale = 2, kBlue = 4, kGolden = 8 };

// Compares channels with one another, so bits can overlap: (200, 150, 100) is red (200 > 195, 200
// > 122) and golden (200 > 186, 150 > 138), giving 1 | 8 = 9.
uint8_t exhibitClass(int r, int g, int b) {
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    uint8_t c = 0;
    if (r > g + 45 && r > b + 22) c |= kRed;
    if (lo >= 141 && hi - lo <= 45) c |= kPale;
    if (b > r + 30 && b > g + 10) c |= kBlue;
    if (r > g + 36 && g > b + 38) c |= kGolden;
    return c;
}

}  // namespace

// Averages of 255, 128 and 0 pack to 0xFF8000. The shifts need averages within 0 to 255, so a
// caller's CellSample must keep to that range.
uint32_t SceneSurvey::Patch::color() const {
    // Patches always hold a cell; a hand-made empty one reads as black rather than trap.
    const int64_t n = std::max<int64_t>(count, 1);
    auto average = [&](int channel) { return uint32_t(sum[channel] / n); };
    return average(0) << 16 | average(1) << 8 | average(2);
}

std::optional<SceneSurvey> SceneSurvey::make(
    const gfx::Image& photo, std::optional<charm::Kind> kind, LabelScores scores,
    const std::optional<std::vector<geo::Rect>>& avoiding) {
    const auto grid = drawSceneGrid(photo);
    if (!grid) return std::nullopt;
    SceneSurvey survey;
    const auto bytes = grid->bytes();
    // Copies as many bytes as the grid holds, so drawSceneGrid must give no more than data has
    // room for, with no padding between rows.
    std::copy(bytes.begin(), bytes.end(), survey.data.begin());

    survey.excluded.fill(!avoiding);
    for (const geo::Rect& unit : avoiding.value_or(std::vector<geo::Rect>{})) {
        // Both axes scale by the same side because the photo was stretched into the square. A
        // rectangle from x 0.25 with width 0.25 covers columns 24 to 47, and 23 to 48 with the
        // ring.
        const geo::Rect cells{{unit.origin.x * N, unit.origin.y * N},
                              {unit.size.width * N, unit.size.height * N}};
        // Whole cells around the rectangle and one more on every side; a non-finite or
        // outside rectangle gives none.
        const auto clipped = geo::clippedPixelRect(cells.integral().insetBy(-1, -1), N, N);
        if (!clipped) continue;
        for (int y = clipped->y; y < clipped->y + clipped->height; ++y) {
            for (int x = clipped->x; x < clipped->x + clipped->width; ++x) {
                survey.excluded[N * y + x] = true;
            }
        }
    }

    survey.kind = kind;
    survey.scores = std::move(scores);
    // The stretch loses the photo's proportions, so they are kept apart from the grid.
    survey.aspectRatio = double(photo.width()) / double(photo.height());
    return survey;
}

// Without the range check, column 96 of row 0 would quietly read column 0 of row 1. Alpha is
// dropped, so a see-through cell reads darker than its own colour.
SceneSurvey::Color SceneSurvey::operator()(int column, int row) const {
    if (column < 0 || column >= N || row < 0 || row >= N) {
        qCCritical(qvSurvey, "cell (%d, %d) lies outside the 96 x 96 grid", column, row);
        std::abort();
    }
    const uint8_t* p = data.data() + 4 * (N * row + column);
    return {p[0], p[1], p[2]};
}

std::vector<SceneSurvey::Patch> SceneSurvey::patches(const CellTest& test) const {
    return patchesOf([this](int x, int y) { return std::optional((*this)(x, y)); }, test);
}

std::vector<SceneSurvey::Patch> SceneSurvey::patches(const CellSample& sample,
                                                     const CellTest& test) const {
    return patchesOf(sample, test);
}

bool SceneSurvey::recognizesExhibit() const {
    // Classified once up front, since the windows below visit the same cells many times.
    std::array<uint8_t, cellCount> classes;
    for (int i = 0; i < cellCount; ++i) {
        classes[i] = exhibitClass(data[4 * i], data[4 * i + 1], data[4 * i + 2]);
    }
    auto is = [&](int x, int y, uint8_t c) { return (classes[N * y + x] & c) != 0; };
    // Cells of class c in columns [x0, x1] over rows [y0, y1].
    auto countIn = [&](int x0, int x1, int y0, int y1, uint8_t c) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) n += is(x, y, c);
        }
        return n;
    };

    std::vector<int> reds;
    // Starting at row 34 keeps the windows above inside the grid: there the pale rows are 15 to 33
    // and the upper field, clamped at the top, is rows 0 to 11.
    for (int y = 34; y <= 71; ++y) {
        reds.clear();
        for (int x = 0; x < N; ++x) {
            if (is(x, y, kRed)) reds.push_back(x);
        }
        if (reds.size() < 9 || reds.size() > 41) continue;
        // The columns were pushed left to right, so the list is sorted as lower_bound needs, and
        // the distance between two positions is the count.
        auto listedIn = [&](int from, int to) {  // listed columns in [from, to)
            return std::lower_bound(reds.begin(), reds.end(), to) -
                   std::lower_bound(reds.begin(), reds.end(), from);
        };
        for (int x : reds) {
            // The upper limit keeps the widest window, x + 22, at column 93 or less.
            if (x < 2 || x > 71) continue;
            // Only the left end of a red run can start the pattern.
            if (is(x - 1, y, kRed)) continue;
            if (listedIn(x, x + 8) < 4 || listedIn(x + 12, x + 23) < 4) continue;
            // The four columns between the runs must not all be red, or one unbroken bar would
            // count as two runs.
            if (countIn(x + 8, x + 11, y, y, kRed) == 4) continue;
            int paleRows = 0;
            // A row counts as pale with 5 of its 23 cells pale; at least 11 of the 19 rows must
            // count.
            for (int r = y - 19; r <= y - 1; ++r) paleRows += countIn(x, x + 22, r, r, kPale) >= 5;
            if (paleRows <= 10) continue;
            // Rows y - 22 to y - 20 belong to neither field, which leaves some slack at the border
            // between them.
            const int top = std::max(0, y - 40), bottom = y - 23;
            if (countIn(x, x + 22, top, bottom, kBlue) >= 12 &&
                countIn(x, x + 22, top, bottom, kGolden) >= 10 &&
                countIn(x, x + 22, top, bottom, kRed) >= 12) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace qv
