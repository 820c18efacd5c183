/*
 * Allocates zeroed pixel storage after checking its layout: the component size gives the packed
 * row, the row stride gives the byte total, and each product is tested for overflow before it is
 * computed. The buffer and its copies share the storage, which is freed with the last of them.
 */
#include "platform/graphics/PixelBuffer.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace qv::gfx {

int64_t PixelBuffer::componentSize(uint32_t format) {
    switch (PixelFormat(format)) {
        case PixelFormat::oneComponent8:
            return 1;
        case PixelFormat::oneComponent32Float:
            return 4;
    }
    return 0;
}

std::optional<PixelBuffer> PixelBuffer::allocate(PixelFormat format, int64_t width, int64_t height,
                                                 int64_t bytesPerRow) {
    const int64_t component = componentSize(uint32_t(format));
    if (component == 0 || width <= 0 || height <= 0) return std::nullopt;
    // Dividing the limit keeps the test itself from overflowing. With 4-byte components a width of
    // 3 gives packed = 12, so a bytesPerRow of 11 is refused.
    if (width > std::numeric_limits<int64_t>::max() / component) return std::nullopt;
    const int64_t packed = width * component;
    if (bytesPerRow == 0) bytesPerRow = packed;
    if (bytesPerRow < packed) return std::nullopt;
    if (bytesPerRow > std::numeric_limits<int64_t>::max() / height) return std::nullopt;
    const int64_t total = bytesPerRow * height;
    if (uint64_t(total) > std::numeric_limits<size_t>::max()) return std::nullopt;
    void* memory = std::calloc(size_t(total), 1);
    if (!memory) return std::nullopt;
    std::shared_ptr<void> owner(memory, std::free);
    PixelBuffer buffer(uint32_t(format), width, height, bytesPerRow, memory, owner);
    buffer.mutable_ = memory;
    return buffer;
}

}  // namespace qv::gfx
