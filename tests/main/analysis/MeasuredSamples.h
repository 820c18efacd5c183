/*
 * Supplies ready-made records for tests that have to cover each kind of MeasuredObject. One call
 * returns a fresh vector with a wrapped sample per record type, built from fixed numbers, so two
 * calls give the same content.
 */
#pragma once

#include <vector>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "tests/main/keepsakes/dioramas/streetscape/StreetTestSupport.h"

namespace qv::test {

// Takes origin and size, not two corners: unitRect(0.25, 0.125, 0.5, 0.75) ends at 0.75 across and
// 0.875 down. Both ends have to stay within 0 and 1 for a valid record.
inline geo::Rect unitRect(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

// One valid record of every family, in the wrapper's case order.
inline std::vector<MeasuredObject> oneOfEachCase() {
    // Twelve equal values, passed to the DessertFit sample below.
    const std::vector<float> cone(12, 0.94f);
    return {
        MeasuredObject(GateFit(unitRect(0.25, 0.125, 0.5, 0.75), 0.6, 0.06, 0.15, 0.05, 0.9,
                               0xC0392B, true, false)),
        MeasuredObject(
            DessertFit(unitRect(0.25, 0.16, 0.5, 0.67), cone, 1.2f, 0xC8B478, 0xB4783C, {})),
        MeasuredObject(
            GardenFit(GardenFit::Spire{.column = 40, .top = 5, .length = 30, .taper = 0.08})),
        MeasuredObject(Fields{}.fit()),
        MeasuredObject(PropFit(PropFit::Shape::cap, unitRect(0.2, 0.1, 0.5, 0.6), 0xC89628,
                               0xE99213, 0.7, 0.35)),
        MeasuredObject(MealFit(unitRect(0.15, 0.39, 0.53, 0.09), false,
                               {{-0.48, 0, 0.44, 0xE67864, 0}, {0.48, 0, 0.44, 0xE67864, 0}})),
        MeasuredObject(
            TakeoutFit(TakeoutFit::Kind::coffee, unitRect(0.1, 0.31, 0.57, 0.31), 0.5, 0x283C64)),
        MeasuredObject(
            PlatterFit(PlatterFit::Kind::pastry, unitRect(0.16, 0.2, 0.66, 0.5), 0xC8963C, 0.75)),
        MeasuredObject(
            MementoFit(MementoFit::Kind::plush, unitRect(0.25, 0.5, 0.5, 0.25), 1.5, 0xF4A6C0)),
        MeasuredObject(VistaFit(VistaFit::Kind::path, unitRect(0.05, 0, 0.6, 0.2), 0x3D7A3D, {})),
        MeasuredObject(TrailFit(unitRect(0.1, 0.2, 0.5, 0.4), 0.25)),
    };
}

}  // namespace qv::test
