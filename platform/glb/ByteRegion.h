#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// A read-only window on the bytes of one GLB file. Every region of one load
// shares the same storage; the window bounds come from the file and are
// validated where a region is made.
class ByteRegion {
public:
    using Storage = std::shared_ptr<const std::vector<std::uint8_t>>;

    // The whole of `storage`.
    explicit ByteRegion(Storage storage);
    // A window inside `storage`; throws GLBLoadError when it does not fit.
    ByteRegion(Storage storage, std::int64_t startOffset, std::int64_t byteCount);

    const Storage& storage() const { return storage_; }
    std::int64_t startOffset() const { return startOffset_; }
    std::int64_t byteCount() const { return byteCount_; }

    // `byteWidth` bytes (1 to 4) at `offset`, least significant first.
    std::uint32_t unsignedInteger(std::int64_t offset, int byteWidth) const;
    // A 32-bit IEEE float at `offset`, least significant byte first.
    float float32(std::int64_t offset) const;
    // Whether `count` bytes starting at `offset` lie inside the region.
    bool contains(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= byteCount_ && count <= byteCount_ - offset;
    }
    const std::uint8_t* bytes() const { return storage_->data() + startOffset_; }
    std::vector<std::uint8_t> data() const;

private:
    Storage storage_;
    std::int64_t startOffset_ = 0;
    std::int64_t byteCount_ = 0;
};

}  // namespace qv
