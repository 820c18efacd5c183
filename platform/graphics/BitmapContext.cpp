/*
 * Draws images into a premultiplied RGBA bitmap. Both draw overloads resample the source in float
 * and hand each output pixel to put, which applies blend mode and clip and rounds back to bytes;
 * only an unclipped clear into a rectangle skips that path. The rectangle overload filters each
 * axis separately with taps from axisFilter, while the affine one maps output pixels back through
 * the inverse transform. An empty clip_ means no clipping; otherwise it holds one coverage byte
 * per pixel, which clipToPolygon narrows further with each call.
 */
#include "platform/graphics/BitmapContext.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qv::gfx {

namespace {

// Source pixels and weights that make one output pixel along one axis.
struct AxisFilter {
    int64_t first = 0;           // first output pixel
    int64_t count = 0;           // number of output pixels
    // The taps of output pixel i are the entries start[i] up to but not including start[i + 1] of
    // index and weight.
    std::vector<int64_t> start;  // count + 1 offsets into taps
    std::vector<int64_t> index;
    std::vector<float> weight;
};

// Output pixels [first, first + count) of a context axis of length `limit`
// whose centres lie in [origin, origin + size): the half-open rule keeps
// adjacent draws from overlapping.
AxisFilter axisFilter(int64_t source, double origin, double size, int64_t limit) {
    AxisFilter f;
    // Pixel i has its centre at i + 0.5, so the first one inside is ceil(origin - 0.5). With
    // origin 0.5 and size 2 this gives pixels 0 and 1, and a neighbour starting at 2.5 begins at
    // pixel 2.
    const double lo = std::clamp(std::ceil(origin - 0.5), 0.0, double(limit));
    const double hi = std::clamp(std::ceil(origin + size - 0.5), 0.0, double(limit));
    f.first = int64_t(lo);
    f.count = std::max<int64_t>(int64_t(hi) - f.first, 0);
    f.start.reserve(size_t(f.count) + 1);
    f.start.push_back(0);
    const double scale = double(source) / size;  // source pixels per output pixel
    const bool shrink = size < double(source);
    for (int64_t i = 0; i < f.count; ++i) {
        // The output pixel's centre, expressed in source pixels.
        const double t = (double(f.first + i) + 0.5 - origin) * scale;
        if (shrink) {
            // Box of the output pixel's footprint, clamped to the image, each
            // source pixel weighted by its overlap.
            const double a = std::clamp(t - scale / 2, 0.0, double(source));
            const double b = std::clamp(t + scale / 2, 0.0, double(source));
            // A footprint clamped to the far edge has a equal to source, one past the last pixel,
            // hence the limit.
            const int64_t k0 = std::min(int64_t(a), source - 1);
            const int64_t k1 = std::max(int64_t(std::ceil(b)), k0 + 1);
            double total = 0;
            const size_t from = f.weight.size();
            for (int64_t k = k0; k < k1 && k < source; ++k) {
                const double w = std::min(b, double(k + 1)) - std::max(a, double(k));
                if (w <= 0) continue;
                f.index.push_back(k);
                f.weight.push_back(float(w));
                total += w;
            }
            // Leaves every output pixel with at least one tap. The search for the row span in draw
            // dereferences the smallest and largest index and would fail on an empty range.
            if (total <= 0) {
                f.index.push_back(k0);
                f.weight.push_back(1.0f);
            } else {
                // Dividing by the overlap actually found, not by scale, keeps the weights summing
                // to 1 where the image edge cuts the footprint.
                for (size_t j = from; j < f.weight.size(); ++j)
                    f.weight[j] = float(f.weight[j] / total);
            }
        } else {
            // Bilinear between the two nearest centres; off the edge the edge
            // pixel repeats.
            const double u = t - 0.5;
            // Enlarging 2 source pixels to 4 gives scale 0.5. Output pixel 1 has t 0.75 and u
            // 0.25, so it mixes sources 0 and 1 at 0.75 and 0.25. Output pixel 0 has u -0.25, both
            // neighbours clamp to source 0, and a single tap is enough.
            const double k = std::floor(u);
            const float frac = float(u - k);
            const int64_t k0 = int64_t(std::clamp(k, 0.0, double(source - 1)));
            const int64_t k1 = int64_t(std::clamp(k + 1, 0.0, double(source - 1)));
            // A draw at the source's own size and a whole-number origin takes this branch for
            // every pixel, so it copies values without blurring them.
            if (frac == 0.0f || k0 == k1) {
                f.index.push_back(frac == 0.0f ? k0 : k1);
                f.weight.push_back(1.0f);
            } else {
                f.index.push_back(k0);
                f.weight.push_back(1.0f - frac);
                f.index.push_back(k1);
                f.weight.push_back(frac);
            }
        }
        f.start.push_back(int64_t(f.index.size()));
    }
    return f;
}

// One premultiplied RGBA pixel in float, four lanes of one SIMD register.
using Pixel = float __attribute__((vector_size(16)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));

// Goes through memcpy because p need not be aligned for a vector read.
inline Pixel load(const uint8_t* p) {
    Bytes4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Pixel);
}

