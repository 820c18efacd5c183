// A whole GLB file from outside, read through the loader's bytes entry.
#include <span>

#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto root = qv::glb::load(std::as_bytes(qv::fuzz::bytes(data, size)));
        QV_FUZZ_CHECK(root);
    } catch (const qv::GLBLoadError&) {
    }
    return 0;
}
