// Reading street structures from surveys: the landscape's hillside search on its worst case
// (rows near the 40-mark and 128-rail limits, every pair tried and confirmed in vain), the
// skyline detector on a real street's survey with each branch's labels, and beside them the
// making of a survey from a 12-megapixel JPEG.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/cutout/SubjectLifter.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "main/survey/SceneSurvey.h"
#include "platform/files/Resources.h"
#include "platform/imageio/ImageSource.h"

namespace {

using namespace qv;

gfx::Image upright(const std::string& path) {
    auto source = imageio::ImageSource::open(path);
    if (!source) throw std::runtime_error("missing photo " + path);
    const auto size = source->pixelSize();
    auto photo = SubjectLifter::upright(*source, std::max(size.width, size.height));
    if (!photo) throw std::runtime_error("undecodable photo " + path);
    return *photo;
}

// Diagonal lines of `K`-cell clusters every `P` columns, leaning out from the middle and
// shifting `slope` columns a row: mark cells on rows 24 and below. For the stairs (G = 10)
// P 11, K 4, slope 1 gives 32 to 40 marks and 116 to 126 rails a row; for the railway (G = 16)
// P 7, K 3, slope 2 gives 37 to 40 marks and 104 to 128 rails. No pair confirms, so every pair
// that passes the geometry is confirmed.
SceneSurvey worstHillside(bool stairs) {
    const int P = stairs ? 11 : 7, K = stairs ? 4 : 3, slope = stairs ? 1 : 2;
    const std::array<uint8_t, 3> mark =
        stairs ? std::array<uint8_t, 3>{200, 60, 60} : std::array<uint8_t, 3>{150, 100, 60};
    const std::array<uint8_t, 3> ground =
        stairs ? std::array<uint8_t, 3>{40, 40, 40} : std::array<uint8_t, 3>{130, 130, 130};
    SceneSurvey survey;
    survey.aspectRatio = 1.5;
    for (int y = 0; y < SceneSurvey::side; ++y) {
        for (int x = 0; x < SceneSurvey::side; ++x) {
            const int shift = y * slope;
            const int phase = ((x < 48 ? x + shift : x - shift) % P + P) % P;
            const bool on = x >= 3 && x <= 92 && phase < K;
            const auto& c = on ? mark : ground;
            std::copy(c.begin(), c.end(), survey.data.begin() + 4 * (SceneSurvey::side * y + x));
            survey.data[4 * (SceneSurvey::side * y + x) + 3] = 255;
        }
    }
    if (stairs) {
        survey.scores = {{"outdoor", 0.7f}, {"stairs", 0.6f}, {"structure", 0.6f}};
    } else {
        survey.scores = {{"outdoor", 0.7f}, {"railroad", 0.6f}, {"track_rail", 0.6f}};
    }
    return survey;
}

void landscapeWorstCase(benchmark::State& state, bool stairs) {
    const SceneSurvey survey = worstHillside(stairs);
    for (auto _ : state) benchmark::DoNotOptimize(StreetscapeFit::landscape(survey, 0));
}
BENCHMARK_CAPTURE(landscapeWorstCase, stairs, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(landscapeWorstCase, railway, false)->Unit(benchmark::kMillisecond);

// The cobbled lane of opencv-doc's leuvenA.jpg, surveyed with nothing to avoid.
const SceneSurvey& leuven() {
    static const SceneSurvey survey =
        *SceneSurvey::make(upright(QUORVEL_TEST_PHOTOS_DIR "/opencv-doc/examples/data/leuvenA.jpg"),
                           charm::Kind::skyline, {}, std::vector<geo::Rect>{});
    return survey;
}

void detectLeuven(benchmark::State& state, charm::Kind kind, LabelScores scores) {
    SceneSurvey survey = leuven();
    survey.kind = kind;
    survey.scores = std::move(scores);
    for (auto _ : state) benchmark::DoNotOptimize(StreetscapeFit::detect(survey));
    state.counters["found"] = StreetscapeFit::detect(survey).has_value();
}
using Kind = charm::Kind;
BENCHMARK_CAPTURE(detectLeuven, crossing, Kind::skyline, {{"crosswalk", 0.7f}, {"structure", 0.6f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detectLeuven, bridgeThenArch, Kind::skyline,
                  {{"billboards", 0.3f}, {"arch", 0.2f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detectLeuven, binoculars, Kind::skyline,
                  {{"hill", 0.5f}, {"optical_equipment", 0.5f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detectLeuven, deck, Kind::skyline, {{"fence", 0.5f}, {"raw_glass", 0.3f}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detectLeuven, noBranch, Kind::skyline, {})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(detectLeuven, sunsetCityThenShops, Kind::sunset,
                  {{"cityscape", 0.9f}, {"building", 0.9f}})
    ->Unit(benchmark::kMicrosecond);

// The 12-megapixel demo photo (4000 x 3000): its survey once decoded, and with the decoding.
void surveyOf12MP(benchmark::State& state) {
    static const gfx::Image photo = upright(files::resourcePath("20230330_090428.jpg"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SceneSurvey::make(photo, Kind::skyline, {}, std::vector<geo::Rect>{}));
    }
    state.counters["megapixels"] = double(photo.width()) * photo.height() / 1e6;
}
BENCHMARK(surveyOf12MP)->Unit(benchmark::kMillisecond);

void decodeAndSurvey12MP(benchmark::State& state) {
    const std::string path = files::resourcePath("20230330_090428.jpg");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SceneSurvey::make(upright(path), Kind::skyline, {}, std::vector<geo::Rect>{}));
    }
}
BENCHMARK(decodeAndSurvey12MP)->Unit(benchmark::kMillisecond);

}  // namespace