// Rounds to nearest and clamps. The negated comparison also sends NaN to 0, which a plain v <= 0
// would let through to the conversion.
inline uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(v + 0.5f);
}

// Rewrites a rectangle of negative width or height as the same area with positive sides: x 10 and
// w -4 become x 6 and w 4. Returns false for an empty rectangle or one with a non-finite edge,
// which callers skip.
bool standardize(double& x, double& y, double& w, double& h) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(x + w) && std::isfinite(y + h) &&
           w > 0 && h > 0;
}

}  // namespace

std::optional<BitmapContext> BitmapContext::create(int64_t width, int64_t height) {
    // Keeps four bytes per pixel of a row within int, the type QImage uses for sizes.
    constexpr int64_t kMaxSide = std::numeric_limits<int>::max() / 4;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    if (width > std::numeric_limits<int64_t>::max() / 4 / height) return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    // Rows must follow each other without padding, because bytes() hands out the whole buffer as
    // one span.
    if (image.isNull() || image.bytesPerLine() != 4 * width) return std::nullopt;
    // A new QImage holds uninitialised memory; zero is transparent black.
    image.fill(0);
    return BitmapContext(std::move(image));
}

std::span<uint8_t> BitmapContext::bytes() {
    return {image_.bits(), size_t(image_.sizeInBytes())};
}

std::span<const uint8_t> BitmapContext::bytes() const {
    return {image_.constBits(), size_t(image_.sizeInBytes())};
}

