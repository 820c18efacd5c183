// The glTF document and binary chunk inside a valid GLB container, so every
// mutation reaches the document decoder and the scene builder. The input is
// the JSON text, a NUL byte, then the binary chunk (none without the NUL).
#include <algorithm>
#include <vector>

#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBLoader.h"
#include "platform/files/FileError.h"

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& out, uint32_t type, const uint8_t* data, size_t size,
              uint8_t fill) {
    const size_t padded = (size + 3) / 4 * 4;
    putU32(out, uint32_t(padded));
    putU32(out, type);
    out.insert(out.end(), data, data + size);
    out.insert(out.end(), padded - size, fill);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv::fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data, end, uint8_t(0));
    std::vector<uint8_t> glb;
    putU32(glb, 0x46546C67);  // "glTF"
    putU32(glb, 2);
    putU32(glb, 0);  // the length, set below
    putChunk(glb, 0x4E4F534A, data, size_t(split - data), ' ');
    if (split != end) putChunk(glb, 0x004E4942, split + 1, size_t(end - split - 1), 0);
    const uint32_t length = uint32_t(glb.size());
    for (int i = 0; i < 4; ++i) glb[8 + i] = uint8_t(length >> (8 * i));

    const qv::fuzz::MemoryFile file(glb);
    try {
        QV_FUZZ_CHECK(qv::GLBLoader::vaveduze(file.path()));
    } catch (const qv::GLBLoadError&) {
    } catch (const qv::files::FileError&) {
    }
    return 0;
}
