#pragma once

#include <cstdint>
#include <vector>

#include "platform/imageio/ImageSource.h"

namespace qv::imageio {

// Where each output pixel of one axis comes from: output i is the sum of
// weight[t] * source[index[t]] for t in [start[i], start[i + 1]).
struct AxisTaps {
    std::vector<int64_t> start;
    std::vector<int64_t> index;
    std::vector<float> weight;
};

// Area filter from `source` pixels down to `target` <= source: each output
// pixel averages its footprint, edge pixels weighted by their overlap (the
// same weights BitmapContext uses, so results match a draw into a context).
AxisTaps areaTaps(int64_t source, int64_t target);

// Output pixel (x, y) of an image stored sideways or mirrored lands at
// origin + x * dx + y * dy (in pixels) of the upright image, for EXIF
// orientation 1...8; `stored` is the size before turning.
struct Placement {
    int64_t origin = 0, dx = 1, dy = 0;
    static Placement of(int orientation, PixelSize stored);
};

// Shrinks opaque or premultiplied RGBA rows, arriving top to bottom, to the
// target size and turns them upright in the same pass, straight into the
// final image. Each instance serves a strip of output columns [first, end),
// so several can share one stream of rows, one per thread; rows are read
// only while addRow runs.
class OrientedResampler {
public:
    struct Plan {
        PixelSize source;
        PixelSize target;  // as stored, before turning
        int orientation = 1;
        // Across: output i sums taps weights xWeight[i * taps + k] of the
        // source pixels xFirst[i] + k, padded with zero weights to a fixed
        // count so the inner loop has no branches.
        int taps = 1;
        std::vector<int64_t> xFirst;
        std::vector<float> xWeight;
        // What each source row adds to the (at most two) output rows it
        // overlaps, `first` first; `starts` and `ends` mark the row that
        // opens and the one that completes an output row.
        struct Feed {
            int64_t first = 0;
            int count = 0;
            float weight[2] = {0, 0};
            bool starts[2] = {false, false};
            bool ends[2] = {false, false};
        };
        std::vector<Feed> rows;

        Plan(PixelSize source, PixelSize target, int orientation);
    };

    OrientedResampler(const Plan& plan, int64_t first, int64_t end, uint8_t* upright);

    // Source row y (4 * source.width bytes); rows come in order, each once.
    void addRow(int64_t y, const uint8_t* row);

private:
    using Pixel = float __attribute__((vector_size(16)));

    template <int fixed>
    void filter(const Plan::Feed& feed);
    void finishRow(int64_t y);
    void writeStaged(int64_t first, int64_t count);

    const Plan& plan_;
    int64_t first_, end_;
    uint8_t* upright_;
    Placement place_;
    bool turned_;              // upright rows run along output columns
    int64_t lo_ = 0;           // the strip's first source pixel
    std::vector<Pixel> wide_;  // the strip's source pixels of one row, padded
    std::vector<Pixel> sums_;  // two output rows being summed, by parity
    // Finished rows of a turned image wait here so that they are written as
    // runs along the upright rows rather than one pixel per upright row.
    std::vector<uint8_t> staged_;
};

}  // namespace qv::imageio