void BitmapContext::draw(const Image& image, double x, double y, double w, double h) {
    if (!standardize(x, y, w, h)) return;
    const int64_t sw = image.width();
    const int64_t sh = image.height();
    const AxisFilter fx = axisFilter(sw, x, w, width());
    const AxisFilter fy = axisFilter(sh, y, h, height());
    if (fx.count == 0 || fy.count == 0) return;

    uint8_t* base = image_.bits();
    const int64_t stride = bytesPerRow();
    // Clearing ignores the source colours, so without a clip the covered rows are zeroed directly.
    // With a clip the pixels must go through put, where partial coverage fades them.
    if (mode_ == BlendMode::clear && clip_.empty()) {
        for (int64_t j = 0; j < fy.count; ++j)
            std::memset(base + (fy.first + j) * stride + 4 * fx.first, 0, size_t(4 * fx.count));
        return;
    }

    // Each source row is widened to float and resampled horizontally once,
    // into a small ring of rows that covers the vertical footprint of one
    // output row; the vertical pass then combines those rows.
    int64_t span = 1;
    // Finds the widest range of source rows that any single output row needs, which becomes the
    // number of rows in the ring.
    for (int64_t j = 0; j < fy.count; ++j) {
        const auto [lo, hi] =
            std::minmax_element(fy.index.begin() + fy.start[j], fy.index.begin() + fy.start[j + 1]);
        span = std::max(span, *hi - *lo + 1);
    }
    const int64_t nx = fx.count;
    std::vector<Pixel> ring(static_cast<size_t>(span * nx));
    // No source row has the number -1, so every slot starts out as not filled.
    std::vector<int64_t> ringRow(static_cast<size_t>(span), -1);
    std::vector<Pixel> wide(static_cast<size_t>(sw));
    auto resampledRow = [&](int64_t k) -> const Pixel* {
        // Rows needed together lie less than span apart and so never share a slot, which keeps the
        // pointers gathered for one output row valid. With span 2, an output row using sources 4
        // and 5 fills slots 0 and 1; the next, using 5 and 6, reuses 5 and overwrites 4.
        Pixel* out = &ring[size_t((k % span) * nx)];
        if (ringRow[size_t(k % span)] == k) return out;
        const uint8_t* src = image.row(k).data();
        for (int64_t i = 0; i < sw; ++i) wide[size_t(i)] = load(src + 4 * i);
        for (int64_t i = 0; i < nx; ++i) {
            Pixel acc = {0, 0, 0, 0};
            for (int64_t t = fx.start[i]; t < fx.start[i + 1]; ++t)
                acc += fx.weight[t] * wide[size_t(fx.index[t])];
            out[i] = acc;
        }
        ringRow[size_t(k % span)] = k;
        return out;
    };

    std::vector<const Pixel*> rows;
    std::vector<float> weights;
    for (int64_t j = 0; j < fy.count; ++j) {
        rows.clear();
        weights.clear();
        for (int64_t t = fy.start[j]; t < fy.start[j + 1]; ++t) {
            rows.push_back(resampledRow(fy.index[t]));
            weights.push_back(fy.weight[t]);
        }
        uint8_t* dst = base + (fy.first + j) * stride + 4 * fx.first;
        for (int64_t i = 0; i < nx; ++i, dst += 4) {
            Pixel s = {0, 0, 0, 0};
            for (size_t t = 0; t < rows.size(); ++t) s += weights[t] * rows[t][i];
            const float source[4] = {s[0], s[1], s[2], s[3]};
            put(dst, source, (fy.first + j) * width() + fx.first + i);
        }
    }
}

// Blends one premultiplied source pixel s, in the range 0 to 255, into dst. The argument pixel is
// the index into clip_, row times width plus column.
void BitmapContext::put(uint8_t* dst, const float* s, int64_t pixel) const {
    const uint8_t cover = clip_.empty() ? uint8_t(255) : clip_[size_t(pixel)];
    // Outside the clip nothing changes in any mode, copy and clear included.
    if (cover == 0) return;
    float r[4] = {0, 0, 0, 0};
    switch (mode_) {
        case BlendMode::sourceOver: {
            // A source alpha of 51 leaves keep at 0.8, so a destination value of 100 adds 80. The
            // source colour is not multiplied by its alpha, since it is premultiplied already.
            const float keep = 1.0f - s[3] / 255.0f;
            for (int c = 0; c < 4; ++c) r[c] = s[c] + float(dst[c]) * keep;
            break;
        }
        case BlendMode::copy:
            for (int c = 0; c < 4; ++c) r[c] = s[c];
            break;
        case BlendMode::destinationIn: {
            const float k = s[3] / 255.0f;
            for (int c = 0; c < 4; ++c) r[c] = float(dst[c]) * k;
            break;
        }
        case BlendMode::sourceIn: {
            const float k = float(dst[3]) / 255.0f;
            for (int c = 0; c < 4; ++c) r[c] = s[c] * k;
            break;
        }
        case BlendMode::clear:
            // The result stays at the zeros set above.
            break;
    }
    if (cover != 255) {
        // Partial coverage moves the old value part of the way to the blended one: with cover 51,
        // old 100 and new 200 the result is 120.
        const float k = float(cover) / 255.0f;
        for (int c = 0; c < 4; ++c) r[c] = float(dst[c]) + (r[c] - float(dst[c])) * k;
    }
    const uint8_t a = toByte(r[3]);
    // Holds the premultiplied rule that no colour exceeds its alpha, which float sums and separate
    // rounding could otherwise break.
    dst[0] = std::min(toByte(r[0]), a);
    dst[1] = std::min(toByte(r[1]), a);
    dst[2] = std::min(toByte(r[2]), a);
    dst[3] = a;
}

