#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>

#include "main/core/LabelScores.h"
#include "main/core/Skippable.h"
#include "main/core/SubjectPixels.h"
#include "main/cutout/Canvas.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/graphics/Image.h"
#include "platform/imageio/ImageSource.h"
#include "platform/vision/Vision.h"

namespace qv {

// Lifts a photo's subject out as a cut-out, its grid and its texture; the
// analysis holds one and the cut-out never depends on the analysis.
// Steps that can fail return `Skippable<T>`: the value or the `SkipReason`.
class SubjectLifter {
public:
    // The vision service lifts subjects; it must outlive the lifter.
    explicit SubjectLifter(vision::Service& vision) : vision_(&vision) {}

    // --- Wildlife label test ---
    static const std::set<std::string, std::less<>>& birdSpecies();
    static bool indicatesWildlife(const LabelScores& scores);

    // --- Pixel canvas and mask primitives ---

    // A one-component buffer ('L008' or 'L00f') copied into bytes at
    // width x height (each defaulting to the buffer's own) by nearest
    // neighbour; floats map to 0 below 0 or NaN, else min(x, 1) * 255
    // truncated. Nothing for another format, a missing base address, a size
    // of 0 or less, or rows shorter than the packed width.
    static std::optional<BufferBytes> bytes(const gfx::PixelBuffer& buffer,
                                            std::optional<int64_t> width = std::nullopt,
                                            std::optional<int64_t> height = std::nullopt);
    // The 4-connected components of a width x height mask; a mask of another
    // length gives an empty labelling.
    static Labelling components(const std::vector<bool>& mask, int64_t width, int64_t height);
    // The components of the background; every one touching the border has
    // size 0, so a non-zero size marks an enclosed hole.
    static Labelling holes(const std::vector<bool>& mask, int64_t width, int64_t height);

    // --- Subject lifting ---

    // Statistics of one instance label of a foreground mask.
    struct Instance {
        int64_t area = 0;
        int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        int64_t sumX = 0, sumY = 0;
        int64_t left = 0, right = 0, top = 0, bottom = 0;

        // Whether the photo's edges cut the instance off: it touches more than
        // two edges, or runs along the left, right or top edge for more than
        // 15 % of its own extent, or along the bottom edge for more than 60 %.
        bool isCutOff() const;
    };

    // The instance labels that form the subject in a label mask of
    // width x height bytes (0 is background): the one nearest to a unit
    // point, or the most prominent instance with its close neighbours.
    static Skippable<std::set<int>> choose(std::span<const uint8_t> labels, int64_t width,
                                           int64_t height, std::optional<geo::Point> point,
                                           bool strict);

    // --- Cut-out grid and texture ---

    // The lifted subject before gridding.
    struct Cutout {
        gfx::Image image;           // cropped to the subject, premultiplied RGBA
        std::vector<uint8_t> rgba;  // the same pixels, top row first
        bool hasOriginalAlpha = false;
        geo::Rect bounds;  // unit coordinates of the canvas, top-left origin

        // Came with its own transparency and its opaque pixels use at most
        // two colours.
        bool isFlatGraphic() const;
    };

    // Keeps the right pieces of a canvas-sized alpha mask, frees them from
    // their neighbours, closes small holes and crops the canvas to them.
    static Skippable<Cutout> cutout(const Canvas& canvas, std::span<const uint8_t> alpha,
                                    std::optional<geo::Point> focus, bool originalAlpha);

    struct Grid {
        SubjectPixels pixels;  // no form, no deep-bowl flag
        geo::Rect box;         // the kept pixels in the input image's pixels
    };
    // The subject scaled to at most 192 pixels a side and cropped to its
    // opaque pixels.
    static Skippable<Grid> grid(const gfx::Image& image);

    // Image 0 of a source turned upright, at most `limit` pixels on its
    // longer side.
    static std::optional<gfx::Image> upright(const imageio::ImageSource& source, int64_t limit);

    // The subject in the photo's full detail (about 1024 pixels on its longer
    // side), or the mask itself when nothing better can be made.
    static gfx::Image texture(const imageio::ImageSource* source, const gfx::Image& mask,
                              geo::Rect bounds, std::stop_token stop = {});

    // Whether the grid's opaque shape encloses a hole larger than 0.5 % of
    // its area; an invalid grid counts as having one.
    static bool hasLargeHole(const SubjectPixels& grid);

    // --- Subject lifting (continued) ---

    // The subject of a photo (as displayed) for the user's choice, with
    // bounds in unit coordinates of the whole photo.
    Skippable<Cutout> select(const gfx::Image& photo, const SubjectChoice& choice,
                             std::stop_token stop = {}) const;
    // The subject of an image nearest to a unit point, or the most prominent
    // one (refusing a cut-off one when strict); bounds in unit coordinates of
    // that image.
    Skippable<Cutout> extract(const gfx::Image& image, std::optional<geo::Point> point, bool strict,
                              std::stop_token stop = {}) const;
    // The vision layer's alpha mask of the chosen instances, one byte per
    // canvas pixel.
    Skippable<std::vector<uint8_t>> foreground(const Canvas& canvas,
                                               std::optional<geo::Point> point, bool strict,
                                               std::stop_token stop = {}) const;

private:
    vision::Service* vision_;
};

}  // namespace qv
