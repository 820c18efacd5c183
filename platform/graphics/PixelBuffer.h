#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace qv::gfx {

// Four-character pixel format codes of one-component buffers; a buffer may
// carry any other code, which readers refuse.
enum class PixelFormat : uint32_t {
    oneComponent8 = 0x4C303038,        // 'L008', uint8
    oneComponent32Float = 0x4C303066,  // 'L00f', float32
};

// A one-component pixel buffer as the vision layer hands it over: row 0 at
// the top, bytesPerRow may exceed the packed width and readers must honour
// it; the base address may be absent. Nothing here is validated: readers
// check the sizes before they touch a byte.
class PixelBuffer {
public:
    // A zero-filled buffer that owns its storage; bytesPerRow 0 means packed.
    // Nothing for sizes of 0 or less, a bytesPerRow below the packed width,
    // an overflowing byte count or an unknown format.
    static std::optional<PixelBuffer> allocate(PixelFormat format, int64_t width, int64_t height,
                                               int64_t bytesPerRow = 0);

    // Wraps memory someone else owns; owner keeps it alive (may be null).
    PixelBuffer(uint32_t format, int64_t width, int64_t height, int64_t bytesPerRow,
                const void* baseAddress, std::shared_ptr<const void> owner = nullptr)
        : format_(format),
          width_(width),
          height_(height),
          bytesPerRow_(bytesPerRow),
          base_(baseAddress),
          owner_(std::move(owner)) {}

    uint32_t pixelFormat() const { return format_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    int64_t bytesPerRow() const { return bytesPerRow_; }
    const void* baseAddress() const { return base_; }
    // Writable storage of a buffer made by allocate(); null otherwise.
    void* mutableBaseAddress() const { return mutable_; }

    // Bytes of one component for the known formats, else 0.
    static int64_t componentSize(uint32_t format);

private:
    uint32_t format_;
    int64_t width_;
    int64_t height_;
    int64_t bytesPerRow_;
    const void* base_;
    std::shared_ptr<const void> owner_;
    void* mutable_ = nullptr;
};

}  // namespace qv::gfx