void BitmapContext::draw(const Image& image, const geo::Affine& t) {
    const double det = t.a * t.d - t.b * t.c;
    // A zero determinant squashes the image to a line or point and has no inverse.
    if (!std::isfinite(det) || det == 0 || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return;
    // The inverse maps a bitmap point back into the image.
    const geo::Affine inv{t.d / det,
                          -t.b / det,
                          -t.c / det,
                          t.a / det,
                          (t.c * t.ty - t.d * t.tx) / det,
                          (t.b * t.tx - t.a * t.ty) / det};
    const double sw = double(image.width()), sh = double(image.height());
    const geo::Point corners[] = {t.apply({0, 0}), t.apply({sw, 0}), t.apply({0, sh}),
                                  t.apply({sw, sh})};
    // Only the bounding box of the transformed corners is scanned, and the loop tests each pixel
    // in it.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const geo::Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const auto first = [](double v, int64_t limit) {
        return int64_t(std::clamp(std::floor(v), 0.0, double(limit)));
    };
    // The right and bottom bounds are exclusive, so 1 is added before rounding down: an edge at
    // 9.6 gives 10 and keeps column 9.
    const int64_t left = first(x0, width()), right = first(x1 + 1, width());
    const int64_t top = first(y0, height()), bottom = first(y1 + 1, height());

    // Source pixels one bitmap pixel spans along each axis; beyond 1 the
    // footprint is averaged from n x n bilinear samples.
    const double reach = std::max(std::hypot(inv.a, inv.b), std::hypot(inv.c, inv.d));
    // An image drawn at a quarter of its size has a reach of 4 and takes 4 x 4 samples per pixel.
    // The cap of 16 limits the cost to 256 samples.
    const int n = reach > 1 ? int(std::min(std::ceil(reach), 16.0)) : 1;
    const int64_t iw = image.width(), ih = image.height();
    const uint8_t* src = image.row(0).data();
    // Clamping repeats the edge pixels for samples that fall outside. The address assumes source
    // rows of exactly iw pixels with no padding.
    const auto texel = [&](int64_t x, int64_t y) {
        return load(
            src + 4 * (std::clamp<int64_t>(y, 0, ih - 1) * iw + std::clamp<int64_t>(x, 0, iw - 1)));
    };
    const auto sample = [&](geo::Point q) {
        const double u = q.x - 0.5, v = q.y - 0.5;
        const double ku = std::floor(u), kv = std::floor(v);
        const float fu = float(u - ku), fv = float(v - kv);
        const auto i = int64_t(ku), j = int64_t(kv);
        Pixel top = texel(i, j), bottom = texel(i, j + 1);
        if (fu != 0.0f) {
            top = (1.0f - fu) * top + fu * texel(i + 1, j);
            bottom = (1.0f - fu) * bottom + fu * texel(i + 1, j + 1);
        }
        return fv == 0.0f ? top : (1.0f - fv) * top + fv * bottom;
    };

    uint8_t* base = image_.bits();
    for (int64_t y = top; y < bottom; ++y) {
        for (int64_t x = left; x < right; ++x) {
            const geo::Point q = inv.apply({double(x) + 0.5, double(y) + 0.5});
            // A pixel is drawn only if its centre falls inside the image, with the far edges
            // excluded, so slanted edges are not smoothed.
            if (!(q.x >= 0 && q.x < sw && q.y >= 0 && q.y < sh)) continue;
            Pixel s = {0, 0, 0, 0};
            if (n == 1) {
                s = sample(q);
            } else {
                for (int j = 0; j < n; ++j) {
                    for (int i = 0; i < n; ++i) {
                        // Spreads the samples evenly around the pixel centre: n 2 gives offsets
                        // -0.25 and 0.25.
                        const double dx = (i + 0.5) / n - 0.5, dy = (j + 0.5) / n - 0.5;
                        s += sample(inv.apply({double(x) + 0.5 + dx, double(y) + 0.5 + dy}));
                    }
                }
                s /= float(n * n);
            }
            const float source[4] = {s[0], s[1], s[2], s[3]};
            put(base + y * bytesPerRow() + 4 * x, source, y * width() + x);
        }
    }
}

