/*
 * Turns a mask over a canvas into a cropped subject image, then shrinks such an image to the small
 * grid used for modelling. The mask is split into connected pieces, the wanted ones are kept, and
 * their colours are rebuilt under the new alpha; the crop's position is stored as fractions of the
 * canvas, the form in which texture() takes its bounds to fetch sharper pixels from the photo.
 * Alpha 128 is the shared line between solid and background. The functions keep no state between
 * calls, and failures come back as a skip reason or, for the texture, as the unchanged mask.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "main/core/SubjectPixels.h"
#include "main/cutout/Canvas.h"
#include "main/cutout/SubjectLifter.h"
#include "platform/graphics/BitmapContext.h"

namespace qv {
namespace {

// Bounding box of the pixels whose alpha (the last of each pixel's bytes) is
// 128 or more.
struct OpaqueBox {
    int64_t left, top, right, bottom;  // inclusive
    int64_t count = 0;

    int64_t width() const { return right - left + 1; }
    int64_t height() const { return bottom - top + 1; }
};

std::optional<OpaqueBox> opaqueBox(std::span<const uint8_t> pixels, int64_t width, int64_t height,
                                   int64_t bytesPerPixel) {
    // The edges start inside out, so the first opaque pixel sets all four.
    OpaqueBox box{width, height, -1, -1};
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            // Picks the last byte of the pixel: for pixel i that is i with one byte per pixel and
            // 4 * i + 3 with four.
            if (pixels[bytesPerPixel * (y * width + x + 1) - 1] < 128) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    if (box.count == 0) return std::nullopt;
    return box;
}

// Two passes of a 3 x 3 dilation: two pixels around the mask, diagonals included.
std::vector<bool> grownTwice(const std::vector<bool>& mask, int64_t width, int64_t height) {
    std::vector<bool> current = mask;
    for (int pass = 0; pass < 2; ++pass) {
        // Writing to a copy keeps a pass to one pixel of growth. In place, newly set pixels would
        // be read again in the same scan and spread on to the right and down.
        std::vector<bool> next = current;
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                if (!current[y * width + x]) continue;
                for (int64_t ny = std::max<int64_t>(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                    for (int64_t nx = std::max<int64_t>(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                        next[ny * width + nx] = true;
                    }
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

// The component of the solid pixel nearest to the focus, within 4 % of the
// diagonal; rows scanned from the top, the first of equally near pixels kept.
std::optional<int64_t> focusedComponent(const std::vector<int64_t>& labels, int64_t width,
                                        int64_t height, geo::Point focus) {
    // The focus is a fraction of each side, here turned into pixels. For 300 x 400 the diagonal is
    // 500, so the search radius is 20 pixels.
    const double fx = focus.x * static_cast<double>(width);
    const double fy = focus.y * static_cast<double>(height);
    const double radius = 0.04 * std::hypot(static_cast<double>(width), static_cast<double>(height));
    // Casting a non-finite row or column to an integer would be undefined.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return std::nullopt;
    const double firstRow = std::max(0.0, std::floor(fy - radius));
    const double lastRow = std::min(static_cast<double>(height - 1), std::ceil(fy + radius));
    const double firstColumn = std::max(0.0, std::floor(fx - radius));
    const double lastColumn = std::min(static_cast<double>(width - 1), std::ceil(fx + radius));
    // A focus far outside the picture leaves an empty range after clamping.
    if (firstRow > lastRow || firstColumn > lastColumn) return std::nullopt;

    std::optional<int64_t> best;
    double bestDistance = radius;
    for (auto y = static_cast<int64_t>(firstRow); y <= static_cast<int64_t>(lastRow); ++y) {
        for (auto x = static_cast<int64_t>(firstColumn); x <= static_cast<int64_t>(lastColumn); ++x) {
            const int64_t label = labels[y * width + x];
            if (label < 0) continue;
            // Distance is measured to the pixel's centre, hence the added half.
            const double d = std::hypot(static_cast<double>(x) + 0.5 - fx,
                                        static_cast<double>(y) + 0.5 - fy);
            // Testing for no match yet lets in a pixel exactly at the radius; after that only a
            // strictly nearer one replaces it.
            if (d <= radius && (!best || d < bestDistance)) {
                best = label;
                bestDistance = d;
            }
        }
    }
    return best;
}

}  // namespace

// Works in a fixed order: threshold, pick pieces, build the new alpha, fill pinholes, measure,
// then crop and recolour. The measuring has to come after the filling, since filled pixels count
// towards the subject's area. The alpha needs one byte per canvas pixel, or the step gives up at
// once.
Skippable<SubjectLifter::Cutout> SubjectLifter::cutout(const Canvas& canvas,
                                                       std::span<const uint8_t> alpha,
                                                       std::optional<geo::Point> focus,
                                                       bool originalAlpha) {
    const int64_t width = canvas.width, height = canvas.height;
    const int64_t pixels = width * height;
    if (static_cast<int64_t>(alpha.size()) != pixels) return SkipReason::unavailable;

    std::vector<bool> solid(pixels);
    for (int64_t i = 0; i < pixels; ++i) solid[i] = alpha[i] >= 128;
    const auto components = SubjectLifter::components(solid, width, height);
    if (components.sizes.empty()) return SkipReason::noSubject;

    std::vector<bool> keptComponent(components.sizes.size(), false);
    if (focus) {
        auto nearest = focusedComponent(components.labels, width, height, *focus);
        if (!nearest) return SkipReason::noSubject;
        keptComponent[*nearest] = true;
    } else {
        // There is at least one component here, as the empty case has returned, so the dereference
        // is valid.
        const int64_t largest = *std::max_element(components.sizes.begin(), components.sizes.end());
        for (size_t c = 0; c < components.sizes.size(); ++c) {
            // Without a focus, pieces of at least 15 % of the largest stay: beside one of 1000
            // pixels, 150 is kept and 149 dropped.
            keptComponent[c] = components.sizes[c] * 100 >= 15 * largest;
        }
    }

    std::vector<bool> kept(pixels);
    int64_t keptCount = 0;
    for (int64_t i = 0; i < pixels; ++i) {
        kept[i] = components.labels[i] >= 0 && keptComponent[components.labels[i]];
        keptCount += kept[i];
    }
    const auto grown = grownTwice(kept, width, height);

    // Kept pieces keep their alpha, and so does their soft edge; pieces that
    // were not kept are cut away where they come close.
    std::vector<uint8_t> newAlpha(pixels, 0);
    for (int64_t i = 0; i < pixels; ++i) {
        // Growth reaches two pixels out, so a pixel of alpha 90 beside a kept piece survives,
        // while a solid one there belongs to a dropped piece and becomes 0. Faint pixels further
        // out become 0 as well.
        if (kept[i] || (grown[i] && !solid[i])) newAlpha[i] = alpha[i];
    }

    // An image that brought its own transparency keeps its holes, as they may be part of its
    // shape.
    if (!canvas.isCutout()) {
        const auto holes = SubjectLifter::holes(kept, width, height);
        for (int64_t i = 0; i < pixels; ++i) {
            const int64_t label = holes.labels[i];
            // Size 0 marks background that touches the border. Enclosed holes up to 0.5 % of the
            // kept area are filled: with 10000 kept pixels, 50 is filled and 51 stays open.
            if (label >= 0 && holes.sizes[label] > 0 && holes.sizes[label] * 200 <= keptCount) {
                newAlpha[i] = 255;
            }
        }
    }

    const auto box = opaqueBox(newAlpha, width, height, 1);
    // A mask covering nine tenths of the picture hasn't separated anything from the background.
    if (!box || box->count >= (9 * pixels) / 10) return SkipReason::noSubject;
    const int64_t n = box->count, left = box->left, top = box->top;
    const int64_t boxWidth = box->width(), boxHeight = box->height();
    // The subject must cover about a fortieth of the picture and a sixth of its own box, which
    // rules out specks and thin, scattered shapes.
    if (n < pixels / 40 || n < (boxWidth * boxHeight) / 6) return SkipReason::size;
    // The same proportions that SubjectPixels::validShape() demands, tested early at full size.
    if (boxWidth >= 3 * boxHeight || boxHeight >= 5 * boxWidth) return SkipReason::size;

    std::vector<uint8_t> rgba(4 * boxWidth * boxHeight, 0);
    for (int64_t y = 0; y < boxHeight; ++y) {
        for (int64_t x = 0; x < boxWidth; ++x) {
            const int64_t source = (top + y) * width + left + x;
            const int s = newAlpha[source];
            const uint8_t* from = canvas.rgba.data() + 4 * source;
            const int a = from[3];
            // Skipped pixels stay fully clear from the initial fill, and the division by a below
            // can't be by zero.
            if (s == 0 || a == 0) continue;
            uint8_t* to = rgba.data() + 4 * (y * boxWidth + x);
            for (int c = 0; c < 3; ++c) {
                // Canvas colours are premultiplied by the old alpha, so they are divided by it and
                // multiplied by the new one. Colour 64 at alpha 128 gives 127 straight, then 63
                // under a new alpha of 128. The minimum keeps a colour larger than its alpha
                // within a byte.
                const int straight = std::min(255, from[c] * 255 / a);
                to[c] = static_cast<uint8_t>(straight * s / 255);
            }
            to[3] = static_cast<uint8_t>(s);
        }
    }
    auto image = rgbaImage(rgba, boxWidth, boxHeight);
    if (!image) return SkipReason::unavailable;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    return Cutout{*image, std::move(rgba), originalAlpha,
                  geo::Rect{static_cast<double>(left) / w, static_cast<double>(top) / h,
                            static_cast<double>(boxWidth) / w, static_cast<double>(boxHeight) / h}};
}

// True when the image came with its own alpha and its fully opaque pixels show one or two exact
// colours. Partly transparent pixels are passed over, so blended edges don't count as extra
// colours. With no fully opaque pixel the answer is false.
bool SubjectLifter::Cutout::isFlatGraphic() const {
    if (!hasOriginalAlpha) return false;
    std::unordered_set<uint32_t> colors;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] != 255) continue;
        colors.insert(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
        if (colors.size() > 2) return false;
    }
    return !colors.empty();
}

// Scales so the longer side is at most 192, crops to the solid pixels and clears the rest. Form
// and deepBowl stay unset, and proportions aren't tested here, so validShape() still has to be
// asked.
Skippable<SubjectLifter::Grid> SubjectLifter::grid(const gfx::Image& image) {
    const double w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
    // 960 x 480 gives 0.2 and a 192 x 96 bitmap; the cap of 1 prevents enlarging.
    const double scale = std::min(192.0 / std::max(w, h), 1.0);
    const auto gridWidth = static_cast<int64_t>(std::round(w * scale));
    const auto gridHeight = static_cast<int64_t>(std::round(h * scale));
    if (std::min(gridWidth, gridHeight) < 14) return SkipReason::size;

    auto context = gfx::BitmapContext::create(gridWidth, gridHeight);
    if (!context) return SkipReason::unavailable;
    context->draw(image, 0, 0, static_cast<double>(gridWidth), static_cast<double>(gridHeight));
    const auto bytes = context->bytes();

    auto box = opaqueBox(bytes, gridWidth, gridHeight, 4);
    // The edges are inclusive, so a difference of 12 is a side of 13; the smallest side let
    // through is 14, the minimum in validShape(). This repeats the earlier size test because
    // cropping can shrink a side.
    if (!box || box->bottom - box->top <= 12 || box->right - box->left <= 12) {
        return SkipReason::size;
    }

    std::vector<uint8_t> rgba;
    rgba.reserve(4 * box->width() * box->height());
    for (int64_t y = box->top; y <= box->bottom; ++y) {
        const uint8_t* row = bytes.data() + 4 * (y * gridWidth + box->left);
        for (int64_t x = 0; x < box->width(); ++x) {
            const uint8_t* p = row + 4 * x;
            // Gives the grid a hard outer edge: pixels below the line lose colour and alpha
            // together, while the others keep their bytes, including an alpha between 128 and 254.
            if (p[3] < 128) {
                rgba.insert(rgba.end(), 4, 0);
            } else {
                rgba.insert(rgba.end(), p, p + 4);
            }
        }
    }
    // Dividing by the scale leads back to the pixels of the image passed in: at scale 0.2, a left
    // edge of 10 becomes 50.
    const geo::Rect kept =
        geo::Rect{static_cast<double>(box->left) / scale, static_cast<double>(box->top) / scale,
                  static_cast<double>(box->width()) / scale, static_cast<double>(box->height()) / scale}
            .integral();
    SubjectPixels pixels;
    pixels.width = box->width();
    pixels.height = box->height();
    pixels.rgba = std::move(rgba);
    return Grid{std::move(pixels), kept};
}

std::optional<gfx::Image> SubjectLifter::upright(const imageio::ImageSource& source,
                                                 int64_t limit) {
    return source.thumbnail(limit);
}

// Redraws the cut-out with the photo's own, finer pixels, using the mask only for its alpha. Each
// early exit returns the mask, so the caller gets an image even when stopped or without a source.
gfx::Image SubjectLifter::texture(const imageio::ImageSource* source, const gfx::Image& mask,
                                  geo::Rect bounds, std::stop_token stop) {
    if (!source || stop.stop_requested()) return mask;
    const double maskWidth = static_cast<double>(mask.width());
    const double maskHeight = static_cast<double>(mask.height());
    // Estimates the whole photo's longer side at the mask's scale. A 400 x 300 mask covering half
    // of each side gives 800, and the next line turns that into 2048, so that the cut-out itself
    // comes to 1024. The cap bounds the size of the decoded photo.
    const double photoSize = std::max(maskWidth / bounds.width(), maskHeight / bounds.height());
    const double limit = std::min(photoSize * 1024.0 / std::max(maskWidth, maskHeight), 3584.0);
    // A NaN gets through std::min as its first argument and is stopped here, before the integer
    // cast.
    if (!std::isfinite(limit) || limit < 1) return mask;
    auto photo = upright(*source, static_cast<int64_t>(limit));
    if (!photo) return mask;

    const double photoWidth = static_cast<double>(photo->width());
    const double photoHeight = static_cast<double>(photo->height());
    const geo::Rect rect{bounds.minX() * photoWidth, bounds.minY() * photoHeight,
                         bounds.width() * photoWidth, bounds.height() * photoHeight};
    // Worth doing only if the photo has more pixels than the mask in both directions. Empty bounds
    // give a ratio of 0 and end here too.
    if (!(std::min(rect.width() / maskWidth, rect.height() / maskHeight) > 1)) return mask;

    auto context = gfx::BitmapContext::create(static_cast<int64_t>(std::round(rect.width())),
                                              static_cast<int64_t>(std::round(rect.height())));
    if (!context) return mask;
    // The mask has to be drawn first: sourceIn then keeps the photo only where alpha is already
    // present, in proportion to it.
    context->draw(mask, 0, 0, static_cast<double>(context->width()),
                  static_cast<double>(context->height()));
    context->setBlendMode(gfx::BlendMode::sourceIn);
    // The negative offset moves the corner of the bounds to the bitmap's origin.
    context->draw(*photo, -rect.minX(), -rect.minY(), photoWidth, photoHeight);
    auto image = context->makeImage();
    return image ? *image : mask;
}

// An invalid grid counts as having a large hole, which also keeps the loop below from reading past
// its bytes.
bool SubjectLifter::hasLargeHole(const SubjectPixels& grid) {
    if (!grid.validShape()) return true;
    const int64_t pixels = grid.width * grid.height;
    std::vector<bool> solid(pixels);
    int64_t solidCount = 0;
    for (int64_t i = 0; i < pixels; ++i) {
        solid[i] = grid.rgba[4 * i + 3] >= 128;
        solidCount += solid[i];
    }
    const auto holes = SubjectLifter::holes(solid, grid.width, grid.height);
    // Uses the 0.5 % line at which cutout() stops filling: with 10000 solid pixels, a hole of 50
    // passes and 51 is large. Background open to the border has size 0 and doesn't count.
    return std::any_of(holes.sizes.begin(), holes.sizes.end(),
                       [&](int64_t size) { return size * 200 > solidCount; });
}

}  // namespace qv
