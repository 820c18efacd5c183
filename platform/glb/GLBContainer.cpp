/*
 * Splits a binary glTF file into its JSON and binary chunks and decodes the JSON. Each constructor
 * checks the size, puts the bytes in shared storage and runs validate, which walks the chunks and
 * records windows on that storage. A container that finishes construction therefore has a JSON
 * chunk, which decodedDocument depends on; the binary chunk may be absent.
 */
#include "platform/glb/GLBContainer.h"

#include <memory>
#include <string_view>

#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"

namespace qv {
namespace {

void testSize(std::size_t size) {
    if (size > static_cast<std::size_t>(glb::kMaxFileSize))
        throw GLBLoadError(glb::reason::tooLarge);
    if (size < static_cast<std::size_t>(glb::kMinFileSize))
        throw GLBLoadError(glb::reason::tooShort);
}

}  // namespace

GLBContainer::GLBContainer(std::span<const std::uint8_t> glbData) {
    // Tested before the copy is made.
    testSize(glbData.size());
    validate(std::make_shared<const std::vector<std::uint8_t>>(glbData.begin(), glbData.end()));
}

GLBContainer::GLBContainer(std::vector<std::uint8_t>&& glbData) {
    testSize(glbData.size());
    validate(std::make_shared<const std::vector<std::uint8_t>>(std::move(glbData)));
}

void GLBContainer::validate(ByteRegion::Storage storage) {
    const ByteRegion file(storage);
    const std::int64_t size = file.byteCount();

    if (file.unsignedInteger(0, 4) != glb::kMagic) throw GLBLoadError(glb::reason::badMagic);
    if (const std::uint32_t version = file.unsignedInteger(4, 4); version != glb::kVersion)
        throw GLBLoadError(glb::reason::version(version));
    // The declared length must match exactly, so trailing bytes are refused as well as truncation.
    if (file.unsignedInteger(8, 4) != static_cast<std::uint64_t>(size))
        throw GLBLoadError(glb::reason::lengthMismatch);

    std::int64_t offset = glb::kHeaderSize;
    // Each pass advances by at least the chunk header, so even empty chunks cannot stall the loop.
    // A partial header at the end makes one of the two reads throw.
    while (offset < size) {
        const std::int64_t chunkLength = file.unsignedInteger(offset, 4);
        const std::uint32_t chunkType = file.unsignedInteger(offset + 4, 4);
        if (chunkLength % glb::kChunkAlignment != 0)
            throw GLBLoadError(glb::reason::chunkNotPadded);
        const std::int64_t dataStart = offset + glb::kChunkHeaderSize;
        // dataStart <= size holds after the two reads above.
        if (chunkLength > size - dataStart) throw GLBLoadError(glb::reason::chunkPastEnd);
        if (chunkType == glb::kBINChunk) {
            // The first binary chunk wins; later ones and chunks of unknown type are skipped,
            // though their lengths are still checked.
            if (!binaryChunk_) binaryChunk_.emplace(storage, dataStart, chunkLength);
        } else if (chunkType == glb::kJSONChunk) {
            // Only the first chunk sits at this offset, so this also rules out a second JSON
            // chunk.
            if (offset != glb::kHeaderSize) throw GLBLoadError(glb::reason::jsonNotFirst);
            jsonChunk_.emplace(storage, dataStart, chunkLength);
        }
        offset = dataStart + chunkLength;
    }
    if (!jsonChunk_) throw GLBLoadError(glb::reason::noJSON);
}

GLTFDocument GLBContainer::decodedDocument() const {
    // The decoder reads the chunk in place; its bytes are not copied again.
    const ByteRegion& chunk = *jsonChunk_;
    // The view is bounded by its length, not by a terminating zero, and points into the shared
    // storage.
    const std::string_view text(reinterpret_cast<const char*>(chunk.bytes()),
                                static_cast<std::size_t>(chunk.byteCount()));
    std::optional<GLTFDocument> document = GLTFDocument::decode(text);
    if (!document) throw GLBLoadError(glb::reason::unreadableJSON);
    // Any required extension rejects the file; the error names the first one listed.
    if (document->extensionsRequired && !document->extensionsRequired->empty())
        throw GLBLoadError(glb::reason::requiredExtension(document->extensionsRequired->front()));
    return std::move(*document);
}

}  // namespace qv
