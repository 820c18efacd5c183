/*
 * Shrinks RGBA rows by area averaging and turns the result upright, taking one source row at a
 * time. The plan holds the weights across for each output column and, for each source row, the
 * output rows it feeds. addRow widens the strip's bytes to floats, filters them across and adds
 * them to running sums held in two slots. A finished sum is narrowed to bytes, straight into the
 * final image or through a staging block when the image is turned. Flags in the plan open and
 * close the sums, so a skipped or reordered row would spoil them.
 */
#include "platform/imageio/OrientedResampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::imageio {

namespace {

// Output rows staged before a turned image is written: 16 pixels make one
// 64-byte cache line of an upright row.
constexpr int64_t kStagedRows = 16;

using Pixel = float __attribute__((vector_size(16)));

// Bytes to floats, `count` RGBA pixels.
void widen(const uint8_t* in, Pixel* out, int64_t count) {
    int64_t i = 0;
#if defined(__SSE2__)
    // Interleaving with zeros twice extends each byte to a 32-bit integer, so one 16-byte load
    // gives four pixels.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
        out[i] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
        out[i + 1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
        out[i + 2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
        out[i + 3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
    }
#endif
    // Takes the last zero to three pixels, or all of them without SSE2.
    for (; i < count; ++i)
        for (int c = 0; c < 4; ++c) out[i][c] = float(in[4 * i + c]);
}

// Floats to bytes, clamped to [0, 255] and rounded half up as BitmapContext
// stores its floats, `count` pixels `step` bytes apart.
void narrow(const Pixel* in, int64_t count, uint8_t* out, int64_t step) {
    const Pixel zero = {0, 0, 0, 0}, top = {255, 255, 255, 255}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    for (int64_t i = 0; i < count; ++i, out += step) {
        Pixel v = in[i];
        // Clamping precedes the added half: 300 is cut to 255, and 255.5 then truncates to 255,
        // while 254.5 rounds up to 255.
        v = v > zero ? v : zero;
        v = (v < top ? v : top) + half;
#if defined(__SSE2__)
        const __m128i ints = _mm_cvttps_epi32(v);
        // Both packs saturate, but the values already lie within 0 to 255, so they are only
        // shortened; the low four bytes are the pixel.
        const __m128i words = _mm_packs_epi32(ints, ints);
        const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out, &bytes, 4);
#else
        for (int c = 0; c < 4; ++c) out[c] = uint8_t(v[c]);
#endif
    }
}

}  // namespace

// For 5 source and 2 target pixels the scale is 2.5. Output 0 covers 0 to 2.5, overlaps 1, 1 and
// 0.5, and gets weights 0.4, 0.4 and 0.2. Output 1 covers 2.5 to 5 and gets 0.2, 0.4 and 0.4, so
// source pixel 2 feeds both.
AxisTaps areaTaps(int64_t source, int64_t target) {
    AxisTaps taps;
    taps.start.reserve(size_t(target) + 1);
    taps.start.push_back(0);
    const double scale = double(source) / double(target);
    for (int64_t i = 0; i < target; ++i) {
        const double t = (double(i) + 0.5) * scale;
        const double a = std::clamp(t - scale / 2, 0.0, double(source));
        const double b = std::clamp(t + scale / 2, 0.0, double(source));
        // Keeps k0 on a real pixel even if a reaches `source`; k1 then lies at least one past it.
        const int64_t k0 = std::min(int64_t(a), source - 1);
        const int64_t k1 = std::max(int64_t(std::ceil(b)), k0 + 1);
        double total = 0;
        const size_t from = taps.weight.size();
        for (int64_t k = k0; k < k1 && k < source; ++k) {
            const double w = std::min(b, double(k + 1)) - std::max(a, double(k));
            if (w <= 0) continue;
            taps.index.push_back(k);
            taps.weight.push_back(float(w));
            total += w;
        }
        // An output must never be left without a tap, because the plan reads index[start[i]]
        // unchecked.
        if (total <= 0) {
            taps.index.push_back(k0);
            taps.weight.push_back(1.0f);
        } else {
            // Dividing by the summed overlaps makes the weights add up to 1, within float
            // rounding, so flat colour keeps its value.
            for (size_t j = from; j < taps.weight.size(); ++j)
                taps.weight[j] = float(taps.weight[j] / total);
        }
        taps.start.push_back(int64_t(taps.index.size()));
    }
    return taps;
}

// With orientation 6 and a stored size of 3 x 2 the result is {1, 2, -1}, for an upright image 2
// wide. Stored pixel (0, 0) lands at 1, the top right, and (2, 1) at 1 + 4 - 1 = 4, the bottom
// left.
Placement Placement::of(int orientation, PixelSize stored) {
    const int64_t w = stored.width, h = stored.height;
    // Upright rows are h wide when the sides swap (5...8), else w.
    switch (orientation) {
        case 2:  // mirrored left to right
            return {w - 1, -1, w};
        case 3:  // turned half round
            return {(h - 1) * w + w - 1, -1, -w};
        case 4:  // mirrored top to bottom
            return {(h - 1) * w, 1, -w};
        case 5:  // transposed
            return {0, h, 1};
        case 6:  // turned a quarter clockwise
            return {h - 1, h, -1};
        case 7:  // transposed across the other diagonal
            return {(w - 1) * h + h - 1, -h, -1};
        case 8:  // turned a quarter counter-clockwise
            return {(w - 1) * h, -h, 1};
        // Orientation 1, and any value outside 1 to 8, leaves the image as stored.
        default:
            return {0, 1, w};
    }
}

OrientedResampler::Plan::Plan(PixelSize source, PixelSize target, int orientation)
    : source(source), target(target), orientation(orientation), rows(size_t(source.height)) {
    const AxisTaps x = areaTaps(source.width, target.width);
    // The widest footprint sets the stride of xWeight for all outputs.
    for (int64_t i = 0; i < target.width; ++i)
        taps = std::max(taps, int(x.start[i + 1] - x.start[i]));
    xFirst.resize(size_t(target.width));
    xWeight.assign(size_t(target.width * taps), 0.0f);
    for (int64_t i = 0; i < target.width; ++i) {
        xFirst[size_t(i)] = x.index[x.start[i]];
        for (int64_t t = x.start[i]; t < x.start[i + 1]; ++t)
            xWeight[size_t(i * taps + x.index[t] - xFirst[size_t(i)])] = x.weight[t];
    }
    // Turns the vertical taps round, from "sources of an output row" to "output rows of a source
    // row", since the source rows arrive one by one.
    const AxisTaps y = areaTaps(source.height, target.height);
    for (int64_t j = 0; j < target.height; ++j) {
        for (int64_t t = y.start[j]; t < y.start[j + 1]; ++t) {
            Feed& feed = rows[size_t(y.index[t])];
            if (feed.count == 0) feed.first = j;
            // Holds because target <= source makes each footprint at least one source row tall, so
            // a row can straddle only two neighbouring outputs.
            assert(feed.count < 2 && feed.first + feed.count == j);
            feed.weight[feed.count] = y.weight[t];
            feed.starts[feed.count] = t == y.start[j];
            feed.ends[feed.count] = t + 1 == y.start[j + 1];
            ++feed.count;
        }
    }
}

// The plan is kept by reference and must outlive the resampler, as must the `upright` buffer.
OrientedResampler::OrientedResampler(const Plan& plan, int64_t first, int64_t end, uint8_t* upright)
    : plan_(plan),
      first_(first),
      end_(end),
      upright_(upright),
      place_(Placement::of(plan.orientation, plan.target)),
      turned_(place_.dx != 1 && place_.dx != -1),
      sums_(size_t(2 * (end - first))) {
    if (first < end) {
        lo_ = plan.xFirst[size_t(first)];
        // xFirst never decreases, so the first and last columns bound the strip. The end may pass
        // the source width; those extra pixels stay zero and meet zero weights.
        const int64_t hi = plan.xFirst[size_t(end - 1)] + plan.taps;
        wide_.assign(size_t(hi - lo_), Pixel{0, 0, 0, 0});
    }
    if (turned_) staged_.resize(size_t(4 * kStagedRows * (end - first)));
}

// Filters the widened row across and adds it, weighted, to the output rows it
// feeds; `fixed` is the tap count when known at compile time.
template <int fixed>
void OrientedResampler::filter(const Plan::Feed& feed) {
    const int taps = fixed > 0 ? fixed : plan_.taps;
    const int64_t n = end_ - first_;
    const int64_t* firsts = plan_.xFirst.data() + first_;
    const float* weights = plan_.xWeight.data() + first_ * taps;
    // Output rows fed together are neighbours, so their parities differ and they never share a
    // slot.
    Pixel* a = &sums_[size_t((feed.first & 1) * n)];
    Pixel* b = &sums_[size_t(((feed.first + 1) & 1) * n)];
    const float wa = feed.weight[0], wb = feed.weight[1];
    const bool two = feed.count == 2, startA = feed.starts[0], startB = feed.starts[1];
    for (int64_t i = 0; i < n; ++i, weights += taps) {
        const Pixel* p = &wide_[size_t(firsts[i] - lo_)];
        Pixel across = weights[0] * p[0];
        for (int k = 1; k < taps; ++k) across += weights[k] * p[k];
        // The opening row assigns instead of adding, which is why the slots need no clearing
        // between output rows.
        a[i] = startA ? wa * across : a[i] + wa * across;
        if (two) b[i] = startB ? wb * across : b[i] + wb * across;
    }
}

void OrientedResampler::addRow(int64_t y, const uint8_t* row) {
    const Plan::Feed& feed = plan_.rows[size_t(y)];
    if (feed.count == 0 || first_ >= end_) return;
    // Only the strip's own source pixels are widened; the padding stays zero.
    widen(row + 4 * lo_, wide_.data(),
          std::min<int64_t>(int64_t(wide_.size()), plan_.source.width - lo_));
    switch (plan_.taps) {
        case 1:
            filter<1>(feed);
            break;
        case 2:
            filter<2>(feed);
            break;
        case 3:
            filter<3>(feed);
            break;
        case 4:
            filter<4>(feed);
            break;
        default:
            filter<0>(feed);
    }
    // Rows are finished at once, because output row y + 2 will overwrite the slot of row y.
    for (int k = 0; k < feed.count; ++k)
        if (feed.ends[k]) finishRow(feed.first + k);
}

void OrientedResampler::finishRow(int64_t y) {
    const int64_t n = end_ - first_;
    const Pixel* sum = &sums_[size_t((y & 1) * n)];
    if (!turned_) {
        // The byte step is negative for mirrored rows, which are then written from right to left.
        narrow(sum, n, upright_ + 4 * (place_.origin + first_ * place_.dx + y * place_.dy),
               4 * place_.dx);
        return;
    }
    // Staged by output column, in the order of the upright row's addresses.
    const int64_t slot = place_.dy > 0 ? y % kStagedRows : kStagedRows - 1 - y % kStagedRows;
    narrow(sum, n, &staged_[size_t(4 * slot)], 4 * kStagedRows);
    // Flushes a full block or the shorter last one: with 20 output rows, row 15 writes 16 rows and
    // row 19 writes the remaining 4.
    if ((y + 1) % kStagedRows == 0 || y + 1 == plan_.target.height)
        writeStaged(y - y % kStagedRows, y % kStagedRows + 1);
}

// Staged rows [first, first + count) of a turned image: each output column
// is one run along an upright row.
void OrientedResampler::writeStaged(int64_t first, int64_t count) {
    const int64_t n = end_ - first_;
    const int64_t lowest = place_.dy > 0 ? first : first + count - 1;
    // With a negative dy the slots fill from the end, so a block of 4 rows occupies slots 12 to
    // 15, already in address order.
    const int64_t from = place_.dy > 0 ? 0 : kStagedRows - count;
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(upright_ + 4 * (place_.origin + (first_ + i) * place_.dx + lowest * place_.dy),
                    &staged_[size_t(4 * (i * kStagedRows + from))], size_t(4 * count));
}

}  // namespace qv::imageio
