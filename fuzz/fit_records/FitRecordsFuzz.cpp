// The prop, vista, gate, garden, memento and trail records as analysis records and gift files
// carry them. The first byte picks the record ('0' to '5' in that order), the rest is its JSON. A
// decoded record must write and read back to itself, and answer its shared interface.
#include "fuzz/common/Fuzz.h"
#include "fuzz/common/Records.h"
#include "main/keepsakes/dioramas/garden/GardenFit.h"
#include "main/keepsakes/dioramas/garden/GateFit.h"
#include "main/keepsakes/dioramas/garden/MementoFit.h"
#include "main/keepsakes/dioramas/garden/TrailFit.h"
#include "main/keepsakes/dioramas/vista/PropFit.h"
#include "main/keepsakes/dioramas/vista/VistaFit.h"

namespace {

template <class T>
void roundTrip(std::string_view text) {
    const std::optional<T> record = qv::fuzz::decodedRecord<T>(text);
    if (!record) return;
    (void)record->title();
    (void)record->bounds();
    (void)record->valid();
    QV_FUZZ_CHECK(record->model());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = qv::fuzz::text(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            roundTrip<qv::PropFit>(text);
            break;
        case 1:
            roundTrip<qv::VistaFit>(text);
            break;
        case 2:
            roundTrip<qv::GateFit>(text);
            break;
        case 3:
            roundTrip<qv::GardenFit>(text);
            break;
        case 4:
            roundTrip<qv::MementoFit>(text);
            break;
        case 5:
            roundTrip<qv::TrailFit>(text);
            break;
    }
    return 0;
}
