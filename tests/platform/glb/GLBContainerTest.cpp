/*
 * Feeds hand-built GLB files to the container and compares the reason of the error it throws, or
 * finds none. Checks run in stages: size limits and header first, then the walk over the chunks,
 * and the JSON itself only when the document is asked for. Two helpers turn the exception from
 * either stage into a string, empty on success, so the tables can hold good and bad outcomes
 * alike. Chunk data is read through bounds-checked windows, which have their own test here.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/glb/ByteRegion.h"
#include "platform/glb/GLBContainer.h"
#include "platform/glb/GLBLoadError.h"
#include "tests/platform/glb/GLBTestWriter.h"

namespace qv {
namespace {

using test::Bytes;
using test::Header;
using test::RawChunk;

// Only building the container is tried, so faults inside the JSON do not show up here. Exceptions
// of other types pass through and fail the test.
std::string containerFailure(const Bytes& bytes) {
    try {
        GLBContainer container(bytes);
    } catch (const GLBLoadError& e) {
        return e.reason();
    }
    return "";
}

// Also builds the container, so a bad header or chunk would be reported here before the document
// is decoded.
std::string documentFailure(const Bytes& bytes) {
    try {
        GLBContainer(bytes).decodedDocument();
    } catch (const GLBLoadError& e) {
        return e.reason();
    }
    return "";
}

Bytes withTrailing(Bytes b, std::size_t n) {
    b.insert(b.end(), n, 0);
    // Keep the declared length right so that only the chunk walk sees the tail.
    const auto size = static_cast<std::uint32_t>(b.size());
    // The total length sits at bytes 8 to 11, after magic and version, lowest byte first. Left
    // unchanged, it would make the length check fail before the chunks are reached.
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return b;
}

const std::string kDoc = R"({"asset":{"version":"2.0"}})";

TEST(ByteRegion, ReadsLittleEndianOfEachWidthAndRefusesOutsideReads) {
    auto storage = std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    // Offsets count from the start of the window, not of the storage, so offset 0 is the byte 02.
    const ByteRegion region(storage, 1, 4);  // 02 03 04 05
    EXPECT_EQ(region.unsignedInteger(0, 1), 0x02u);
    EXPECT_EQ(region.unsignedInteger(1, 2), 0x0403u);
    EXPECT_EQ(region.unsignedInteger(0, 4), 0x05040302u);
    EXPECT_EQ(region.unsignedInteger(3, 1), 0x05u);
    EXPECT_EQ(region.data(), (std::vector<std::uint8_t>{2, 3, 4, 5}));

    const std::string reason = "A read went past the end of its data.";
    // The storage holds one more byte behind the window, so offset 4 must be refused by the
    // window's own end. The offsets near the int64 maximum would overflow if offset and width were
    // simply added. Widths 0 and 5 are refused too.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    for (auto [offset, width] : std::vector<std::pair<std::int64_t, int>>{
             {0, 0}, {-1, 1}, {4, 1}, {3, 2}, {1, 4}, {big, 1}, {big - 1, 4}, {0, 5}}) {
        try {
            region.unsignedInteger(offset, width);
            // Reached only when the read did not throw.
            ADD_FAILURE() << offset << " " << width;
        } catch (const GLBLoadError& e) {
            EXPECT_EQ(e.reason(), reason) << offset << " " << width;
        }
    }
    // 4 + 3 = 7 is past the 6 bytes of storage, so the window cannot even be made.
    EXPECT_THROW(ByteRegion(storage, 4, 3), GLBLoadError);
    EXPECT_THROW(ByteRegion(storage, big, big), GLBLoadError);
}

TEST(GLBLoadError, DescribesItselfWithItsReasonAndComparesByReason) {
    const GLBLoadError a("The GLB has no nodes.");
    // Called through the base class to show that handlers catching std::exception get the reason
    // too.
    EXPECT_STREQ(static_cast<const std::exception&>(a).what(), "The GLB has no nodes.");
    EXPECT_EQ(a, GLBLoadError("The GLB has no nodes."));
    EXPECT_FALSE(a == GLBLoadError("The GLB has no JSON chunk."));
}

TEST(GLBContainer, RejectsBadHeadersAndChunksWithTheirReasons) {
    const Bytes good = test::glbFromText(kDoc);
    // One byte less than a 12-byte header plus an 8-byte chunk header, the smallest size accepted.
    Bytes nineteen(19, 0);
    Bytes twenty = test::rawGLB({RawChunk{test::kJSON, {}}});
    ASSERT_EQ(twenty.size(), 20u);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;
    };
    // Rows mostly break one rule each, so the reason shows which check fired. A tail of 1 to 7
    // bytes cannot hold a chunk header. 0xFFFFFFFC is a multiple of 4, so it passes the padding
    // rule and must be stopped by the bounds check, without wrapping. A JSON chunk found later, or
    // twice, gives another reason than none at all.
    const std::vector<Case> cases = {
        {"19 bytes", nineteen, "The file is too short to be a GLB."},
        {"empty", {}, "The file is too short to be a GLB."},
        {"magic", test::rawGLB({test::jsonChunk(kDoc)}, Header{0x46546C68, 2}),
         "The file does not start with the glTF magic."},
        {"version 1", test::rawGLB({test::jsonChunk(kDoc)}, Header{0x46546C67, 1}),
         "The GLB is version 1, and only version 2 is read."},
        {"version big", test::rawGLB({test::jsonChunk(kDoc)}, Header{0x46546C67, 4294967295u}),
         "The GLB is version 4294967295, and only version 2 is read."},
        {"length short", test::rawGLB({test::jsonChunk(kDoc)}, Header{0x46546C67, 2, 20}),
         "The GLB's declared length does not match its size."},
        {"length huge", test::rawGLB({test::jsonChunk(kDoc)}, Header{0x46546C67, 2, 0xFFFFFFFF}),
         "The GLB's declared length does not match its size."},
        {"tail 1", withTrailing(good, 1), "A read went past the end of its data."},
        {"tail 3", withTrailing(good, 3), "A read went past the end of its data."},
        {"tail 4", withTrailing(good, 4), "A read went past the end of its data."},
        {"tail 7", withTrailing(good, 7), "A read went past the end of its data."},
        {"length 5", test::rawGLB({RawChunk{test::kJSON, {}, 5}}),
         "A GLB chunk is not padded to 4 bytes."},
        {"past end", test::rawGLB({RawChunk{test::kJSON, Bytes(8, ' '), 12}}),
         "A GLB chunk reaches past the end of its data."},
        {"huge chunk", test::rawGLB({RawChunk{test::kJSON, Bytes(8, ' '), 0xFFFFFFFC}}),
         "A GLB chunk reaches past the end of its data."},
        {"BIN first", test::rawGLB({test::binChunk({1, 2, 3, 4}), test::jsonChunk(kDoc)}),
         "The GLB's JSON chunk is not the first chunk."},
        {"two JSON", test::rawGLB({test::jsonChunk(kDoc), test::jsonChunk(kDoc)}),
         "The GLB's JSON chunk is not the first chunk."},
        {"no JSON", test::rawGLB({test::binChunk({1, 2, 3, 4})}), "The GLB has no JSON chunk."},
        {"other only", test::rawGLB({RawChunk{0x12345678, Bytes(8, 0)}}),
         "The GLB has no JSON chunk."},
    };
    for (const Case& c : cases) EXPECT_EQ(containerFailure(c.bytes), c.reason) << c.what;
}

TEST(GLBContainer, AcceptsTheSmallestFileAndThenFailsOnItsEmptyJSON) {
    const Bytes twenty = test::rawGLB({RawChunk{test::kJSON, {}}});
    // The container accepts an empty JSON chunk; only decoding notices that there is nothing to
    // parse.
    EXPECT_EQ(containerFailure(twenty), "");
    EXPECT_EQ(documentFailure(twenty), "The glTF JSON could not be read.");
}

TEST(GLBContainer, SizeLimitComesFirstAndItsBoundaryPasses) {
    // 40,000,001 bytes with a wrong magic: the size is all that is looked at.
    Bytes over(40'000'001, 0);
    EXPECT_EQ(containerFailure(over), "The GLB is larger than 40000000 bytes.");

    // Exactly 40,000,000 bytes: JSON chunk, then a BIN chunk filling the rest.
    const RawChunk json = test::jsonChunk(kDoc);
    // Takes off the file header, the JSON chunk with its 8-byte header, and the header of the BIN
    // chunk itself.
    const std::size_t rest = 40'000'000 - 12 - (8 + json.data.size()) - 8;
    Bytes limit = test::rawGLB({json, RawChunk{test::kBIN, Bytes(rest, 0)}});
    ASSERT_EQ(limit.size(), 40'000'000u);
    // The buffer is moved to avoid a second 40 MB copy, which is why its size is asserted
    // beforehand.
    GLBContainer container(std::move(limit));
    ASSERT_TRUE(container.binaryChunk());
    EXPECT_EQ(container.binaryChunk()->byteCount(), static_cast<std::int64_t>(rest));
}

TEST(GLBContainer, RecordsTheChunksAsWindowsOnOneCopy) {
    const RawChunk json = test::jsonChunk(kDoc);
    // Chunks of unknown type are passed over wherever they stand after the JSON, and of two BIN
    // chunks the first one counts.
    const Bytes bytes =
        test::rawGLB({json, RawChunk{0x11111111, Bytes(4, 9)}, test::binChunk({1, 2, 3, 4}),
                      RawChunk{0x22222222, Bytes(12, 9)}, test::binChunk({5, 6, 7, 8})});
    GLBContainer container(bytes);
    // 12 bytes of file header and 8 of chunk header come before the JSON.
    EXPECT_EQ(container.jsonChunk().startOffset(), 20);
    EXPECT_EQ(container.jsonChunk().data(), json.data);
    ASSERT_TRUE(container.binaryChunk());
    EXPECT_EQ(container.binaryChunk()->data(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(container.binaryChunk()->storage(), container.jsonChunk().storage());

    // A file without a BIN chunk is valid and reports none.
    EXPECT_FALSE(GLBContainer(test::glbFromText(kDoc)).binaryChunk());
}

TEST(GLBContainer, RefusesEveryRequiredExtensionButAcceptsAnEmptyList) {
    // With several required extensions, the message names the first in the list.
    EXPECT_EQ(documentFailure(test::glbFromText(
                  R"({"asset":{},"extensionsRequired":["KHR_draco_mesh_compression","X"]})")),
              "The GLB requires the KHR_draco_mesh_compression extension, which is not "
              "supported.");
    EXPECT_EQ(documentFailure(test::glbFromText(R"({"asset":{},"extensionsRequired":[]})")), "");
    // A value that is not a list counts as unreadable JSON, not as an empty requirement.
    EXPECT_EQ(documentFailure(test::glbFromText(R"({"extensionsRequired":5})")),
              "The glTF JSON could not be read.");
}

}  // namespace
}  // namespace qv
