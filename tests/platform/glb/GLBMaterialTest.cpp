/*
 * Builds small GLB models in memory and checks how their glTF materials, textures and images
 * arrive on scene::Material, or which reason refuses them. Many models go through withMaterials,
 * which gives each material its own mesh and node in the same order, so that materialOf finds
 * material i at node i. Helpers supply image bytes that are sound, mislabelled or impossible to
 * decode. A build also reports how many images it decoded and derived and how many pixels they
 * took, and the tests use these counts to show that work is shared and limits are kept.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <limits>

#include "tests/platform/glb/GLBTestSupport.h"

namespace qv {
namespace {

using test::build;
using test::Bytes;
using test::failure;
using test::Json;
using test::ModelWriter;

// Encodes through an in-memory buffer. A failed save marks the test as failed but does not stop
// it, so the caller may then get empty or partial bytes.
Bytes encode(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Light compression keeps the large test images quick to write.
    EXPECT_TRUE(image.save(&buffer, format, 80)) << format;
    return Bytes(data.begin(), data.end());
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts with all bits set, takes the
// low bit first and is inverted at the end.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied only when a 1 is shifted out. From 2 the step gives 1; from 3 it gives 1 ^
        // 0xEDB88320 = 0xEDB88321.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// An opaque colour uses a format without alpha, so the PNG has no alpha channel; a translucent one
// uses ARGB32, which is not premultiplied and keeps the colour values as given.
Bytes png(int w, int h, QColor colour = QColor(10, 200, 30)) {
    QImage image(w, h, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(colour);
    return encode(image, "PNG");
}

Bytes jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    return encode(image, "JPEG");
}

// A PNG whose header says w × h but whose pixel data are not compressed data at all.
Bytes headerOnlyPNG(int w, int h) {
    Bytes full = png(1, 1);
    // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 for the length, 4 for the type, 13
    // of data and 4 for the CRC.
    Bytes cut(full.begin(), full.begin() + 33);  // signature and IHDR
    // Writes a number with its highest byte first, as PNG stores them: 4097 becomes 00 00 10 01.
    // It indexes into the vector on each write, so it stays valid after the resizes below.
    const auto putBE = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) cut[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    // IHDR data starts at byte 16, after the signature, length and type, with the width first and
    // the height 4 bytes later.
    putBE(16, static_cast<std::uint32_t>(w));
    putBE(20, static_cast<std::uint32_t>(h));
    // The size has changed, so the header's CRC must be made anew; otherwise a decoder could
    // reject the header for its checksum and the declared size would never be tested.
    putBE(29, crc32(cut.data() + 12, 17));  // over the chunk type and data
    for (const char* chunk : {"IDAT", "IEND"}) {
        // The second letter tells the two chunks apart: IDAT gets 8 filler bytes, IEND none.
        const Bytes data = chunk[1] == 'D' ? Bytes(8, 0xEE) : Bytes{};
        const std::size_t at = cut.size();
        // The 12 extra bytes are the length, the type and the CRC, 4 each.
        cut.resize(at + 12 + data.size());
        putBE(at, static_cast<std::uint32_t>(data.size()));
        std::memcpy(cut.data() + at + 4, chunk, 4);
        std::copy(data.begin(), data.end(), cut.begin() + at + 8);
        // The CRC covers the type and the data but not the length field, hence the start at 4 and
        // the 4 added to the size.
        putBE(at + 8 + data.size(), crc32(cut.data() + at + 4, 4 + data.size()));
    }
    return cut;
}

// A model whose meshes use the given materials, one triangle primitive each.
ModelWriter withMaterials(ModelWriter m, const std::vector<Json>& materials) {
    Json nodes = Json::array();
    // The loop counter doubles as the material index, so the writer passed in must not hold
    // materials yet. It may already hold textures and images. The writer is taken by value, so the
    // caller's own stays without these materials and can be used again.
    for (std::size_t i = 0; i < materials.size(); ++i) {
        m.append("materials", materials[i]);
        nodes.push_back({{"mesh", m.addTriangleMesh(static_cast<int>(i))}});
    }
    m.doc["nodes"] = nodes;
    return m;
}

// Takes the material from the root's direct child at this position. Nothing is checked, so the
// node must exist and carry a geometry.
std::shared_ptr<scene::Material> materialOf(const test::Built& b, std::size_t node = 0) {
    return b.root->childNodes()[node]->geometry()->firstMaterial();
}

// Extra entries are merged into the pbrMetallicRoughness object and replace entries of the same
// name. Properties outside that object, such as alphaMode, cannot be passed this way.
Json baseColor(int texture, Json more = Json::object()) {
    Json pbr = {{"baseColorTexture", {{"index", texture}}}};
    pbr.update(more);
    return {{"pbrMetallicRoughness", pbr}};
}

TEST(GLBMaterial, APrimitiveWithoutMaterialSharesTheDefault) {
    ModelWriter m;
    m.addTriangleMesh();
    m.addTriangleMesh();
    m.doc["nodes"] = {{{"mesh", 0}}, {{"mesh", 1}}};
    const auto b = build(m);
    const auto mat = materialOf(b);
    // Compares pointers: both primitives must get the same object, not two equal ones.
    EXPECT_EQ(mat, materialOf(b, 1));
    EXPECT_EQ(mat->lightingModel, scene::LightingModel::physicallyBased);
    ASSERT_TRUE(mat->diffuse.color());
    // White, fully metallic, fully rough, opaque and single-sided are the glTF defaults.
    EXPECT_EQ(*mat->diffuse.color(), scene::Color::linearSRGB(1, 1, 1));
    EXPECT_EQ(mat->transparency, 1);
    EXPECT_EQ(*mat->metalness.number(), 1);
    EXPECT_EQ(*mat->roughness.number(), 1);
    EXPECT_FALSE(mat->isDoubleSided);
}

TEST(GLBMaterial, FactorsAlphaModesAndSidesMapOntoTheMaterial) {
    const auto b = build(withMaterials(
        {},
        {{{"pbrMetallicRoughness",
           {{"baseColorFactor", {0.25, 0.5, 1, 0.3}},
            {"metallicFactor", 0},
            {"roughnessFactor", 0.75}}},
          {"alphaMode", "BLEND"},
          {"doubleSided", true}},
         {{"alphaMode", "MASK"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}}}},
         {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}}}}}));
    const auto a = materialOf(b);
    EXPECT_EQ(*a->diffuse.color(), scene::Color::linearSRGB(0.25, 0.5, 1));
    // 0.3 has no exact binary form and may have passed through a float, so this comparison allows
    // rounding. The 0.5 below is exact and needs no such allowance.
    EXPECT_FLOAT_EQ(a->transparency, 0.3f);
    EXPECT_EQ(*a->metalness.number(), 0);
    EXPECT_EQ(*a->roughness.number(), 0.75);
    EXPECT_TRUE(a->isDoubleSided);
    // MASK takes the base colour's alpha as transparency, like BLEND. The third material names no
    // mode, which means OPAQUE, so the same alpha of 0.5 is ignored and 1 remains.
    EXPECT_EQ(materialOf(b, 1)->transparency, 0.5);
    EXPECT_EQ(materialOf(b, 2)->transparency, 1);
}

TEST(GLBMaterial, RefusesMaterialsItCannotBuild) {
    // The model holds one material, and index is what its primitive names: 0 is valid, while 1 and
    // -1 are not.
    struct Case {
        const char* what;
        Json material;
        int index = 0;
        std::string reason;
    };
    // An empty mode counts as an unknown mode, not as an absent one, and leaves two spaces in its
    // message. 1e39 is finite as a double but lies beyond the largest float, about 3.4e38, so it
    // fails the same check as a factor with three numbers.
    const std::vector<Case> cases = {
        {"past the list", Json::object(), 1, "A material index does not exist."},
        {"negative", Json::object(), -1, "A material index does not exist."},
        {"lower-case mode",
         {{"alphaMode", "mask"}},
         0,
         "A material's alpha mode mask is not known."},
        {"empty mode", {{"alphaMode", ""}}, 0, "A material's alpha mode  is not known."},
        {"three factors",
         {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1}}}}},
         0,
         "A base color factor does not hold 4 finite numbers."},
        {"beyond float",
         {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1e39, 1, 1}}}}},
         0,
         "A base color factor does not hold 4 finite numbers."},
    };
    for (const Case& c : cases) {
        ModelWriter m;
        m.append("materials", c.material);
        m.addTriangleMesh(c.index);
        m.doc["nodes"] = {{{"mesh", 0}}};
        EXPECT_EQ(failure(m), c.reason) << c.what;
    }

    // An explicit -1 is no index even once the default material exists.
    ModelWriter m;
    m.addTriangleMesh();
    m.addTriangleMesh(-1);
    m.doc["nodes"] = {{{"mesh", 0}}, {{"mesh", 1}}};
    EXPECT_EQ(failure(m), "A material index does not exist.");
}

TEST(GLBMaterial, MetallicAndRoughnessMustBeNumbers) {
    // JSON itself cannot carry a NaN; a document made in code can.
    for (auto [metallic, roughness] :
         std::vector<std::pair<double, double>>{{std::nan(""), 1}, {0, INFINITY}}) {
        ModelWriter m;
        m.addTriangleMesh(0);
        m.append("materials", Json::object());
        m.doc["nodes"] = {{{"mesh", 0}}};
        GLBContainer container(m.glb());
        // The model is written and decoded with an empty material first; then the factors are set
        // in the decoded document, which goes to the build together with the binary chunk. Only
        // one factor is bad in each round, so both are shown to be tested.
        GLTFDocument d = container.decodedDocument();
        GLTFPBRMetallicRoughness pbr;
        pbr.metallicFactor = metallic;
        pbr.roughnessFactor = roughness;
        (*d.materials)[0].pbrMetallicRoughness = pbr;
        EXPECT_EQ(test::failure(std::move(d), container.binaryChunk()),
                  "A metallic or roughness factor is not a number.");
    }
}

TEST(GLBMaterial, OpaqueBaseColourDropsAlphaOverBlackAndBlendKeepsIt) {
    ModelWriter m;
    // Both materials use this one half-transparent red texture, so differences between them come
    // from the alpha mode and the factors.
    const int t = m.addTexture(png(2, 2, QColor(255, 0, 0, 128)), "image/png");
    m = withMaterials(
        m, {baseColor(t, {{"baseColorFactor", {0.5, 0.5, 0.5, 1}}}),
            {{"alphaMode", "BLEND"},
             {"pbrMetallicRoughness",
              {{"baseColorTexture", {{"index", t}}}, {"baseColorFactor", {1, 1, 1, 0.5}}}}}});
    const auto b = build(m);
    const auto opaque = materialOf(b);
    ASSERT_TRUE(opaque->diffuse.image());
    EXPECT_FALSE(opaque->diffuse.image()->hasAlpha());
    const auto px = opaque->diffuse.image()->pixel(1, 1);
    // Red 255 at alpha 128 over black gives 255 × 128 / 255 = 128, with 1 allowed for rounding.
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_EQ(px[3], 255);
    // The texture takes the diffuse slot, so the factor's colour moves to multiply.
    EXPECT_EQ(*opaque->multiply.color(), scene::Color::linearSRGB(0.5, 0.5, 0.5));
    EXPECT_EQ(opaque->transparency, 1);

    const auto blend = materialOf(b, 1);
    ASSERT_TRUE(blend->diffuse.image());
    EXPECT_TRUE(blend->diffuse.image()->hasAlpha());
    EXPECT_EQ(blend->diffuse.image()->pixel(0, 0)[3], 128);
    // A white factor changes nothing, so multiply keeps the value of a fresh material. Only the
    // factor's alpha is left, and it becomes the transparency, apart from the alpha in the image.
    EXPECT_EQ(*blend->multiply.color(), *scene::Material().multiply.color());
    EXPECT_EQ(blend->transparency, 0.5);
    // One decode; one opaque copy, charged like a decode.
    EXPECT_EQ(b.decodedImages, 1u);
    EXPECT_EQ(b.derivedImages, 1u);
    // 2 × 2 decoded pixels plus 2 × 2 for the opaque copy.
    EXPECT_EQ(b.pixels, 8);
}

TEST(GLBMaterial, MetallicRoughnessSplitsGreenAndBlueOncePerLoad) {
    ModelWriter m;
    // Three different channel values show which one is read: green 120 must become roughness and
    // blue 230 metalness, while red is ignored.
    const int t = m.addTexture(png(3, 2, QColor(10, 120, 230)), "image/png");
    const Json mr = {{"pbrMetallicRoughness",
                      {{"metallicRoughnessTexture", {{"index", t}}},
                       {"metallicFactor", 0.5},
                       {"roughnessFactor", 0.25}}}};
    // The same material twice, so that the counts below reveal a split done a second time.
    const auto b = build(withMaterials(m, {mr, mr}));
    for (std::size_t i = 0; i < 2; ++i) {
        const auto mat = materialOf(b, i);
        ASSERT_TRUE(mat->roughness.image());
        ASSERT_TRUE(mat->metalness.image());
        EXPECT_EQ(mat->roughness.image()->colorModel(), gfx::ColorModel::grey);
        EXPECT_EQ(mat->roughness.image()->pixel(2, 1)[0], 120);
        EXPECT_EQ(mat->metalness.image()->pixel(0, 0)[0], 230);
        // With a texture in the slot, the factor scales it as the intensity instead of being the
        // value.
        EXPECT_EQ(mat->roughness.intensity, 0.25);
        EXPECT_EQ(mat->metalness.intensity, 0.5);
        EXPECT_EQ(mat->roughness.wrapS, scene::WrapMode::repeat);
        EXPECT_EQ(mat->metalness.mipFilter, scene::FilterMode::linear);
    }
    EXPECT_EQ(b.decodedImages, 1u);
    EXPECT_EQ(b.derivedImages, 2u);
    // Three images of 3 × 2 pixels: the decode and one grey image for each channel. Splitting
    // again for the second material would make 30.
    EXPECT_EQ(b.pixels, 3 * 6);
}

TEST(GLBMaterial, SamplersSetWrapModesAndNormalMapsTheirStrength) {
    ModelWriter m;
    // Only wrapS is given here, so wrapT must fall back to repeat.
    const int mirrored = m.addTexture(png(1, 1), "image/png", Json{{"wrapS", 33648}});
    const int clamped =
        m.addTexture(png(1, 1), "image/png", Json{{"wrapS", 33071}, {"wrapT", 33071}});
    // This texture has no sampler, which means repeat in both directions.
    const int plain = m.addTexture(png(1, 1), "image/png");
    const auto b = build(withMaterials(m, {baseColor(mirrored),
                                           baseColor(clamped, {{"baseColorFactor", {1, 1, 1, 1}}}),
                                           {{"normalTexture", {{"index", plain}, {"scale", 0.5}}}},
                                           {{"normalTexture", {{"index", clamped}}}}}));
    auto mat = materialOf(b);
    EXPECT_EQ(mat->diffuse.wrapS, scene::WrapMode::mirror);
    EXPECT_EQ(mat->diffuse.wrapT, scene::WrapMode::repeat);
    EXPECT_EQ(mat->diffuse.mipFilter, scene::FilterMode::linear);
    mat = materialOf(b, 1);
    EXPECT_EQ(mat->diffuse.wrapS, scene::WrapMode::clamp);
    EXPECT_EQ(mat->diffuse.wrapT, scene::WrapMode::clamp);
    EXPECT_EQ(*mat->multiply.color(), *scene::Material().multiply.color());
    mat = materialOf(b, 2);
    ASSERT_TRUE(mat->normal.image());
    EXPECT_EQ(mat->normal.intensity, 0.5);
    EXPECT_EQ(mat->normal.wrapS, scene::WrapMode::repeat);
    EXPECT_EQ(mat->normal.wrapT, scene::WrapMode::repeat);
    // A normal texture without a scale keeps full strength.
    EXPECT_EQ(materialOf(b, 3)->normal.intensity, 1);
}

TEST(GLBMaterial, RefusesTexturesAndImagesItCannotRead) {
    struct Case {
        const char* what;
        // Adds the images and textures the case needs to the writer and returns the material that
        // uses them as index 0 of the model.
        std::function<Json(ModelWriter&)> material;
        std::string reason;
    };
    // Makes the callback for cases about a single image. Both arguments are captured by value,
    // because they are gone by the time the callback runs.
    const auto withImage = [](Bytes bytes, Json image) {
        return [bytes, image](ModelWriter& m) {
            Json record = image;
            // The bytes are added only if the record has no bufferView key at all. A null or an
            // index of 9 counts as present and stays, which the cases on missing and wrong views
            // need.
            if (!record.contains("bufferView")) record["bufferView"] = m.addView(bytes);
            m.append("images", record);
            m.append("textures", {{"source", 0}});
            return baseColor(0);
        };
    };
    // An empty reason means the model must build. The images 4097 pixels wide or high have
    // undecodable pixel data, yet the size reason is expected, so the size is judged before
    // decoding; the 2 × 2 one with the same filler passes that test and fails in the decoder. The
    // case with a URI also gets a buffer view and is refused all the same.
    const std::vector<Case> cases = {
        {"texCoord 1 on base colour",
         [](ModelWriter& m) {
             m.addTexture(png(1, 1), "image/png");
             return Json{
                 {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}, {"texCoord", 1}}}}}};
         },
         "A texture uses a texture coordinate set other than TEXCOORD_0."},
        {"texCoord 1 on normal",
         [](ModelWriter& m) {
             m.addTexture(png(1, 1), "image/png");
             return Json{{"normalTexture", {{"index", 0}, {"texCoord", 1}}}};
         },
         "A texture uses a texture coordinate set other than TEXCOORD_0."},
        {"texCoord 1 on metallic-roughness",
         [](ModelWriter& m) {
             m.addTexture(png(1, 1), "image/png");
             return Json{{"pbrMetallicRoughness",
                          {{"metallicRoughnessTexture", {{"index", 0}, {"texCoord", 1}}}}}};
         },
         "A texture uses a texture coordinate set other than TEXCOORD_0."},
        {"texCoord 0",
         [](ModelWriter& m) {
             m.addTexture(png(1, 1), "image/png");
             return Json{
                 {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}, {"texCoord", 0}}}}}};
         },
         ""},
        {"no textures", [](ModelWriter&) { return baseColor(0); },
         "A texture index does not exist."},
        {"texture past the list",
         [](ModelWriter& m) {
             m.addTexture(png(1, 1), "image/png");
             return baseColor(1);
         },
         "A texture index does not exist."},
        {"no source",
         [](ModelWriter& m) {
             m.append("textures", Json::object());
             return baseColor(0);
         },
         "A texture has no image."},
        {"sampler past the list",
         [](ModelWriter& m) {
             // The image is complete, so the sampler index is the only thing wrong.
             m.append("images", {{"bufferView", m.addView(png(1, 1))}, {"mimeType", "image/png"}});
             m.append("textures", {{"source", 0}, {"sampler", 0}});
             return baseColor(0);
         },
         "A sampler index does not exist."},
        {"image past the list",
         [](ModelWriter& m) {
             m.append("textures", {{"source", 0}});
             return baseColor(0);
         },
         "An image index does not exist."},
        {"negative image",
         [](ModelWriter& m) {
             m.addImage(png(1, 1), "image/png");
             m.append("textures", {{"source", -1}});
             return baseColor(0);
         },
         "An image index does not exist."},
        {"uri", withImage(png(1, 1), {{"uri", "t.png"}, {"mimeType", "image/png"}}),
         "An image has a URI, and only images inside the GLB are read."},
        {"no view", withImage(png(1, 1), {{"mimeType", "image/png"}, {"bufferView", nullptr}}),
         "An image has no buffer view."},
        {"gif", withImage(png(1, 1), {{"mimeType", "image/gif"}}),
         "An image is not a PNG or a JPEG."},
        {"no type", withImage(png(1, 1), Json::object()), "An image is not a PNG or a JPEG."},
        {"view past the list", withImage({}, {{"mimeType", "image/png"}, {"bufferView", 9}}),
         "A buffer view index does not exist."},
        {"jpeg as png", withImage(jpeg(2, 2), {{"mimeType", "image/png"}}),
         "An image's bytes are not the image/png it says."},
        {"png as jpeg", withImage(png(2, 2), {{"mimeType", "image/jpeg"}}),
         "An image's bytes are not the image/jpeg it says."},
        {"jpeg", withImage(jpeg(2, 2), {{"mimeType", "image/jpeg"}}), ""},
        {"garbage", withImage(Bytes(64, 7), {{"mimeType", "image/png"}}),
         "An image's bytes are not the image/png it says."},
        {"4097 wide", withImage(headerOnlyPNG(4097, 16), {{"mimeType", "image/png"}}),
         "An image is missing a size or is larger than 4096 pixels on a side."},
        {"4097 high", withImage(headerOnlyPNG(1, 4097), {{"mimeType", "image/png"}}),
         "An image is missing a size or is larger than 4096 pixels on a side."},
        {"4096 wide", withImage(png(4096, 1), {{"mimeType", "image/png"}}), ""},
        {"no pixel data", withImage(headerOnlyPNG(2, 2), {{"mimeType", "image/png"}}),
         "An image could not be decoded."},
    };
    for (const Case& c : cases) {
        ModelWriter m;
        m.append("materials", c.material(m));
        m.addTriangleMesh(0);
        m.doc["nodes"] = {{{"mesh", 0}}};
        EXPECT_EQ(failure(m), c.reason) << c.what;
    }
}

TEST(GLBMaterial, AtMost32DistinctImages) {
    // Makes a model with the given number of images plus one more texture that reuses image 0. The
    // images have identical bytes and still count one by one, so they are distinct by index, not
    // by content.
    const auto model = [](int images) {
        ModelWriter m;
        std::vector<Json> materials;
        for (int i = 0; i < images; ++i)
            materials.push_back(baseColor(m.addTexture(png(1, 1), "image/png")));
        // A texture that reuses a decoded image costs no new image.
        m.append("textures", {{"source", 0}});
        // The earlier textures have indices 0 to images - 1, so the one just appended has the
        // index images.
        materials.push_back(baseColor(images));
        return withMaterials(m, materials);
    };
    // 33 textures over 32 images still build, as the limit counts images and not textures.
    EXPECT_EQ(build(model(32)).decodedImages, 32u);
    EXPECT_EQ(failure(model(33)), "The GLB uses more than 32 images.");
}

TEST(GLBMaterial, PixelBudgetCountsDecodedAndDerivedImages) {
    // One opaque 4000 × 4000 image used as base colour and as metallic-roughness:
    // a decode, an opaque copy and two channels make exactly 64,000,000 pixels.
    ModelWriter m;
    const int big = m.addTexture(png(4000, 4000), "image/png");
    const Json both = {
        {"pbrMetallicRoughness",
         {{"baseColorTexture", {{"index", big}}}, {"metallicRoughnessTexture", {{"index", big}}}}}};
    // A single-colour image compresses to little, so the limit reached below is one of pixels and
    // not of file size.
    ASSERT_LT(m.bin.size(), 1'000'000u);
    const auto b = build(withMaterials(m, {both}));
    // 4 × 16,000,000 pixels; exactly reaching the limit is allowed.
    EXPECT_EQ(b.pixels, 64'000'000);
    EXPECT_EQ(b.decodedImages, 1u);
    EXPECT_EQ(b.derivedImages, 3u);

    // Decoding this single pixel takes the total to 64,000,001, just past the limit. The writer
    // can be extended here because withMaterials worked on a copy.
    const int small = m.addTexture(png(1, 1), "image/png");
    EXPECT_EQ(failure(withMaterials(
                  m, {both,
                      {{"alphaMode", "BLEND"},
                       {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", small}}}}}}})),
              "The GLB's images need more than 64000000 pixels decoded and derived.");
}

}  // namespace
}  // namespace qv
