// A whole GLB file from outside, read through the loader's own file path.
#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBLoader.h"
#include "platform/files/FileError.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qv::fuzz::MemoryFile file(qv::fuzz::bytes(data, size));
    try {
        const auto root = qv::GLBLoader::vaveduze(file.path());
        QV_FUZZ_CHECK(root);
    } catch (const qv::GLBLoadError&) {
    } catch (const qv::files::FileError&) {
    }
    return 0;
}
