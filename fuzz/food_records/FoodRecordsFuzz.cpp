// The food records as analysis records and gift files carry them, and the detectors on
// whatever a photo holds. The first byte picks: '0' meal, '1' platter, '2' takeout, '3'
// dessert, the rest its JSON; a decoded record must write and read back to itself. '4' reads
// the rest as a survey (theme, scores, aspect, cells) for the three survey detectors, '5' as a
// small picture for the dessert detector; whatever a detector returns must be valid.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "fuzz/common/Fuzz.h"
#include "fuzz/common/Records.h"
#include "main/keepsakes/dioramas/food/DessertFit.h"
#include "main/keepsakes/dioramas/food/MealFit.h"
#include "main/keepsakes/dioramas/food/PlatterFit.h"
#include "main/keepsakes/dioramas/food/TakeoutFit.h"

namespace {

using namespace qv;

// Any record that decodes reads back to itself and answers its title and model.
template <class T>
void roundTrip(std::string_view text) {
    if (const auto record = fuzz::decodedRecord<T>(text)) {
        QV_FUZZ_CHECK(!record->title().empty());
        QV_FUZZ_CHECK(record->model());
    }
}

// The bytes read in turn, over and over; zeros when there are none.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return size_ ? data_[at_++ % size_] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr std::array<std::string_view, 17> labels{
    "food", "bread",  "cheese", "plate", "carton", "vegetable", "bowl",   "soup",  "people",
    "hand", "coffee", "cup",    "roe",   "fries",  "container", "salmon", "animal"};

void surveyDetectors(Bytes in) {
    SceneSurvey survey;
    const std::uint8_t theme = in.next();
    if (theme < 15) survey.kind = charm::Kind(theme);
    for (const std::string_view label : labels) {
        if (const std::uint8_t s = in.next(); s != 0) survey.scores.emplace(label, s / 255.0f);
    }
    survey.aspectRatio = 0.25 + in.next() / 64.0;
    for (int i = 0; i < SceneSurvey::cellCount; ++i) {
        for (int c = 0; c < 3; ++c) survey.data[4 * i + c] = in.next();
        survey.data[4 * i + 3] = 255;
        survey.excluded[i] = survey.data[4 * i] & 1;
    }
    if (const auto meal = MealFit::detect(survey)) QV_FUZZ_CHECK(meal->valid());
    if (const auto platter = PlatterFit::detect(survey)) QV_FUZZ_CHECK(platter->valid());
    if (const auto takeout = TakeoutFit::detect(survey)) QV_FUZZ_CHECK(takeout->valid());
}

void dessertDetector(Bytes in) {
    const int width = 60 + in.next() % 96, height = 60 + in.next() % 96;
    std::vector<std::uint8_t> rgba(std::size_t(4) * width * height);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : in.next();
    const auto photo = gfx::Image::fromRGBA(rgba, width, height);
    QV_FUZZ_CHECK(photo);
    if (const auto dessert = DessertFit::detect(*photo)) QV_FUZZ_CHECK(dessert->valid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = fuzz::text(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            roundTrip<MealFit>(text);
            break;
        case 1:
            roundTrip<PlatterFit>(text);
            break;
        case 2:
            roundTrip<TakeoutFit>(text);
            break;
        case 3:
            roundTrip<DessertFit>(text);
            break;
        case 4:
            surveyDetectors(Bytes(data + 1, size - 1));
            break;
        case 5:
            dessertDetector(Bytes(data + 1, size - 1));
            break;
    }
    return 0;
}
