#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "main/core/LabelScores.h"
#include "main/core/CharmValues.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"

namespace qv {

// One photo condensed for the measured-fit detectors: a 96 x 96 grid of colour cells with what
// the analysis knows of the photo. Cell (x, y) has column x from the left and row y from the top;
// its index is 96 y + x. A survey never changes after it is made.
struct SceneSurvey {
    static constexpr int side = 96;
    static constexpr int cellCount = side * side;

    struct Color {
        int red = 0, green = 0, blue = 0;
        bool operator==(const Color&) const = default;
    };

    // One 4-connected patch of cells that passed a test.
    struct Patch {
        geo::Rect box;                 // in cells: origin (smallest column, smallest row), y down
        std::array<int64_t, 3> sum{};  // red, green, blue over the cells
        int64_t count = 0;             // at least 1

        // The average colour 0xRRGGBB, each channel truncated (black for an empty patch).
        uint32_t color() const;
    };

    using CellTest = std::function<bool(int red, int green, int blue)>;
    // The colour to test for a cell, or nothing to leave the cell out.
    using CellSample = std::function<std::optional<Color>(int column, int row)>;

    std::optional<charm::Kind> kind;
    LabelScores scores;
    double aspectRatio = 0;  // the photo's pixel width over its height
    // RGBA per cell, rows top first, colour premultiplied by alpha.
    std::array<uint8_t, 4 * cellCount> data{};
    // Cells the detectors leave out.
    std::array<bool, cellCount> excluded{};

    // The photo drawn stretched into the grid. `avoiding` (unit rectangles, origin top left):
    // absent excludes every cell, an empty list none; each rectangle excludes the cells it
    // touches and a ring of one cell around them. Nothing when no surface can be made.
    static std::optional<SceneSurvey> make(const gfx::Image& photo,
                                           std::optional<charm::Kind> kind, LabelScores scores,
                                           const std::optional<std::vector<geo::Rect>>& avoiding);

    // The cell's red, green and blue. Columns and rows are 0…95; anything else is a fatal error.
    Color operator()(int column, int row) const;

    // The connected patches of the cells whose own colour passes `test`, largest first; patches
    // of equal size in the order the row-major scan meets them. `excluded` plays no part.
    std::vector<Patch> patches(const CellTest& test) const;
    // The same with the colour `sample` gives for each cell; a cell it gives none for is out.
    std::vector<Patch> patches(const CellSample& sample, const CellTest& test) const;

    // Whether the grid shows the exhibit landmark: a band of two red runs under a pale field,
    // with blue, golden and red above that.
    bool recognizesExhibit() const;
};

}  // namespace qv
