/*
 * Finds a photo's subject and returns it as a cut-out, or the reason there is none. The user's
 * choice decides which part of the photo is searched and how strictly; an image with its own
 * transparency is tried first by its alpha, and otherwise the vision service supplies an instance
 * mask. Instance labels are picked on that mask at its own size, then their combined mask is
 * sampled at canvas size and cut out. For a crop, the resulting bounds are mapped back to the
 * whole photo.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "main/cutout/Log.h"
#include "main/cutout/SubjectLifter.h"

namespace qv {
namespace {

using Instance = SubjectLifter::Instance;

// The area weighted by how close the centroid lies to the middle.
double prominence(const Instance& instance, int64_t width, int64_t height) {
    // The area can't be 0 here, because an instance exists only once a pixel has been counted.
    const double area = static_cast<double>(instance.area);
    const double cx = static_cast<double>(instance.sumX) / area / static_cast<double>(width);
    const double cy = static_cast<double>(instance.sumY) / area / static_cast<double>(height);
    // A centred instance keeps its full area as score; one near a corner, about 0.71 away, keeps
    // roughly 29 % of it.
    return area * (1.0 - std::hypot(cx - 0.5, cy - 0.5));
}

Skippable<std::set<int>> nearestLabel(std::span<const uint8_t> labels, int64_t width,
                                      int64_t height, geo::Point point) {
    const double px = point.x * static_cast<double>(width);
    const double py = point.y * static_cast<double>(height);
    // The search radius is 4 % of the diagonal: a 300 x 400 mask has a diagonal of 500 and a
    // radius of 20.
    const double r = 0.04 * std::hypot(static_cast<double>(width), static_cast<double>(height));
    // This must come before the casts below: converting a NaN or a huge double to an integer is
    // undefined. Points slightly outside the mask stay allowed, as the radius may still reach a
    // pixel.
    if (!std::isfinite(px) || !std::isfinite(py) || px <= -r || py <= -r ||
        px >= static_cast<double>(width) + r || py >= static_cast<double>(height) + r) {
        return SkipReason::noSubject;
    }
    const auto firstRow = static_cast<int64_t>(std::max(0.0, py - r));
    const auto lastRow = static_cast<int64_t>(std::min(static_cast<double>(height - 1), py + r));
    const auto firstColumn = static_cast<int64_t>(std::max(0.0, px - r));
    const auto lastColumn = static_cast<int64_t>(std::min(static_cast<double>(width - 1), px + r));

    int best = 0;
    double bestDistance = r;
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        for (int64_t x = firstColumn; x <= lastColumn; ++x) {
            const uint8_t label = labels[y * width + x];
            if (label == 0) continue;
            // Distance is measured to the pixel's centre, hence the half. The window is a square,
            // so its corners are still tested against the radius.
            const double d = std::hypot(static_cast<double>(x) + 0.5 - px,
                                        static_cast<double>(y) + 0.5 - py);
            // `best == 0` admits a first hit lying exactly at the radius. On equal distances the
            // earlier pixel in row order wins.
            if (d <= r && (best == 0 || d < bestDistance)) {
                best = label;
                bestDistance = d;
            }
        }
    }
    if (best == 0) return SkipReason::noSubject;
    return std::set<int>{best};
}

std::map<int, Instance> gatherInstances(std::span<const uint8_t> labels, int64_t width,
                                        int64_t height) {
    std::map<int, Instance> instances;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t label = labels[y * width + x];
            if (label == 0) continue;
            auto [it, added] = instances.try_emplace(label);
            Instance& s = it->second;
            // The extents must start at the first pixel; from the default 0, minX and minY could
            // never rise to the instance's real edge.
            if (added) {
                s.minX = s.maxX = x;
                s.minY = s.maxY = y;
            }
            ++s.area;
            s.minX = std::min(s.minX, x);
            s.maxX = std::max(s.maxX, x);
            s.minY = std::min(s.minY, y);
            s.maxY = std::max(s.maxY, y);
            s.sumX += x;
            s.sumY += y;
            if (x == 0) ++s.left;
            if (x == width - 1) ++s.right;
            if (y == 0) ++s.top;
            if (y == height - 1) ++s.bottom;
        }
    }
    return instances;
}

}  // namespace

bool SubjectLifter::Instance::isCutOff() const {
    const int edges = (left > 0) + (right > 0) + (top > 0) + (bottom > 0);
    if (edges > 2) return true;
    // Extents include both end pixels. The tests stay in integers: with 100 rows, 15 pixels on the
    // left edge pass (1500 > 1500 is false) and 16 count as cut off.
    const int64_t across = maxX - minX + 1;
    const int64_t down = maxY - minY + 1;
    return left * 100 > 15 * down || right * 100 > 15 * down || top * 100 > 15 * across ||
           bottom * 100 > 60 * across;
}

Skippable<std::set<int>> SubjectLifter::choose(std::span<const uint8_t> labels, int64_t width,
                                               int64_t height, std::optional<geo::Point> point,
                                               bool strict) {
    // The side limits come first so that width * height, at most 2^62, can't overflow in the last
    // test.
    if (width <= 2 || height <= 2 || width > (int64_t{1} << 31) || height > (int64_t{1} << 31) ||
        static_cast<int64_t>(labels.size()) != width * height) {
        return SkipReason::unavailable;
    }
    // A given point settles the choice by itself: the size test, `strict` and the joining of
    // neighbours below don't apply to it.
    if (point) return nearestLabel(labels, width, height, *point);

    const auto instances = gatherInstances(labels, width, height);
    if (instances.empty()) return SkipReason::noSubject;

    struct Ranked {
        int label;
        double score;
        const Instance* instance;
    };
    std::vector<Ranked> ranked;  // map order: smaller labels first, kept by the stable sort
    for (const auto& [label, instance] : instances) {
        // The pointer stays valid because the map is not changed after this and outlives the
        // ranking.
        ranked.push_back({label, prominence(instance, width, height), &instance});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.score > b.score; });

    // The limit is 1 % of the mask, rounded down: 1966 pixels for 512 x 384.
    if (ranked.front().instance->area < (width * height) / 100) return SkipReason::size;

    const Ranked* seed = &ranked.front();
    if (strict && seed->instance->isCutOff()) {
        seed = nullptr;
        // When the best instance is cut off, the next whole one may replace it if it scores at
        // least half as much. Against a top score of 10000, 6000 is accepted, while 4000 ends in
        // cutOff.
        for (const auto& candidate : ranked) {
            if (!candidate.instance->isCutOff() && candidate.score >= ranked.front().score / 2) {
                seed = &candidate;
                break;
            }
        }
        if (!seed) return SkipReason::cutOff;
    }

    // Neighbours: labels with a pixel within two rows and columns of a seed
    // pixel. Only direct neighbours of the seed count.
    std::set<int> chosen{seed->label};
    const Instance& s = *seed->instance;
    for (int64_t y = s.minY; y <= s.maxY; ++y) {
        for (int64_t x = s.minX; x <= s.maxX; ++x) {
            // Comparing with the seed's label rather than with `chosen` keeps the selection from
            // spreading through a chain of touching instances.
            if (labels[y * width + x] != seed->label) continue;
            for (int64_t ny = std::max<int64_t>(0, y - 2); ny <= std::min(height - 1, y + 2); ++ny) {
                for (int64_t nx = std::max<int64_t>(0, x - 2); nx <= std::min(width - 1, x + 2);
                     ++nx) {
                    const uint8_t other = labels[ny * width + nx];
                    if (other == 0 || chosen.contains(other)) continue;
                    // A neighbour cut off by the photo's edge would bring back what the strict
                    // choice of seed has just avoided.
                    if (strict && instances.at(other).isCutOff()) continue;
                    chosen.insert(other);
                }
            }
        }
    }
    return chosen;
}

// A thrown vision error or an unusable buffer is reported as unavailable, whereas an empty answer
// means noSubject. Errors don't leave this function as vision::Error, so callers need to handle
// only the reason.
Skippable<std::vector<uint8_t>> SubjectLifter::foreground(const Canvas& canvas,
                                                          std::optional<geo::Point> point,
                                                          bool strict, std::stop_token stop) const {
    vision::Requests requests;
    requests.foregroundInstanceMask.emplace();
    vision::Results results;
    try {
        results = vision_->perform(requests, canvas.image);
    } catch (const vision::Error& error) {
        qCWarning(qvCutout, "the foreground request failed: %s", error.what());
        return SkipReason::unavailable;
    }
    // The request isn't given the stop token, so a stop is noticed only after it returns.
    if (stop.stop_requested()) return SkipReason::unavailable;
    if (!results.foregroundInstanceMask || results.foregroundInstanceMask->empty()) {
        return SkipReason::noSubject;
    }
    const auto& observation = results.foregroundInstanceMask->front();

    // Read at the buffer's own size, since the labels picked here are handed back to the same
    // observation below.
    auto labels = bytes(observation.instanceMask());
    if (!labels) return SkipReason::unavailable;
    auto chosen = choose(labels->values, labels->width, labels->height, point, strict);
    if (!chosen) return chosen.reason();

    try {
        // Sampling to the canvas size gives one alpha byte per canvas pixel, the layout cutout()
        // takes.
        auto mask = bytes(observation.scaledMask(*chosen), canvas.width, canvas.height);
        if (!mask) return SkipReason::unavailable;
        return std::move(mask->values);
    } catch (const vision::Error& error) {
        qCWarning(qvCutout, "the chosen subject's mask failed: %s", error.what());
        return SkipReason::unavailable;
    }
}

Skippable<SubjectLifter::Cutout> SubjectLifter::extract(const gfx::Image& image,
                                                        std::optional<geo::Point> point,
                                                        bool strict, std::stop_token stop) const {
    auto canvas = Canvas::make(image, 1024);
    if (!canvas) return canvas.reason();
    if (canvas->isCutout()) {
        // Collects every fourth byte, the alpha of each RGBA pixel. On this path `point` goes
        // along as the focus, while `strict` has no influence.
        std::vector<uint8_t> alpha(canvas->rgba.size() / 4);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = canvas->rgba[4 * i + 3];
        // When the photo's own transparency yields nothing, the vision layer may still.
        if (auto own = cutout(*canvas, alpha, point, true)) return own;
    }
    if (stop.stop_requested()) return SkipReason::unavailable;
    auto mask = foreground(*canvas, point, strict, stop);
    if (!mask) return mask.reason();
    if (stop.stop_requested()) return SkipReason::unavailable;
    // No focus is passed, because the point has already decided which instances the mask contains.
    return cutout(*canvas, *mask, std::nullopt, false);
}

Skippable<SubjectLifter::Cutout> SubjectLifter::select(const gfx::Image& photo,
                                                       const SubjectChoice& choice,
                                                       std::stop_token stop) const {
    // Strictness applies to the automatic choice alone. With a point or a crop the user has
    // indicated the subject, so one that runs off the edge is accepted.
    switch (choice.kind()) {
        case SubjectChoice::Case::frame:
            return SkipReason::frame;
        case SubjectChoice::Case::automatic:
            return extract(photo, std::nullopt, true, stop);
        case SubjectChoice::Case::subject:
            return extract(photo, choice.point(), false, stop);
        case SubjectChoice::Case::crop:
            break;
    }
    const int64_t width = photo.width(), height = photo.height();
    // Caption files are outside input: the crop is checked in double
    // precision before it becomes pixels.
    auto pixels = geo::unitToPixelRect(choice.rect()->standardized(), static_cast<int>(width),
                                        static_cast<int>(height));
    // A rectangle that covers no usable pixels is an answer about the photo, not a failure, hence
    // noSubject.
    if (!pixels) return SkipReason::noSubject;
    auto crop = photo.cropped(pixels->x, pixels->y, pixels->width, pixels->height);
    if (!crop) return SkipReason::unavailable;
    // Strict would be wrong for a crop: a tight one often touches the subject on several sides,
    // and isCutOff() would refuse it.
    auto result = extract(*crop, std::nullopt, false, stop);
    if (!result) return result;
    // These bounds are relative to the crop. The mapping uses the pixel rectangle actually
    // cropped, not the requested one, so rounding is included. In a photo 1000 wide with a crop at
    // 200 that is 500 wide, a minX of 0.5 becomes (200 + 250) / 1000 = 0.45, and a width of 0.4
    // becomes 0.2.
    const geo::Rect b = result->bounds;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    const double cx = pixels->x, cy = pixels->y, cw = pixels->width, ch = pixels->height;
    result->bounds = geo::Rect{(cx + b.minX() * cw) / w, (cy + b.minY() * ch) / h,
                               b.width() * cw / w, b.height() * ch / h};
    return result;
}

}  // namespace qv
