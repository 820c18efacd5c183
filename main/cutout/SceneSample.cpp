/*
 * Condenses a photo into a few tint colours, average looks and two tests for red, gate-like
 * shapes. The photo is drawn into a small grid, and one pass over its cells fills colour bins,
 * running sums and a map of red cells. Everything after that pass works from those totals: the
 * bins are ranked to pick the colours, and the red map is searched for wide rows with columns
 * standing beneath them.
 */
#include "main/cutout/SceneSample.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "platform/graphics/BitmapContext.h"

namespace qv {
namespace {

constexpr int kGrid = 96;
constexpr int kBins = 512;
constexpr int kRedRows = 64;  // the upper two thirds, where a gate's red is measured

// Per column, the red cells under `row`. A gate stands on its pillars: under its lowest red
// band they go on down, where a street's roofs end at their eaves over walls.
std::array<int, kGrid> redUnder(const std::vector<uint8_t>& red, int row) {
    // A row of -1 counts the whole red area, while kRedRows or more leaves every count at 0.
    std::array<int, kGrid> count{};
    for (int y = row + 1; y < kRedRows; ++y)
        for (int x = 0; x < kGrid; ++x) count[size_t(x)] += red[size_t(y) * kGrid + size_t(x)];
    return count;
}

struct ColorSum {
    int64_t r = 0, g = 0, b = 0, n = 0;

    void add(int red, int green, int blue) {
        r += red;
        g += green;
        b += blue;
        ++n;
    }

