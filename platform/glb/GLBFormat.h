#pragma once

#include <cstddef>
#include <cstdint>

// The binary glTF container as the reader, its writers and its fuzz targets spell it, and the
// limits the reader holds every file to. Header-only, so that a writer needs no reader.
namespace qv::glb {

// Every header and chunk-header field is an unsigned 32-bit little-endian number.
inline constexpr std::uint32_t kMagic = 0x46546C67;  // "glTF"
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kJSONChunk = 0x4E4F534A;  // "JSON"
inline constexpr std::uint32_t kBINChunk = 0x004E4942;   // "BIN\0"

inline constexpr std::int64_t kHeaderSize = 12;      // magic, version, length
inline constexpr std::int64_t kChunkHeaderSize = 8;  // length, type
inline constexpr std::int64_t kChunkAlignment = 4;   // every chunk length is a multiple
// A header and one empty chunk: nothing shorter can be a GLB.
inline constexpr std::int64_t kMinFileSize = kHeaderSize + kChunkHeaderSize;

// The reader's limits. Each bounds the memory or work one hostile file can cause; the counts
// are totals over the whole file.
inline constexpr std::int64_t kMaxFileSize = 40'000'000;
inline constexpr int kMaxJSONNesting = 64;
inline constexpr std::int64_t kMaxNodes = 100'000;
inline constexpr std::int64_t kMaxMaterials = 256;
inline constexpr std::int64_t kMaxPrimitives = 4'096;
inline constexpr int kMaxDepth = 64;
inline constexpr std::int64_t kMaxVertices = 3'000'000;
inline constexpr std::int64_t kMaxIndices = 9'000'000;
inline constexpr std::int64_t kMaxAccessorCount = 9'000'000;
inline constexpr std::int64_t kMaxStride = 1'024;
inline constexpr std::size_t kMaxImages = 32;
inline constexpr std::int64_t kMaxImageSide = 4'096;
inline constexpr std::int64_t kMaxPixels = 64'000'000;

}  // namespace qv::glb
