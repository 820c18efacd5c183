// The measured object, the fitted keepsake's data in analysis records and in the gift files
// other people send: one member named by its case, {"<case>": {"_0": record}}. A value that
// decodes must write and read back to itself; one that passes valid() has bounds of some area
// inside the unit square and builds its model, as the gift scene does.
#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "fuzz/common/Records.h"
#include "main/keepsakes/dioramas/measured/MeasuredObject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto object = qv::fuzz::decodedRecord<qv::MeasuredObject>(qv::fuzz::text(data, size));
    if (!object) return 0;
    QV_FUZZ_CHECK(!object->title().empty());
    if (!object->valid()) return 0;
    const qv::geo::Rect bounds = object->bounds();
    QV_FUZZ_CHECK(bounds.width() > 0 && bounds.height() > 0);
    QV_FUZZ_CHECK(qv::geo::Rect({{0, 0}, {1, 1}}).contains(bounds));
    QV_FUZZ_CHECK(object->model());
    return 0;
}
