/*
 * Builds the height fields of a relief from a cell mask or a picture, and fills the surroundings
 * of a cut-out image with colour. The distances from distanceToEdge() are the input of
 * coveringRadius(), and contours() runs the same distance step over the evenly coloured areas of a
 * picture. These three finish with smooth(), while bleed() works on pixels alone. Fields and masks
 * are stored row by row, and the loops skip the outermost ring of cells, so a mask has to leave
 * that ring empty; contours() adds such a ring itself.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "main/keepsakes/objects/Carving.h"

namespace qv {

// Each inner mask cell becomes the mean of the mask cells in its 3 by 3 block, itself included, so
// the count is at least 1. Cells outside the mask are neither changed nor counted: a 4 whose one
// mask neighbour is 1 becomes 2.5.
void Carving::smooth(Field& field, const CellMask& mask, int width, int height) {
    if (width < 3 || height < 3) return;
    // Reading from a copy keeps cells already smoothed from feeding into the next ones.
    const Field old = field;
    for (int r = 1; r < height - 1; ++r) {
        for (int c = 1; c < width - 1; ++c) {
            int i = r * width + c;
            if (!mask[i]) continue;
            float sum = 0;
            int count = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    int j = i + dr * width + dc;
                    if (mask[j]) {
                        sum += old[j];
                        ++count;
                    }
                }
            }
            field[i] = sum / float(count);
        }
    }
}

Carving::Field Carving::distanceToEdge(const CellMask& mask, int width, int height) {
    constexpr float diagonal = 1.4142135f;
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    Field d(cells, 0.0f);
    for (std::size_t i = 0; i < cells; ++i) {
        // Inside cells start at infinity so that any path from an outside cell, which is 0, is
        // shorter.
        if (mask[i]) d[i] = std::numeric_limits<float>::infinity();
    }
    // This pass carries distances down and to the right; the second runs backwards to bring them
    // from the other sides. Both are needed, as one alone sees only the edges above and to the
    // left.
    for (int r = 1; r < height - 1; ++r) {
        for (int c = 1; c < width - 1; ++c) {
            int i = r * width + c;
            if (!mask[i]) continue;
            d[i] = std::min({d[i], d[i - 1] + 1, d[i - width] + 1, d[i - width - 1] + diagonal,
                             d[i - width + 1] + diagonal});
        }
    }
    for (int r = height - 2; r >= 1; --r) {
        for (int c = width - 2; c >= 1; --c) {
            int i = r * width + c;
            if (!mask[i]) continue;
            d[i] = std::min({d[i + 1] + 1, d[i], d[i + width] + 1, d[i + width + 1] + diagonal,
                             d[i + width - 1] + diagonal});
        }
    }
    // Moves the zero from the centre of the outside cell to the border between the cells: a cell
    // next to the edge goes from 1 to 0.5.
    for (auto& v : d) v = std::max(v - 0.5f, 0.0f);
    smooth(d, mask, width, height);
    smooth(d, mask, width, height);
    return d;
}

// Gives each cell the radius of the largest disc, centred on a ridge of the distance field, that
// covers it. Cells near the edge of a thick part thus learn how thick that part is.
Carving::Field Carving::coveringRadius(const Field& distance, const CellMask& mask, int width,
                                       int height) {
    Field k = distance;
    for (int r = 1; r < height - 1; ++r) {
        for (int c = 1; c < width - 1; ++c) {
            int i = r * width + c;
            float centre = distance[i];
            if (!mask[i] || !(centre > 0)) continue;
            // A ridge cell has no neighbour farther from the edge. Equal neighbours are allowed,
            // so all cells of a flat top count.
            bool ridge = true;
            for (int dr = -1; dr <= 1 && ridge; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if ((dr || dc) && distance[i + dr * width + dc] > centre) {
                        ridge = false;
                        break;
                    }
                }
            }
            if (!ridge) continue;
            int reach = int(std::ceil(centre));
            float limit = centre * centre;
            for (int rr = std::max(1, r - reach); rr <= std::min(r + reach, height - 2); ++rr) {
                for (int cc = std::max(1, c - reach); cc <= std::min(c + reach, width - 2); ++cc) {
                    int j = rr * width + cc;
                    float dr = float(rr - r), dc = float(cc - c);
                    // Values are only ever raised, so the order of the discs doesn't matter. A
                    // centre of 2.5 covers the cell 2 across and 1 down (5 <= 6.25) but not the
                    // one 2 across and 2 down (8).
                    if (mask[j] && dr * dr + dc * dc <= limit && k[j] < centre) k[j] = centre;
                }
            }
        }
    }
    smooth(k, mask, width, height);
    smooth(k, mask, width, height);
    // Smoothing can pull a value below the cell's own distance; this restores the rule that the
    // radius is at least the distance.
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = std::max(k[i], distance[i]);
    return k;
}

Carving::Field Carving::contours(std::span<const uint8_t> rgba, int width, int height,
                                 std::optional<geo::Vec3f> excluding) {
    if (width <= 0 || height <= 0) return {};
    // The result keeps this one-cell border, so callers must index it with width + 2. In a picture
    // 4 wide the first pixel lies at 1 * 6 + 0 + 1 = 7.
    const int pw = width + 2, ph = height + 2;
    const std::size_t cells = std::size_t(pw) * std::size_t(ph);
    Field result(cells, 0.0f);
    if (rgba.size() != 4 * std::size_t(width) * std::size_t(height)) return result;

    CellMask subject(cells, false);
    std::vector<geo::Vec3f> colour(cells);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[4 * (std::size_t(y) * width + x)];
            if (p[3] < 128) continue;
            int i = (y + 1) * pw + x + 1;
            float a = p[3];
            // Dividing by alpha undoes premultiplied colour: 100 at alpha 200 gives 0.5. The check
            // above rules out a division by zero.
            colour[i] = {p[0] / a, p[1] / a, p[2] / a};
            subject[i] = true;
        }
    }
    // Outside cells stay black and are never updated, so they darken the subject's rim.
    for (int pass = 0; pass < 3; ++pass) {
        const auto old = colour;
        for (int r = 1; r < ph - 1; ++r) {
            for (int c = 1; c < pw - 1; ++c) {
                int i = r * pw + c;
                if (!subject[i]) continue;
                colour[i] =
                    (old[i] * 4.0f + old[i - 1] + old[i + 1] + old[i - pw] + old[i + pw]) / 8.0f;
            }
        }
    }
    CellMask flat(cells, false);
    for (int r = 1; r < ph - 1; ++r) {
        for (int c = 1; c < pw - 1; ++c) {
            int i = r * pw + c;
            if (!subject[i]) continue;
            // The slope is taken over two cells, from one neighbour to the other. A bright cell at
            // the rim has a black neighbour outside, so it fails the limit and the outline isn't
            // flat.
            float across = geo::length(colour[i + 1] - colour[i - 1]);
            float down = geo::length(colour[i + pw] - colour[i - pw]);
            if (!(std::max(across, down) < 0.19f)) continue;
            if (excluding && !(geo::length(colour[i] - *excluding) > 0.13f)) continue;
            flat[i] = true;
        }
    }
    Field dist = distanceToEdge(flat, pw, ph);
    // The width of the rounded edge grows with the picture: a shorter side of 100 gives 10.5
    // cells, one of 20 gives the minimum of 3.
    const float scale = std::max(3.0f, 0.105f * float(std::min(width, height)));
    for (std::size_t i = 0; i < cells; ++i) {
        if (!flat[i]) continue;
        float u = std::min(1.0f, dist[i] / scale);
        // A quarter circle: steep at the edge and level at the top. Half of the scale in gives
        // sqrt(1.5 * 0.5), about 0.87.
        result[i] = std::sqrt((2 - u) * u);
    }
    // Smoothing over the subject rather than the flat areas lets the domes run into the creases
    // between them.
    for (int pass = 0; pass < 5; ++pass) smooth(result, subject, pw, ph);
    return result;
}

// Makes the image fully opaque: colour grows outwards for `reach` passes and the rest gets the
// mean colour. There is no result for an empty image, a wrong byte count or an image without a
// pixel of alpha 128 or more.
std::optional<gfx::Image> Carving::bleed(const gfx::Image& image, int reach) {
    const auto w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return std::nullopt;
    std::vector<uint8_t> px = image.rgbaBytes();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    if (px.size() != 4 * count) return std::nullopt;

    std::vector<uint8_t> filled(count, 0);
    uint64_t sum[3] = {0, 0, 0};
    uint64_t filledCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t* p = &px[4 * i];
        unsigned alpha = p[3];
        if (alpha < 128) continue;
        // Undoes the premultiplied alpha, capped at 255: 150 at alpha 200 becomes 191.
        for (int ch = 0; ch < 3; ++ch) {
            // Opaque pixels (nearly all of them) need no division.
            if (alpha != 255) p[ch] = uint8_t(std::min(255u, unsigned(p[ch]) * 255u / alpha));
            sum[ch] += p[ch];
        }
        p[3] = 255;
        filled[i] = 1;
        ++filledCount;
    }
    if (filledCount == 0) return std::nullopt;

    // Each pass reads only what was filled before it, so the growth is the same in every
    // direction whatever the order. Only open pixels next to the last pass's growth can grow,
    // so a pass visits that frontier rather than the whole image.
    auto forNeighbours = [w, h](std::size_t i, auto visit) {
        const int64_t x = int64_t(i) % w, y = int64_t(i) / w;
        for (int64_t yy = std::max<int64_t>(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
            for (int64_t xx = std::max<int64_t>(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                visit(std::size_t(yy * w + xx));
            }
        }
    };
    // Marks pixels already put on a frontier, so a pixel with several grown neighbours is queued
    // once.
    std::vector<uint8_t> queued(count, 0);
    std::vector<std::size_t> frontier, grown;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y * w + x);
            if (filled[i]) continue;
            bool touches = false;
            for (int64_t yy = std::max<int64_t>(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                const uint8_t* row = &filled[std::size_t(yy * w)];
                for (int64_t xx = std::max<int64_t>(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                    touches = touches || row[xx];
                }
            }
            if (touches) {
                queued[i] = 1;
                frontier.push_back(i);
            }
        }
    }
    for (int pass = 0; pass < reach && !frontier.empty(); ++pass) {
        grown.clear();
        for (std::size_t i : frontier) {
            // The count can't stay 0, because a pixel joins the frontier only when it touches a
            // filled one.
            unsigned s[3] = {0, 0, 0}, n = 0;
            forNeighbours(i, [&](std::size_t j) {
                if (!filled[j]) return;
                for (int ch = 0; ch < 3; ++ch) s[ch] += px[4 * j + ch];
                ++n;
            });
            for (int ch = 0; ch < 3; ++ch) px[4 * i + ch] = uint8_t(s[ch] / n);
            px[4 * i + 3] = 255;
            grown.push_back(i);
        }
        for (std::size_t i : grown) filled[i] = 1;
        frontier.clear();
        for (std::size_t i : grown) {
            forNeighbours(i, [&](std::size_t j) {
                if (!filled[j] && !queued[j]) {
                    queued[j] = 1;
                    frontier.push_back(j);
                }
            });
        }
    }
    uint8_t mean[3];
    // The sums hold only the original subject pixels, so the grown ones don't shift the mean.
    for (int ch = 0; ch < 3; ++ch) mean[ch] = uint8_t(sum[ch] / filledCount);
    for (std::size_t i = 0; i < count; ++i) {
        if (filled[i]) continue;
        px[4 * i] = mean[0];
        px[4 * i + 1] = mean[1];
        px[4 * i + 2] = mean[2];
        px[4 * i + 3] = 255;
    }
    return gfx::Image::fromRGBA(px, w, h);
}

}  // namespace qv
