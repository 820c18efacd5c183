/*
 * Checks windows on shared bytes and reads little-endian numbers from them. The constructors fix
 * the bounds once; each numeric read then tests its own offset against the window and throws
 * GLBLoadError before touching memory.
 */
#include "platform/glb/ByteRegion.h"

#include <bit>
#include <cstring>

#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"

namespace qv {

// storage_ is declared before byteCount_ and so initialised first, which lets the count read
// storage_ after the parameter was moved from.
ByteRegion::ByteRegion(Storage storage)
    : storage_(std::move(storage)),
      byteCount_(static_cast<std::int64_t>(storage_ ? storage_->size() : 0)) {
    // bytes() dereferences storage_, so it must never stay null.
    if (!storage_) storage_ = std::make_shared<const std::vector<std::uint8_t>>();
}

ByteRegion::ByteRegion(Storage storage, std::int64_t startOffset, std::int64_t byteCount)
    : storage_(std::move(storage)), startOffset_(startOffset), byteCount_(byteCount) {
    if (!storage_) storage_ = std::make_shared<const std::vector<std::uint8_t>>();
    const auto size = static_cast<std::int64_t>(storage_->size());
    // Subtracting instead of adding offset and count avoids signed overflow.
    if (startOffset < 0 || byteCount < 0 || startOffset > size || byteCount > size - startOffset)
        throw GLBLoadError(glb::reason::readPastEnd);
}

std::uint32_t ByteRegion::unsignedInteger(std::int64_t offset, int byteWidth) const {
    if (byteWidth < 1 || byteWidth > 4 || !contains(offset, byteWidth))
        throw GLBLoadError(glb::reason::readPastEnd);
    const std::uint8_t* p = bytes() + offset;
    std::uint32_t value = 0;
    // Starts at the top byte: 01 02 gives 0x02, then 0x0201.
    for (int i = byteWidth - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

float ByteRegion::float32(std::int64_t offset) const {
    if (!contains(offset, 4)) throw GLBLoadError(glb::reason::readPastEnd);
    std::uint32_t bits;
    // memcpy allows an unaligned offset.
    std::memcpy(&bits, bytes() + offset, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<std::uint8_t> ByteRegion::data() const {
    return std::vector<std::uint8_t>(bytes(), bytes() + byteCount_);
}

}  // namespace qv
