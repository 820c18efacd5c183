// The glTF document and binary chunk inside a valid GLB container, so every
// mutation reaches the document decoder and the scene builder. The input is
// the JSON text, a NUL byte, then the binary chunk (none without the NUL).
#include <algorithm>
#include <span>
#include <vector>

#include "fuzz/common/Fuzz.h"
#include "fuzz/common/GuiApplication.h"
#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBLoader.h"

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& out, uint32_t type, const uint8_t* data, size_t size,
              uint8_t fill) {
    constexpr size_t alignment = qv::glb::kChunkAlignment;
    const size_t padded = (size + alignment - 1) / alignment * alignment;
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
    putU32(glb, qv::glb::kMagic);
    putU32(glb, qv::glb::kVersion);
    putU32(glb, 0);  // the length, set below
    putChunk(glb, qv::glb::kJSONChunk, data, size_t(split - data), ' ');
    if (split != end) putChunk(glb, qv::glb::kBINChunk, split + 1, size_t(end - split - 1), 0);
    const uint32_t length = uint32_t(glb.size());
    for (int i = 0; i < 4; ++i) glb[8 + i] = uint8_t(length >> (8 * i));

    try {
        QV_FUZZ_CHECK(qv::glb::load(std::as_bytes(std::span(glb))));
    } catch (const qv::GLBLoadError&) {
    }
    return 0;
}
