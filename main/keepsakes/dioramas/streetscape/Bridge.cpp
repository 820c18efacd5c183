// A railway on two plate girders over a road, carried by two stone abutments, in front of the
// skyline blocks. The painted steel takes the photo's colour.
#include <algorithm>

#include "main/modelkit/Parts.h"
#include "main/keepsakes/dioramas/streetscape/StreetPalette.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"

namespace qv {

// Fixed heights carry the lower half: road, deck and abutments stay put, and the girders stand at
// y = 0.395. Whatever meets or tops the girders is placed relative to H, so flanges, braces,
// sleepers and rails move together when it changes. buildings() adds the block row first and reads
// the same rise_ to lift its heights for a bridge. The m = ±1 loop mirrors abutments, girders and
// rails about x = 0 and z = 0.13.
void StreetscapeFit::bridge(Model& model) const {
    buildings(model);

    // The girder height; without rise it follows the measured region, unbounded.
    const double H = rise_ ? std::min(0.78 * *rise_, 0.42) : 0.78 * bounds_.size.height;
    // The abutments stay centred on x = ±0.47, so the gap between them is 0.806 with a rise and
    // 0.76 without.
    const double abutment = rise_ ? 0.134 : 0.18;
    const std::int64_t P = paint_;

    addPart(model, partBox(1.28, 0.045, 0.45), 0x394941, {0, 0.393, 0.13});
    addPart(model, partBox(0.38, 0.011, 0.66), street::dark, {0, 0.118, 0.1});
    for (int i = -1; i <= 1; ++i) {
        addPart(model, partBox(0.018, 0.012, 0.093), street::cream, {0, 0.126, 0.1 + 0.21 * i});
    }

    for (int m : {-1, 1}) {
        const double zg = 0.13 + 0.222 * m;  // girder line
        const double zr = 0.13 + 0.097 * m;  // rail line
        addPart(model, partBox(abutment, 0.28, 0.43), 0xB6AA94, {0.47 * m, 0.25, 0.13});
        for (double y : {0.145, 0.36}) {
            addPart(model, partBox(abutment + 0.055, 0.052, 0.48), 0x857C70, {0.47 * m, y, 0.13});
        }
        addPart(model, partBox(1.29, H, 0.03), P, {0, H / 2 + 0.395, zg});
        for (int e = -5; e <= 5; ++e) {
            addPart(model, partBox(0.022, H, 0.06), P, {0.12 * e, H / 2 + 0.395, zg});
            for (double y : {0.425, H + 0.369}) {
                // The rivets sit on the stiffeners' outer faces: 0.03 is half the stiffener depth
                // of 0.06.
                addPart(model, scene::Geometry::sphere(0.009), street::steel,
                        {0.12 * e, y, zg + 0.03 * m});
            }
        }
        for (double y : {0.39, H + 0.4}) {
            addPart(model, partBox(1.3, 0.028, 0.074), P, {0, y, zg});
        }
        addPart(model, partBox(1.3, 0.045, 0.049), street::dark, {0, H + 0.392, zr});
        const double xb = 0.605 * m;
        model.beam({xb, 0.397, -0.08}, {xb, H + 0.4, 0.34}, 0.038, P);
        model.beam({xb, 0.397, 0.34}, {xb, H + 0.4, -0.08}, 0.038, P);
        addPart(model, partBox(0.058, 0.03, 0.44), P, {xb, H + 0.397, 0.13});
        addPart(model, partBox(1.3, 0.025, 0.035), street::dark, {0, H + 0.46, zr});
        addPart(model, partBox(1.3, 0.01, 0.041), street::steel, {0, H + 0.477, zr});
    }

    for (int i = -6; i <= 6; ++i) {
        // The sleepers fill the height between the dark beams and the rails, about H + 0.413 to H
        // + 0.447.
        addPart(model, partBox(0.069, 0.034, 0.37), 0x634839, {0.1 * i, H + 0.43, 0.13});
    }
}

}  // namespace qv
