// The row of eight city blocks behind a structure, repeating the photo's measured roofline.
#include <algorithm>
#include <array>
#include <cmath>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {
namespace {

// Each skyline value becomes a box height, which is adjusted for the structure in front and then
// dressed by the block's index: j mod 3 chooses between a sign and a rooftop box, j mod 2 between
// balconies and an awning. Roof parts, walls and floors all derive from the same h, so it must be
// final before the first part is added.
constexpr std::array<std::int64_t, 5> blockColors{0xB79878, 0xD8D3C5, 0x647793, 0x9BA5A7, 0x8B6D62};
// Rooftop signs take j mod 4, awnings (even blocks only) j / 2.
constexpr std::array<std::int64_t, 4> signColors{0xBD3838, 0x2266A7, 0xDC8E31, 0x007575};
constexpr std::int64_t litWindow = 0xFFCB73;

}  // namespace

void StreetscapeFit::buildings(Model& model) const {
    using street::baseTop;
    // An empty skyline gives last = -1 and no blocks. Eight entries are the most the row takes: j
    // = 8 would read signColors at index 4, past its end.
    const int last = int(skyline_.size()) - 1;
    for (int j = 0; j <= last; ++j) {
        const std::int64_t band = skyline_[std::size_t(j)];
        // Smaller values mean higher roofs: 80 gives 0.13, 40 gives 0.45 and 0 gives 0.77.
        double h = double(80 - band) * 0.008 + 0.13;
        if (rise_) {
            switch (structure_) {
                case Structure::bridge:
                    h = h + std::min(0.65 * *rise_, 0.36);
                    break;
                case Structure::arch:
                    // The middle blocks come out lowest; the value of rise plays no part.
                    h = h * (std::abs(j - 3.5) * 0.14 + 0.5);
                    break;
                case Structure::terrace:
                    // The cap at 1 means a terrace never raises the row: a rise of 0.27 scales it
                    // by 0.6, and from 0.67 up the heights stay as measured.
                    h = h * std::min(*rise_ + 0.33, 1.0);
                    break;
                default:
                    break;
            }
        }
        const double x = (j - 3.5) * 0.15;
        const double z = double(band) * 0.05 / 80 - 0.35;
        const std::int64_t color = blockColors[std::size_t(j % 5)];
        const int floors = int(std::trunc(h / 0.081));

        addPart(model, partBox(0.14, h, 0.18), color, {x, h / 2 + baseTop, z});
        addPart(model, partBox(0.145, 0.018, 0.19), street::cream, {x, h + baseTop, z});
        if (j % 3 != 0 && structure_ != Structure::terrace) {
            const geo::Vec3d sign{x, h + 0.146, z + 0.055};
            addPart(model, partBox(0.112, 0.058, 0.032), signColors[std::size_t(j % 4)], sign);
            addPart(model, partBox(0.078, 0.012, 0.036), street::cream, sign);
        }
        if (j % 3 == 0) {
            addPart(model, partBox(0.077, 0.046, 0.084), street::steel, {x + 0.019, h + 0.142, z});
            addPart(model, partBox(0.008, 0.09, 0.008), street::dark, {x + 0.037, h + 0.19, z});
        }
        // Even a block lower than one 0.081 storey gets a row of windows.
        for (int k = 1; k <= std::max(floors, 1); ++k) {
            const double y = 0.081 * k + 0.071;
            // A row is lit where k and j agree in their low two bits: block 1 lights floors 1 and
            // 5.
            const std::int64_t window = ((k ^ j) & 3) == 0 ? litWindow : street::darkWindow;
            addPart(model, partBox(0.118, 0.035, 0.008), window, {x, y, z - 0.091});
            addPart(model, partBox(0.118, 0.035, 0.008), window, {x, y, z + 0.091});
            if (j == 0 || j == last) {
                const double end = x >= 0 ? x + 0.07 : x - 0.07;
                addPart(model, partBox(0.012, 0.035, 0.12), street::darkWindow, {end, y, z});
            }
        }
        // These ribs reach 0.098 from the block's axis, past the windows' 0.095, and so split each
        // row into three panes.
        for (int m : {-1, 1}) {
            addPart(model, partBox(0.011, h, 0.196), color, {x + m * 0.017, h / 2 + baseTop, z});
        }
        if (j % 2 == 1 && floors >= 3) {
            for (int v = 2; v <= floors; v += 2) {
                addPart(model, partBox(0.128, 0.012, 0.055), street::steel,
                        {x, 0.081 * v + 0.046, z - 0.108});
                addPart(model, partBox(0.128, 0.022, 0.012), street::dark,
                        {x, 0.081 * v + 0.061, z - 0.134});
            }
        }
        if (j % 2 == 0) {
            addPart(model, partBox(0.061, 0.08, 0.018), street::dark, {x, 0.154, z - 0.094});
            addPart(model, partBox(0.106, 0.014, 0.065), signColors[std::size_t(j / 2)],
                    {x, 0.198, z - 0.112});
        }
    }
}

}  // namespace qv
