/*
 * Feeds JSON text to GLTFDocument::decode and checks that it gives either a filled document or an
 * empty result, with nothing in between. Listed fields are strict about their kind and their
 * required keys, while keys the decoder doesn't list may hold any value, as long as the text stays
 * valid JSON within the number and nesting limits. Fields that may be missing are optionals, so
 * the tests check presence before they look inside. withDepth builds the texts on either side of
 * the nesting limit. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/glb/GLTFDocument.h"

namespace qv {
namespace {

// Nests the given number of arrays under a key the decoder ignores, so the limit is tested on
// skipped content too. The root object adds one level: withDepth(2) gives
// {"asset":{},"extras":[[]]}, three levels deep.
std::string withDepth(int arrays) {
    return R"({"asset":{},"extras":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

// Decoding succeeds with version 7.5, so a caller that cares about the version can't rely on
// decode to refuse it. Missing lists come back as empty optionals and must be tested before they
// are dereferenced.
TEST(GLTFDocument, AnAssetAloneDecodesWithEveryListAbsent) {
    const auto d = GLTFDocument::decode(R"({"asset":{"version":"7.5"}})");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->scene);
    EXPECT_FALSE(d->scenes);
    EXPECT_FALSE(d->nodes);
    EXPECT_FALSE(d->meshes);
    EXPECT_FALSE(d->buffers);
}

TEST(GLTFDocument, DecodesTheListedFieldsAndIgnoresEverythingElse) {
    // Wrong kinds are planted on purpose under keys that aren't decoded, such as a number for
    // extensionsUsed, a string for emissiveFactor and an array for a material's name. A node's
    // name is decoded and has to be a string, whereas a mesh's or an image's name may be a number.
    // Starting to decode one of these keys would make this document unreadable and fail the test.
    const auto d = GLTFDocument::decode(R"({
        "asset": {"version": 2}, "extensionsUsed": 5, "animations": "x", "extras": {"a": [1e300]},
        "scene": 0, "scenes": [{"nodes": [0]}, {"nodes": null}],
        "nodes": [{"name": "n", "children": [1], "mesh": 0, "matrix": [1,2,3,4,5,6,7,8,9,10,11,12,
                   13,14,15], "extensions": {"X": 1}, "camera": 0},
                  {"translation": [1, 2, 3], "rotation": [0, 0, 0, 1], "scale": [2, 2, 2]}],
        "meshes": [{"name": 3, "primitives": [{"attributes": {"POSITION": 1, "COLOR_0": 2},
                    "indices": 2.0, "material": 0, "mode": 4,
                    "extensions": {"KHR_draco_mesh_compression": null, "Y": {}}}]}],
        "materials": [{"name": [], "emissiveFactor": "red", "alphaCutoff": {},
                       "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0, 1],
                           "baseColorTexture": {"index": 0, "texCoord": 0, "extensions": 1},
                           "metallicFactor": 0, "roughnessFactor": 0.25,
                           "metallicRoughnessTexture": {"index": 1}},
                       "normalTexture": {"index": 2, "scale": 0.5},
                       "alphaMode": "BLEND", "doubleSided": true}],
        "textures": [{"sampler": 0, "source": 0}],
        "images": [{"uri": "a.png", "mimeType": "image/png", "bufferView": 1, "name": 7}],
        "samplers": [{"wrapS": 33648, "magFilter": "any"}],
        "accessors": [{"bufferView": 0, "byteOffset": 4, "componentType": 5126,
                       "normalized": false, "count": 3, "type": "VEC3", "max": "x",
                       "sparse": 0}, {"componentType": 5125, "count": 1, "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 8, "byteLength": 36, "byteStride": 12,
                         "target": "?"}],
        "buffers": [{"byteLength": 100, "uri": "data:"}]
    })");
    ASSERT_TRUE(d);
    // Comparing the optional with a number checks presence and value at once, since an empty
    // optional doesn't equal 0.
    EXPECT_EQ(d->scene, 0);
    ASSERT_EQ(d->scenes->size(), 2u);
    EXPECT_EQ((*d->scenes)[0].nodes, std::vector<std::int64_t>{0});
    // A null under an optional key reads the same as a missing key.
    EXPECT_FALSE((*d->scenes)[1].nodes);
    const GLTFNode& n = (*d->nodes)[0];
    EXPECT_EQ(n.name, "n");
    // The matrix has one number too few and is still kept as it stands: decode checks the kind of
    // the elements, not how many there are, so the length is left to whoever uses the matrix.
    EXPECT_EQ(n.matrix->size(), 15u);
    EXPECT_EQ((*d->nodes)[1].scale, (std::vector<double>{2, 2, 2}));
    const GLTFPrimitive& p = (*d->meshes)[0].primitives[0];
    EXPECT_EQ(p.attributes.at("COLOR_0"), 2);
    // Written as 2.0 in the text: a number with a zero fraction is accepted as an integer.
    EXPECT_EQ(p.indices, 2);
    // Only the names of the extensions are kept. A name counts even when its value is null, unlike
    // sparse, where null means absent.
    EXPECT_EQ(p.extensions, (std::set<std::string>{"KHR_draco_mesh_compression", "Y"}));
    const GLTFMaterial& m = (*d->materials)[0];
    EXPECT_EQ(m.pbrMetallicRoughness->roughnessFactor, 0.25);
    EXPECT_EQ(m.pbrMetallicRoughness->metallicRoughnessTexture->index, 1);
    EXPECT_EQ(m.normalTexture->scale, 0.5);
    EXPECT_EQ(m.alphaMode, "BLEND");
    EXPECT_EQ(m.doubleSided, true);
    EXPECT_EQ((*d->images)[0].uri, "a.png");
    EXPECT_EQ((*d->samplers)[0].wrapS, 33648);
    EXPECT_FALSE((*d->samplers)[0].wrapT);
    // Sparse is written as 0 here, which still counts as present.
    EXPECT_TRUE((*d->accessors)[0].sparse);
    EXPECT_FALSE((*d->accessors)[1].sparse);
    EXPECT_FALSE((*d->accessors)[1].bufferView);
    EXPECT_EQ((*d->bufferViews)[0].byteStride, 12);
    EXPECT_EQ((*d->buffers)[0].uri, "data:");
}

// Only the presence of sparse is recorded, so its content is neither checked for kind nor required
// to have any keys.
TEST(GLTFDocument, SparseCountsAsPresentForAnyValueButNull) {
    for (const char* value : {"{}", "0", "false", "[]", "\"\""}) {
        const auto d = GLTFDocument::decode(
            std::string(
                R"({"accessors":[{"componentType":5126,"count":1,"type":"VEC3","sparse":)") +
            value + "}]}");
        ASSERT_TRUE(d) << value;
        EXPECT_TRUE((*d->accessors)[0].sparse) << value;
    }
    const auto d = GLTFDocument::decode(
        R"({"accessors":[{"componentType":5126,"count":1,"type":"VEC3","sparse":null}]})");
    ASSERT_TRUE(d);
    EXPECT_FALSE((*d->accessors)[0].sparse);
}

TEST(GLTFDocument, AMissingRequiredKeyOrAWrongKindMakesTheWholeDocumentUnreadable) {
    // Each text has a single reason to fail. A missing asset isn't one of them, because the sparse
    // and integer tests decode texts without it. The value 9223372036854775808 is one above the
    // largest signed 64-bit integer, so it must be refused rather than wrapped or rounded. The
    // number 1e400 fails even under extras, while 1e300 passes there in the test above, because it
    // still fits a double.
    const std::vector<std::string> unreadable = {
        // not JSON, or not an object
        "",
        "{",
        R"({"asset":{}} x)",
        "[]",
        "5",
        "{\"a\":\"\xff\"}",
        // required keys, even where nothing uses the object
        R"({"meshes":[{}]})",
        R"({"meshes":[{"primitives":[{}]}]})",
        R"({"meshes":[{"primitives":[{"attributes":null}]}]})",
        R"({"accessors":[{"componentType":5126,"type":"VEC3"}]})",
        R"({"accessors":[{"count":1,"type":"VEC3"}]})",
        R"({"accessors":[{"componentType":5126,"count":1}]})",
        R"({"bufferViews":[{"byteLength":4}]})",
        R"({"bufferViews":[{"buffer":0}]})",
        R"({"buffers":[{"uri":"x"}]})",
        R"({"materials":[{"normalTexture":{"scale":1}}]})",
        R"({"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{}}}]})",
        R"({"materials":[{"pbrMetallicRoughness":{"metallicRoughnessTexture":{"texCoord":0}}}]})",
        // wrong kinds
        R"({"scene":"0"})",
        R"({"scene":true})",
        R"({"scene":1.5})",
        R"({"scene":9223372036854775808})",
        R"({"scene":1e19})",
        R"({"nodes":{}})",
        R"({"nodes":[null]})",
        R"({"nodes":[{"children":[1.5]}]})",
        R"({"nodes":[{"children":[null]}]})",
        R"({"nodes":[{"name":3}]})",
        R"({"nodes":[{"matrix":["1"]}]})",
        R"({"nodes":[{"rotation":{}}]})",
        R"({"nodes":[{"mesh":"0"}]})",
        R"({"scenes":[{"nodes":0}]})",
        R"({"meshes":[{"primitives":{}}]})",
        R"({"meshes":[{"primitives":[{"attributes":{"POSITION":"0"}}]}]})",
        R"({"meshes":[{"primitives":[{"attributes":[]}]}]})",
        R"({"meshes":[{"primitives":[{"attributes":{},"extensions":[]}]}]})",
        R"({"meshes":[{"primitives":[{"attributes":{},"mode":4.5}]}]})",
        R"({"materials":[{"doubleSided":1}]})",
        R"({"materials":[{"alphaMode":0}]})",
        R"({"materials":[{"pbrMetallicRoughness":{"metallicFactor":"1"}}]})",
        R"({"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,1,1,null]}}]})",
        R"({"accessors":[{"componentType":5126,"count":1,"type":"VEC3","normalized":0}]})",
        R"({"accessors":[{"componentType":5126,"count":1,"type":3}]})",
        R"({"images":[{"mimeType":1}]})",
        R"({"samplers":[{"wrapS":"REPEAT"}]})",
        R"({"extensionsRequired":[1]})",
        // a number no double holds, even under an ignored key
        R"({"extras":1e400})",
        R"({"nodes":[{"translation":[0,-1e400,0]}]})",
        // deeper than the reader allows
        withDepth(64),
    };
    // Printing the text names the entry that was wrongly accepted, and EXPECT lets the rest of the
    // list run after a failure.
    for (const std::string& text : unreadable) EXPECT_FALSE(GLTFDocument::decode(text)) << text;
}

TEST(GLTFDocument, IntegersAcceptWholeNumbersAcrossTheFullRange) {
    const auto d = GLTFDocument::decode(
        R"({"scene":9223372036854775807,"nodes":[{"mesh":-9223372036854775808,"children":[2.0,-0.0]}]})");
    ASSERT_TRUE(d);
    // A double can't hold this value and would round it up to 2^63, so the exact match shows that
    // integers aren't read by way of a double.
    EXPECT_EQ(d->scene, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ((*d->nodes)[0].mesh, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ((*d->nodes)[0].children, (std::vector<std::int64_t>{2, 0}));
}

TEST(GLTFDocument, NestingUpToTheLimitIsRead) {
    // The root object and 63 arrays make 64 levels.
    EXPECT_TRUE(GLTFDocument::decode(withDepth(63)));
    // One more array makes 65 levels, the first depth that is refused.
    EXPECT_FALSE(GLTFDocument::decode(withDepth(64)));
    // A hostile chunk of nothing but brackets fails at once.
    EXPECT_FALSE(GLTFDocument::decode(R"({"extras":)" + std::string(1'000'000, '[')));
}

}  // namespace
}  // namespace qv
