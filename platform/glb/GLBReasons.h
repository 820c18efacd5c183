/*
 * Holds the texts that GLBLoadError carries when a GLB is refused. Fixed sentences are plain
 * constants, while those that quote a limit are assembled by the compiler from the constants in
 * GLBFormat.h, so changing a limit changes its message as well. Sentences that quote something
 * from the file can only be made at run time, so they are functions returning std::string. The
 * code that finds the failure picks the sentence, which makes each one a description of a
 * particular test.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/glb/GLBFormat.h"

// The reason sentences of the GLB reader, in one place so that the same failure
// always reads the same way. A sentence that names a limit is made from the limit itself.
namespace qv::glb::reason {

namespace detail {

// Wraps a string literal so that it can be a template argument, which a bare literal can't be. N
// is deduced and includes the closing NUL. The array has to stay public, since a class type used
// as a template argument may have no private members.
template <std::size_t N>
struct Literal {
    // Not explicit, so that a literal written between the angle brackets converts by itself.
    constexpr Literal(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N]{};
};

// Starts at 1 so that 0 still takes one digit; 250 is divided twice, to 25 and then 2, and gives
// 3. A negative value would also give 1, which is why Sentence refuses those.
constexpr std::size_t digitCount(std::int64_t value) {
    std::size_t count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// Prefix, the number in plain decimal (no group separators), suffix; made at compile time,
// so that every sentence stays a constant that needs no initialisation order.
template <Literal Prefix, std::int64_t Value, Literal Suffix>
struct Sentence {
    static_assert(Value >= 0);
    // Less one for the literal's NUL, which must not end up in the middle of the sentence.
    static constexpr std::size_t prefixLength = sizeof(Prefix.chars) - 1;
    static constexpr std::size_t digits = digitCount(Value);
    static constexpr std::size_t suffixLength = sizeof(Suffix.chars) - 1;
    // Sized exactly: the three parts and one closing NUL. A lambda is used because filling the
    // array takes statements, and they must run while compiling.
    static constexpr std::array<char, prefixLength + digits + suffixLength + 1> text = [] {
        std::array<char, prefixLength + digits + suffixLength + 1> out{};
        std::copy_n(Prefix.chars, prefixLength, out.begin());
        std::int64_t rest = Value;
        // Digits come out last first, so they are written from right to left: 250 puts 0 at index
        // 2, 5 at index 1 and 2 at index 0, after the prefix. The unsigned index is tested before
        // it is decremented, so the loop stops at 0 without wrapping.
        for (std::size_t i = digits; i-- > 0; rest /= 10)
            out[prefixLength + i] = static_cast<char>('0' + rest % 10);
        // One character more than the suffix length, which brings the NUL that makes the array a C
        // string.
        std::copy_n(Suffix.chars, suffixLength + 1, out.begin() + prefixLength + digits);
        return out;
    }();
};

// Points into a static array, so the pointer stays valid for the whole run and can be kept without
// copying.
template <Literal Prefix, std::int64_t Value, Literal Suffix>
inline constexpr const char* withNumber = Sentence<Prefix, Value, Suffix>::text.data();

}  // namespace detail

// Container and document.
inline constexpr const char* tooLarge =
    detail::withNumber<"The GLB is larger than ", kMaxFileSize, " bytes.">;
inline constexpr const char* tooShort = "The file is too short to be a GLB.";
inline constexpr const char* badMagic = "The file does not start with the glTF magic.";
// Both numbers are in the text, the one found and the one supported, so version 1 with kVersion 2
// would read "The GLB is version 1, and only version 2 is read."
inline std::string version(std::uint32_t v) {
    return "The GLB is version " + std::to_string(v) + ", and only version " +
           std::to_string(kVersion) + " is read.";
}
inline constexpr const char* lengthMismatch = "The GLB's declared length does not match its size.";
// Used by floatValues() and indices() for their own test just before copying, after accessorView()
// has already checked the same range.
inline constexpr const char* readPastEnd = "A read went past the end of its data.";
inline constexpr const char* chunkNotPadded =
    detail::withNumber<"A GLB chunk is not padded to ", kChunkAlignment, " bytes.">;
inline constexpr const char* chunkPastEnd = "A GLB chunk reaches past the end of its data.";
inline constexpr const char* jsonNotFirst = "The GLB's JSON chunk is not the first chunk.";
inline constexpr const char* noJSON = "The GLB has no JSON chunk.";
inline constexpr const char* unreadableJSON = "The glTF JSON could not be read.";
inline std::string requiredExtension(const std::string& name) {
    return "The GLB requires the " + name + " extension, which is not supported.";
}

// Node tree and limits.
inline constexpr const char* noNodes = "The GLB has no nodes.";
inline constexpr const char* tooManyNodes =
    detail::withNumber<"The GLB has more than ", kMaxNodes, " nodes.">;
inline constexpr const char* tooManyMaterials =
    detail::withNumber<"The GLB has more than ", kMaxMaterials, " materials.">;
inline constexpr const char* tooManyPrimitives =
    detail::withNumber<"The GLB has more than ", kMaxPrimitives, " primitives.">;
inline constexpr const char* noDefaultScene = "The default scene does not exist.";
inline constexpr const char* tooDeep =
    detail::withNumber<"The nodes are nested deeper than ", kMaxDepth, " levels.">;
inline constexpr const char* noSuchNode = "A node index does not exist.";
inline constexpr const char* notATree =
    "A node is reached more than once, so the node graph is not a tree.";
// The label starts the sentence, so it needs its capital and article: "A base color factor" with 4
// gives "A base color factor does not hold 4 finite numbers." One text covers a wrong count and a
// value that is not finite.
inline std::string notFinite(const std::string& label, std::size_t count) {
    return label + " does not hold " + std::to_string(count) + " finite numbers.";
}
inline constexpr const char* zeroQuaternion = "A node rotation is the zero quaternion.";

// Meshes and accessors.
inline constexpr const char* noSuchMesh = "A mesh index does not exist.";
inline constexpr const char* draco =
    "A primitive uses KHR_draco_mesh_compression, which is not supported.";
inline constexpr const char* notTriangles = "A primitive is not made of triangles.";
inline constexpr const char* noPosition = "A primitive has no POSITION.";
// Compared with the sum over all primitives built so far, not with a single mesh.
inline constexpr const char* tooManyVertices =
    detail::withNumber<"The GLB has more than ", kMaxVertices, " vertices.">;
inline constexpr const char* positionNotFinite = "A position is not a finite number.";
inline constexpr const char* normalCount =
    "NORMAL and POSITION hold different numbers of vertices.";
inline constexpr const char* texcoordCount =
    "TEXCOORD_0 and POSITION hold different numbers of vertices.";
// Includes the indices generated for primitives that have none of their own.
inline constexpr const char* tooManyIndices =
    detail::withNumber<"The GLB has more than ", kMaxIndices, " indices.">;
inline constexpr const char* indexPastVertices = "An index points past the vertices.";
// Also the reason for an empty list, although 0 is a multiple of 3.
inline constexpr const char* indexCount = "A primitive's index count is not a multiple of 3.";
inline constexpr const char* noSuchAccessor = "An accessor index does not exist.";
inline constexpr const char* sparse = "A sparse accessor is not supported.";
// Only for an accessor that sets the flag to true; one that states false is read as usual.
inline constexpr const char* normalized = "A normalized accessor is not supported.";
// Type names are quoted as glTF writes them, for example "An accessor is VEC4, where VEC3 is
// needed."
inline std::string accessorType(const std::string& type, const std::string& needed) {
    return "An accessor is " + type + ", where " + needed + " is needed.";
}
// Ends in "there" because support depends on the use: 5125 is fine for indices and refused for
// positions.
inline std::string componentType(std::int64_t code) {
    return "An accessor's component type " + std::to_string(code) + " is not supported there.";
}
inline constexpr const char* accessorCount =
    detail::withNumber<"An accessor's count is outside 1 to ", kMaxAccessorCount, ".">;
inline constexpr const char* noBufferView = "An accessor has no buffer view.";
// Covers a stride shorter than one element as well as one above kMaxStride.
inline constexpr const char* badStride = "A buffer view's byte stride is not usable.";
inline constexpr const char* accessorStartsOutside = "An accessor starts outside its buffer view.";
inline constexpr const char* accessorPastEnd = "An accessor reads past the end of its buffer view.";
inline constexpr const char* noSuchBufferView = "A buffer view index does not exist.";
inline constexpr const char* noSuchBuffer = "A buffer index does not exist.";
inline constexpr const char* bufferURI =
    "A buffer has a URI, and only the GLB's own binary chunk is read.";
// Given for any buffer index other than 0, and for buffer 0 when the GLB came without a binary
// chunk.
inline constexpr const char* notBinaryChunk = "A buffer is not the GLB's binary chunk.";
inline constexpr const char* bufferPastEnd = "The buffer reaches past the end of its data.";
inline constexpr const char* bufferViewPastEnd = "A buffer view reaches past the end of its data.";

// Materials and textures.
inline constexpr const char* noSuchMaterial = "A material index does not exist.";
inline std::string alphaMode(const std::string& mode) {
    return "A material's alpha mode " + mode + " is not known.";
}
// Infinity is refused with this text too, since the test is for finite values.
inline constexpr const char* metallicRoughness = "A metallic or roughness factor is not a number.";
inline constexpr const char* texCoord =
    "A texture uses a texture coordinate set other than TEXCOORD_0.";
inline constexpr const char* noSuchTexture = "A texture index does not exist.";
inline constexpr const char* textureWithoutImage = "A texture has no image.";
inline constexpr const char* noSuchSampler = "A sampler index does not exist.";
// Counts distinct images that materials really use. Images that are only listed in the document
// don't count, nor does a second use of the same one.
inline constexpr const char* tooManyImages =
    detail::withNumber<"The GLB uses more than ", kMaxImages, " images.">;
inline constexpr const char* noSuchImage = "An image index does not exist.";
inline constexpr const char* imageURI =
    "An image has a URI, and only images inside the GLB are read.";
inline constexpr const char* imageWithoutBufferView = "An image has no buffer view.";
inline constexpr const char* notPNGOrJPEG = "An image is not a PNG or a JPEG.";
// Quotes the declared type, and is used both when the bytes can't be opened as an image and when
// they are an image of the other type.
inline std::string imageBytes(const std::string& mimeType) {
    return "An image's bytes are not the " + mimeType + " it says.";
}
inline constexpr const char* imageSize =
    detail::withNumber<"An image is missing a size or is larger than ", kMaxImageSide,
                       " pixels on a side.">;
// Says "decoded and derived" because the opaque and single-channel versions are charged as well,
// so a file can reach the limit with fewer source pixels than it names.
inline constexpr const char* tooManyPixels =
    detail::withNumber<"The GLB's images need more than ", kMaxPixels,
                       " pixels decoded and derived.">;
inline constexpr const char* undecodable = "An image could not be decoded.";
// The grey bitmap for the channel could not be allocated; the next sentence is for the later step,
// when the filled bitmap could not be turned into an image.
inline constexpr const char* channelDrawing = "A metallic-roughness image could not be read.";
inline constexpr const char* channelImage = "A metallic-roughness channel could not be made.";

}  // namespace qv::glb::reason
