#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/glb/ByteRegion.h"
#include "platform/glb/GLTFDocument.h"

namespace qv {

// The validated header and chunks of one GLB file.
class GLBContainer {
public:
    // Both throw GLBLoadError. The bytes are copied (or moved) once; every region
    // of the load is a window on that one copy.
    explicit GLBContainer(std::span<const std::uint8_t> glbData);
    explicit GLBContainer(std::vector<std::uint8_t>&& glbData);

    const ByteRegion& jsonChunk() const { return *jsonChunk_; }
    const std::optional<ByteRegion>& binaryChunk() const { return binaryChunk_; }

    // Throws GLBLoadError.
    GLTFDocument decodedDocument() const;

private:
    void validate(ByteRegion::Storage storage);

    std::optional<ByteRegion> jsonChunk_;
    std::optional<ByteRegion> binaryChunk_;
};

}  // namespace qv