// Narrows the clip to the polygon, given in coordinates that t maps to the bitmap. Fewer than
// three points leave the coverage at zero, so nothing can be drawn afterwards.
void BitmapContext::clipToPolygon(std::span<const geo::Point> polygon, const geo::Affine& t) {
    QImage cover(int(width()), int(height()), QImage::Format_Alpha8);
    cover.fill(0);
    if (polygon.size() >= 3) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        const geo::Point start = t.apply(polygon.front());
        path.moveTo(start.x, start.y);
        for (const geo::Point& p : polygon.subspan(1)) {
            const geo::Point q = t.apply(p);
            path.lineTo(q.x, q.y);
        }
        path.closeSubpath();
        // Lives only to the end of this block, so painting has finished before the coverage is
        // read.
        QPainter painter(&cover);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, QColor(0, 0, 0, 255));
    }
    // Must be read before the resize, which makes clip_ non-empty.
    const bool first = clip_.empty();
    clip_.resize(size_t(width() * height()));
    for (int64_t y = 0; y < height(); ++y) {
        const uchar* row = cover.constScanLine(int(y));
        uint8_t* out = clip_.data() + y * width();
        // The first polygon sets the coverage and later ones multiply into it, with 127 added to
        // round to nearest: 128 with 128 gives 64.
        for (int64_t x = 0; x < width(); ++x)
            out[x] = first ? row[x] : uint8_t((int(out[x]) * row[x] + 127) / 255);
    }
}

// Erases to transparent whatever the blend mode. Unlike draw, it rounds outwards, so any pixel the
// rectangle touches is cleared: x 1.2 and w 2 clear columns 1 to 3.
void BitmapContext::clearRect(double x, double y, double w, double h) {
    if (!standardize(x, y, w, h)) return;
    const double left = std::clamp(std::floor(x), 0.0, double(width()));
    const double right = std::clamp(std::ceil(x + w), 0.0, double(width()));
    const double top = std::clamp(std::floor(y), 0.0, double(height()));
    const double bottom = std::clamp(std::ceil(y + h), 0.0, double(height()));
    if (right <= left || bottom <= top) return;
    uint8_t* base = image_.bits();
    for (auto row = int64_t(top); row < int64_t(bottom); ++row) {
        uint8_t* line = base + row * bytesPerRow();
        if (clip_.empty()) {
            std::memset(line + 4 * int64_t(left), 0, size_t(4 * (int64_t(right) - int64_t(left))));
            continue;
        }
        for (auto x = int64_t(left); x < int64_t(right); ++x) {
            // Removes the covered share of all four channels alike, which keeps the pixel
            // premultiplied: coverage 51 turns 100 into 80.
            const int keep = 255 - clip_[size_t(row * width() + x)];
            for (int c = 0; c < 4; ++c)
                line[4 * x + c] = uint8_t((int(line[4 * x + c]) * keep + 127) / 255);
        }
    }
}

std::optional<Image> BitmapContext::makeImage() const {
    // The deep copy gives the image its own pixels, so later drawing here does not show in it.
    return Image::fromQImage(image_.copy());
}

}  // namespace qv::gfx
