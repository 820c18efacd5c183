#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graphics/Image.h"

namespace qv::vision {
class Service;
}

namespace qv {

// The photographed subject of a recipe, measured for "tint" and "fit": how wide each row of the
// subject is and which colours it shows.
struct Silhouette {
    struct Swatch {
        std::int64_t red = 0, green = 0, blue = 0;
        friend bool operator==(const Swatch&, const Swatch&) = default;
    };

    // Rows of the subject bitmap, 256 high.
    static constexpr int rows = 256;

    // Per row, top first: the span from the first to the last clearly opaque pixel, in units of
    // the bitmap height; 0 for an empty row.
    std::vector<double> rowWidths;
    // Colours (premultiplied, as stored) of nearly opaque pixels, every 7th pixel in row order.
    std::vector<Swatch> swatches;

    Silhouette() = default;
    Silhouette(std::vector<double> rowWidths, std::vector<Swatch> swatches)
        : rowWidths(std::move(rowWidths)), swatches(std::move(swatches)) {}

    // Measures the foreground in a crop of the photo: an upright thumbnail whose longer side is
    // the integer part of `crop[0]`, cut to the pixel rectangle (crop[1], crop[2], crop[3],
    // crop[4]) from its top-left corner. Throws files::FileError (corrupt file) when the photo, the
    // thumbnail or the cut can't be made, the vision layer's error when the request fails, and
    // RecipeError "No foreground in <photo's file name>" when it finds no subject.
    Silhouette(const std::filesystem::path& photo, const std::array<double, 5>& crop);
    // The same with the given vision service instead of the real models.
    Silhouette(const std::filesystem::path& photo, const std::array<double, 5>& crop,
               vision::Service& vision);

    // Measures a subject image whose alpha is the subject's mask (cropped to the subject): it is
    // stretched into a bitmap 256 high and 256 × its aspect wide (at least 1). Throws
    // files::FileError (corrupt file) when the bitmap can't be made.
    static Silhouette measure(const gfx::Image& subject);

    // Moves a colour 0xRRGGBB a quarter of the way towards the weighted mean of the subject
    // colours within an RGB distance of 80 of it; unchanged when there are none.
    std::int64_t tint(std::int64_t color) const;

    // The width factor that makes a band a...b (fractions of the height from the top) of a
    // model with nominal width c follow the subject: from the band's 90th-percentile row width,
    // softened and kept within 0.84...1.16.
    double fit(double a, double b, double c) const;

    // The widest bitmap a subject is measured in, a guard against masks of extreme aspect.
    static constexpr std::int64_t maximumWidth = 16 * rows;
};

}  // namespace qv