    uint32_t mean() const {
        // The floor of 1 keeps an empty sum from dividing by zero; it then yields black.
        const int64_t m = n > 1 ? n : 1;
        return static_cast<uint32_t>((r / m) * 65536 + (g / m) * 256 + b / m);
    }
};

// A bin packs three 3-bit levels, red highest. Bin 448 is 7, 0, 0 and spreads 7; a grey bin such
// as 0 spreads 0.
int spread(int bin) {
    const int levels[] = {bin >> 6, (bin >> 3) & 7, bin & 7};
    return *std::max_element(levels, levels + 3) - *std::min_element(levels, levels + 3);
}

bool isSky(int r, int g, int b, int chroma) {
    // The weights add up to 256, so s is 256 times the brightness. 28288 and 46208 correspond to a
    // rounded luma of 111 and 181. A clearly blue cell is judged by the first limit alone; others
    // must be bright and nearly grey.
    const int s = 54 * r + 183 * g + 19 * b;
    if (b >= 161 && b > r + 20 && b >= g) return s >= 28288;
    return s >= 46208 && chroma < 35;
}

}  // namespace

std::optional<gfx::BitmapContext> drawSceneGrid(const gfx::Image& photo) {
    auto context = gfx::BitmapContext::create(kGrid, kGrid);
    if (context) context->draw(photo, 0, 0, kGrid, kGrid);
    return context;
}

std::optional<SceneSample> SceneSample::make(const gfx::Image& image) {
    auto context = drawSceneGrid(image);
    if (!context) return std::nullopt;
    const auto bytes = context->bytes();

    std::array<int64_t, kBins> binCount{};
    std::array<ColorSum, kBins> binSum{};
    std::array<int, kGrid> redRows{};
    std::vector<uint8_t> red(size_t(kRedRows) * kGrid, 0);
    int64_t lumaSum = 0, balanceSum = 0, chromaSum = 0, skyCount = 0;
    ColorSum middle;

    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const uint8_t* p = bytes.data() + 4 * (y * kGrid + x);
            // A single cell that isn't opaque rejects the photo, since its premultiplied colour
            // would be darkened by its alpha.
            if (p[3] != 255) return std::nullopt;
            const int r = p[0], g = p[1], b = p[2];
            const int chroma = std::max({r, g, b}) - std::min({r, g, b});
            // Only the middle ninth of the grid counts here, and near-grey cells are left out so
            // they don't dull the centre colour.
            if (x >= 32 && x <= 63 && y >= 32 && y <= 63 && chroma > 16) middle.add(r, g, b);
            const int luma = (54 * r + 183 * g + 19 * b + 128) / 256;
            lumaSum += luma;
            balanceSum += int64_t{x} * luma;
            chromaSum += chroma;
            if (y < 32 && isSky(r, g, b, chroma)) ++skyCount;
            const int bin = (r / 32) * 64 + (g / 32) * 8 + b / 32;
            // Vivid cells weigh more: chroma 0 adds 1 and chroma 255 adds 16. The mean in binSum
            // stays unweighted.
            binCount[bin] += chroma / 16 + 1;
            binSum[bin].add(r, g, b);
            if (y < kRedRows && r >= 146 && 2 * g < r && 2 * b < r) {
                ++redRows[y];
                red[size_t(y) * kGrid + size_t(x)] = 1;
            }
        }
    }

    std::vector<int> order;
    for (int bin = 0; bin < kBins; ++bin) {
        if (binSum[bin].n > 0) order.push_back(bin);
    }
    // Accent and shade come from different bins, so two are required.
    if (order.size() < 2) return std::nullopt;
    // Stability settles ties in favour of the lower bin number, which keeps the result repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return binCount[a] > binCount[b]; });

    // The accent is the most colourful of the six heaviest bins. The strict comparison leaves a
    // tie with the heavier one.
    int accentBin = order[0];
    const size_t candidates = std::min<size_t>(order.size(), 6);
    for (size_t i = 1; i < candidates; ++i) {
        if (spread(order[i]) > spread(accentBin)) accentBin = order[i];
    }

    SceneSample sample;
    sample.accent = binSum[accentBin].mean();
    // Shade is the heaviest bin that wasn't taken as the accent.
    sample.shade = binSum[accentBin == order[0] ? order[1] : order[0]].mean();
    sample.center = middle.n > 48 ? middle.mean() : sample.accent;

    constexpr int64_t pixels = kGrid * kGrid;
    sample.appearance.light = static_cast<uint8_t>((lumaSum + pixels / 2) / pixels);
    sample.appearance.saturation = static_cast<uint8_t>((chromaSum + pixels / 2) / pixels);
    // Brightness-weighted mean column, scaled from 0...95 to 0...255 and rounded. An evenly lit
    // photo averages column 47.5 and gives 128, the same value a fully black one is assigned to
    // avoid dividing by zero.
    sample.appearance.balance =
        lumaSum == 0 ? 128
                     : static_cast<uint8_t>((balanceSum * 255 + (95 * lumaSum) / 2) / (95 * lumaSum));
    // 3072 is the 32 x 96 cells tested for sky, and 1536 is half of it, for rounding.
    sample.appearance.sky = static_cast<uint8_t>((skyCount * 255 + 1536) / 3072);

    const int widestRow = *std::max_element(redRows.begin(), redRows.end());
    const auto redRowCount = std::count_if(redRows.begin(), redRows.end(), [](int n) { return n >= 9; });
    int lowestRedRow = -1;
    for (int y = 0; y < kRedRows; ++y)
        if (redRows[y] >= 9) lowestRedRow = y;
    // Without any red row this counts from the top, but redRowCount is then 0 and the test below
    // fails regardless.
    const auto standing = redUnder(red, lowestRedRow);
    const bool redColumn = std::any_of(standing.begin(), standing.end(), [](int n) { return n >= 8; });
    sample.redStructure = widestRow >= 15 && redRowCount >= 3 && redColumn;

    std::vector<int> pillars, beams;
    for (int i = 0; i < kGrid; ++i)
        if (redRows[i] >= 22) beams.push_back(i);
    // With no beams the start row lies past the red map, so no pillars are found.
    const auto underBeams = redUnder(red, beams.empty() ? kRedRows : beams.back());
    for (int i = 0; i < kGrid; ++i)
        if (underBeams[i] >= 9) pillars.push_back(i);
    // The distance between the outermost pillar columns, not their number: columns 30 and 50 alone
    // give 20 and pass.
    const int pillarSpan = pillars.empty() ? 0 : pillars.back() - pillars.front();
    if (pillarSpan >= 19) {
        for (size_t i = 0; i < beams.size() && !sample.gateBeams; ++i) {
            // All pairs are compared because one thick beam fills adjacent rows. For rows 10, 11
            // and 14, the pair 10 and 11 is too close, but 10 and 14 match.
            for (size_t j = i + 1; j < beams.size(); ++j) {
                const int gap = beams[j] - beams[i];
                if (gap >= 3 && gap <= 13) {
                    sample.gateBeams = true;
                    break;
                }
            }
        }
    }
    return sample;
}

}  // namespace qv
