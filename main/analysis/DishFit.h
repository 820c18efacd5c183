#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace qv {

// The outline of a dish (plate, bowl, tray) in a cut-out's subject grid: an ellipse or a rounded
// rectangle (a superellipse of exponent 8), possibly turned. Pure grid code.
struct DishFit {
    // Grid pixels, top-left origin: the outline before turning; its centre is the dish's centre
    // and its sides are the outline's full axes.
    geo::Rect rect;
    // A rounded rectangle rather than an ellipse.
    bool rectangular = false;
    // The turn about the centre of `rect`, radians: (x, y) relative to the centre becomes
    // (x·cos a − y·sin a, x·sin a + y·cos a). 0 for outlines found by the template search.
    double angle = 0;

    // The dish outline in a grid (valid, 40 pixels or more on its shorter side) that contains
    // `point` (grid pixels) when one is given. The connected regions are fitted first (which also
    // finds turned dishes; a dark surround is tried at two brightness thresholds before all
    // opaque pixels), then ellipse and rounded-rectangle templates are scored against the
    // grid's colour edges; either way the outline must be filled by the subject. `isolated`: the
    // cut-out touches no edge of the photo.
    static std::optional<DishFit> find(const SubjectPixels& grid, std::optional<geo::Point> point,
                                       bool isolated);

    // An unturned fit widened to the red lacquered side walls of a tray when both walls stand
    // just outside it; otherwise the fit itself.
    DishFit lacquerSides(const SubjectPixels& grid) const;

    // The compact, warm, roughly elliptical patches (food in a dish) of an RGBA image of width ×
    // height pixels, rows from the top, as rectangles of its unit square, largest patch first.
    // A patch within 3 pixels of the border is never one.
    static std::vector<geo::Rect> foodRims(std::span<const std::uint8_t> rgba, std::int64_t width,
                                           std::int64_t height);
    // `rim` shrunk step by step away from the `avoiding` rectangles that reach into its middle;
    // nothing once that would take more than 36 % of its area.
    static std::optional<geo::Rect> innerRim(const geo::Rect& rim,
                                             std::span<const geo::Rect> avoiding);

    // Whether a grid point lies inside the outline.
    bool contains(geo::Point p) const;

    friend bool operator==(const DishFit&, const DishFit&) = default;
};

}  // namespace qv
