#pragma once

#include <optional>

#include "platform/geometry/Affine.h"
#include "platform/geometry/Point.h"

namespace qv::geo {

// A rectangle with Core Graphics semantics. Every operation works on the standardized rect
// (negative sizes flipped). The null rect (origin +∞, size 0) is "no rect": the identity of
// unionWith and the result of a disjoint intersection.
//
// NaN: a rect with a NaN edge is never equal to anything, never contains or is contained,
// intersects nothing (intersection is null) and makes a union NaN, so it fails any
// finiteness check downstream instead of turning into a plausible box.
struct Rect {
    Point origin;
    Size size;

    static Rect null();

    // Origin x or y is +∞.
    bool isNull() const;
    // Null, or zero (or NaN) width or height.
    bool isEmpty() const;
    // All four values finite (the null rect is not finite).
    bool isFinite() const;

    Rect standardized() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;
    double height() const;

    // Null is the identity; zero-size non-null rects count as points.
    Rect unionWith(const Rect& other) const;
    // Null when disjoint. Rects that share only an edge or a corner give a zero-area,
    // non-null rect, so intersects() is true on edge contact.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // Min edges floored, max edges ceiled; null stays null.
    Rect integral() const;
    // x + dx, width − 2dx (likewise y). A negative inset grows the rect; a negative resulting
    // size gives null.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    // Half-open: min <= p < max.
    bool contains(Point p) const;
    // Inclusive of the edges. False with any NaN, and false for a null `other` (a null rect is
    // not a region; Core Graphics would say true).
    bool contains(const Rect& other) const;
    // Bounding box of the four transformed corners; null stays null.
    Rect applying(const Affine& t) const;

    // Exact on the four doubles of the standardized rects; NaN is never equal.
    friend bool operator==(const Rect& a, const Rect& b);
};

// A unit rect with a bottom-left origin to one with a top-left origin: (x, 1 − maxY, w, h).
// Null stays null.
Rect bottomLeftToTopLeft(const Rect& unit);

// A whole-pixel rectangle, origin top-left, as used for image crops.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    Rect rect() const { return {{double(x), double(y)}, {double(width), double(height)}}; }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The sound way to turn a rect from outside (caption files, gifts) into pixels: a rect in
// pixel coordinates is made integral outward and intersected with (0, 0, width, height), all in
// double; any non-finite edge is empty. nullopt when the result is empty or width/height are
// not positive. Conversion to int happens last, on values already inside the image.
std::optional<PixelRect> clippedPixelRect(const Rect& pixels, int width, int height);

// Same for a unit rect (fractions of the image): scaled by (width, height) in double first, so a
// huge finite value that overflows to ∞ is empty.
std::optional<PixelRect> unitToPixelRect(const Rect& unit, int width, int height);

}  // namespace qv::geo
