/*
 * Turns a glTF material record into a scene material, decoding the images it refers to on the way.
 * Control starts in material(), which reads the factors and calls textureImage() for a texture;
 * that resolves the texture, sampler and image records and decodes the pixels. Where the material
 * needs an opaque or single-channel version, derivedImage() makes it from the decoded image.
 * Materials, decoded images and derived images are cached in the builder, so records that share
 * one reuse the result. Decoding and deriving draw on the same pixel budget, and records that
 * can't be used end in a GLBLoadError.
 */
#include <QColorSpace>
#include <QImage>
#include <cmath>
#include <cstring>

#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"
#include "platform/glb/GLBSceneBuilder.h"
#include "platform/imageio/ImageSource.h"

namespace qv {

namespace {

// A missing code is an empty optional, which equals neither number, so it falls through to repeat
// just as an unknown code does.
scene::WrapMode wrapMode(std::optional<std::int64_t> code) {
    if (code == 33071) return scene::WrapMode::clamp;
    if (code == 33648) return scene::WrapMode::mirror;
    return scene::WrapMode::repeat;
}

// The colour space derived images are drawn in: the source's own when it is RGB.
QColorSpace drawingSpace(const gfx::Image& source) {
    // A grey or otherwise non-RGB source can't lend its colour space to an RGB bitmap, so it falls
    // back to sRGB, as does a source whose colour space is not valid.
    if (source.colorModel() == gfx::ColorModel::rgb && source.colorSpace().isValid())
        return source.colorSpace();
    return QColorSpace(QColorSpace::SRgb);
}

// Drawing premultiplied RGBA over opaque black leaves exactly the premultiplied
// colour, so the opaque copy is the stored colour bytes with the alpha dropped.
std::optional<gfx::Image> opaqueCopy(const gfx::Image& source) {
    // Half-transparent red, stored premultiplied as 128, 0, 0, 128, comes out as 128, 0, 0, 255.
    // The X format expects its fourth byte to be 255, which is why the loop writes it instead of
    // leaving it unset.
    QImage out(static_cast<int>(source.width()), static_cast<int>(source.height()),
               QImage::Format_RGBX8888);
    if (out.isNull()) return std::nullopt;
    const std::int64_t width = source.width(), height = source.height();
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = source.row(y).data();
        std::uint8_t* dst = out.scanLine(static_cast<int>(y));
        for (std::int64_t x = 0; x < width; ++x) {
            dst[4 * x] = row[4 * x];
            dst[4 * x + 1] = row[4 * x + 1];
            dst[4 * x + 2] = row[4 * x + 2];
            dst[4 * x + 3] = 255;
        }
    }
    out.setColorSpace(drawingSpace(source));
    return gfx::Image::fromQImage(out);
}

}  // namespace

// Adds to the running total before the pixels are made, so that an over-budget file is refused
// before the memory is spent. The total covers the whole builder, not one image: a 1024 by 1024
// image used for both metalness and roughness costs three times 1,048,576, once decoded and twice
// derived.
void GLBSceneBuilder::countPixels(std::int64_t count) {
    pixelsDecodedAndDerived_ += count;
    if (pixelsDecodedAndDerived_ > glb::kMaxPixels) throw GLBLoadError(glb::reason::tooManyPixels);
}

scene::Color GLBSceneBuilder::linearColor(float red, float green, float blue) {
    return scene::Color::linearSRGB(red, green, blue, 1);
}

// Without a sampler, both directions repeat. The mip filter is linear whatever the sampler says;
// the sampler contributes only its wrap modes here.
void GLBSceneBuilder::apply(const std::optional<GLTFSampler>& sampler,
                            scene::MaterialProperty& property) {
    property.wrapS = wrapMode(sampler ? sampler->wrapS : std::nullopt);
    property.wrapT = wrapMode(sampler ? sampler->wrapT : std::nullopt);
    property.mipFilter = scene::FilterMode::linear;
}

// Follows reference, texture, then image, with each index tested before it is used. The sampler
// travels with the result and not with the cached image, because two textures may use one image
// with different wrap modes.
GLBSceneBuilder::TextureImage GLBSceneBuilder::textureImage(const GLTFTextureReference& reference) {
    if (reference.texCoord && *reference.texCoord != 0) throw GLBLoadError(glb::reason::texCoord);
    if (!inRange(reference.index, sizeOf(document_.textures)))
        throw GLBLoadError(glb::reason::noSuchTexture);
    const GLTFTexture& texture = (*document_.textures)[reference.index];
    if (!texture.source) throw GLBLoadError(glb::reason::textureWithoutImage);
    std::optional<GLTFSampler> sampler;
    if (texture.sampler) {
        if (!inRange(*texture.sampler, sizeOf(document_.samplers)))
            throw GLBLoadError(glb::reason::noSuchSampler);
        sampler = (*document_.samplers)[*texture.sampler];
    }
    const std::int64_t imageIndex = *texture.source;
    // Looked up before the image limit is tested, so a file that already uses the maximum number
    // of images can still reuse one of them.
    if (auto it = imagesByImageIndex_.find(imageIndex); it != imagesByImageIndex_.end())
        return {it->second, imageIndex, sampler};
    if (imagesByImageIndex_.size() >= glb::kMaxImages)
        throw GLBLoadError(glb::reason::tooManyImages);
    if (!inRange(imageIndex, sizeOf(document_.images)))
        throw GLBLoadError(glb::reason::noSuchImage);
    const GLTFImage& record = (*document_.images)[imageIndex];
    if (record.uri) throw GLBLoadError(glb::reason::imageURI);
    if (!record.bufferView) throw GLBLoadError(glb::reason::imageWithoutBufferView);
    imageio::ImageType declared;
    // A missing MIME type compares unequal to both strings and is refused below. Past this chain
    // the type is therefore present, which the dereference in the imageBytes() message relies on.
    if (record.mimeType == "image/png") {
        declared = imageio::ImageType::png;
    } else if (record.mimeType == "image/jpeg") {
        declared = imageio::ImageType::jpeg;
    } else {
        throw GLBLoadError(glb::reason::notPNGOrJPEG);
    }
    const ByteRegion bytes = region(*record.bufferView);

    // The decoder gets its own copy of the image's bytes.
    const auto source = imageio::ImageSource::open(QByteArray(
        reinterpret_cast<const char*>(bytes.bytes()), static_cast<qsizetype>(bytes.byteCount())));
    // The declared type must match what the decoder finds in the bytes: a JPEG labelled as
    // image/png is refused even though it could be decoded.
    if (!source || source->count() < 1 || source->type() != declared)
        throw GLBLoadError(glb::reason::imageBytes(*record.mimeType));
    // From the header alone, before any pixel is decoded.
    const imageio::PixelSize size = source->pixelSize();
    // The sides are bounded before they are multiplied for the budget, and the lower bound keeps a
    // zero or negative size from adding nothing, or less, to the total.
    if (size.width < 1 || size.width > glb::kMaxImageSide || size.height < 1 ||
        size.height > glb::kMaxImageSide)
        throw GLBLoadError(glb::reason::imageSize);
    countPixels(size.width * size.height);
    std::optional<gfx::Image> image = source->image();
    if (!image) throw GLBLoadError(glb::reason::undecodable);
    // Stored only after a successful decode, so the size of this map is the number of distinct
    // images decoded, which is what the image limit counts.
    imagesByImageIndex_.emplace(imageIndex, *image);
    return {*image, imageIndex, sampler};
}

// The key joins image index and kind, so one image can have an opaque version and several channel
// versions side by side. A cached version is returned without being charged again.
gfx::Image GLBSceneBuilder::derivedImage(DerivedImageKind kind, std::int64_t imageIndex,
                                         const gfx::Image& source) {
    const DerivedImageKey key{imageIndex, kind};
    if (auto it = derivedImagesByKey_.find(key); it != derivedImagesByKey_.end()) return it->second;
    countPixels(source.width() * source.height());

    gfx::Image result = source;
    if (kind.isWithoutAlpha()) {
        // A source without alpha is already the answer and is shared as it is, though its pixels
        // were still charged above. If no opaque copy can be made, the source stands in for it.
        if (source.hasAlpha())
            if (std::optional<gfx::Image> opaque = opaqueCopy(source)) result = *opaque;
    } else {
        // The source's premultiplied RGBA bytes are what drawing it into an RGBA
        // bitmap of its own size gives; one byte of each pixel becomes grey.
        QImage grey(static_cast<int>(source.width()), static_cast<int>(source.height()),
                    QImage::Format_Grayscale8);
        if (grey.isNull()) throw GLBLoadError(glb::reason::channelDrawing);
        const int channel = kind.channelIndex;
        const std::int64_t width = source.width(), height = source.height();
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint8_t* row = source.row(y).data();
            std::uint8_t* dst = grey.scanLine(static_cast<int>(y));
            // Pixels are four bytes, so for channel 1 the byte at 4x + 1 is taken: a pixel 10,
            // 200, 30, 255 gives grey 200 for channel 1 and 30 for channel 2. Rows are fetched one
            // by one because QImage pads each grey scan line to a multiple of four bytes.
            for (std::int64_t x = 0; x < width; ++x) dst[x] = row[4 * x + channel];
        }
        std::optional<gfx::Image> made = gfx::Image::fromQImage(grey);
        if (!made) throw GLBLoadError(glb::reason::channelImage);
        result = *made;
    }
    derivedImagesByKey_.emplace(key, result);
    return result;
}

// The key is optional: primitives with no material index share one default material under the
// empty key. Callers get the cached object itself, so a change made to it shows on every geometry
// that uses it.
std::shared_ptr<scene::Material> GLBSceneBuilder::material(
    std::optional<std::int64_t> materialIndex) {
    if (auto it = materialsByMaterialIndex_.find(materialIndex);
        it != materialsByMaterialIndex_.end())
        return it->second;
    // Left at its defaults when there is no index; the value_or calls below then give a white,
    // opaque, single-sided material with metallic and roughness factors of 1.
    GLTFMaterial record;
    if (materialIndex) {
        if (!inRange(*materialIndex, sizeOf(document_.materials)))
            throw GLBLoadError(glb::reason::noSuchMaterial);
        record = (*document_.materials)[*materialIndex];
    }
    const GLTFPBRMetallicRoughness pbr =
        record.pbrMetallicRoughness.value_or(GLTFPBRMetallicRoughness{});

    auto m = scene::Material::make();
    m->lightingModel = scene::LightingModel::physicallyBased;
    m->isDoubleSided = record.doubleSided.value_or(false);

    const std::string alphaMode = record.alphaMode.value_or("OPAQUE");
    if (alphaMode != "OPAQUE" && alphaMode != "MASK" && alphaMode != "BLEND")
        throw GLBLoadError(glb::reason::alphaMode(alphaMode));
    const bool opaque = alphaMode == "OPAQUE";

    const std::vector<double> factorValues =
        pbr.baseColorFactor.value_or(std::vector<double>{1, 1, 1, 1});
    const std::vector<float> factor = finiteFloats(factorValues, 4, "A base color factor");

    if (!pbr.baseColorTexture) {
        m->diffuse.set(linearColor(factor[0], factor[1], factor[2]));
    } else {
        TextureImage texture = textureImage(*pbr.baseColorTexture);
        gfx::Image image = texture.image;
        // An opaque material must ignore the alpha stored in its texture, so the alpha is removed
        // from the image; with MASK or BLEND the decoded image is used unchanged.
        if (opaque)
            image = derivedImage(DerivedImageKind::withoutAlpha(), texture.imageIndex, image);
        m->diffuse.set(image);
        apply(texture.sampler, m->diffuse);
        // The diffuse slot is taken by the image, so the factor goes into multiply as a tint.
        // Factor 1, 1, 1 would change nothing and leaves multiply alone.
        if (factor[0] != 1 || factor[1] != 1 || factor[2] != 1)
            m->multiply.set(linearColor(factor[0], factor[1], factor[2]));
    }
    // The fourth factor counts only for MASK and BLEND, which are treated alike here.
    m->transparency = opaque ? 1.0 : static_cast<double>(factor[3]);

    const double metallic = pbr.metallicFactor.value_or(1);
    const double roughness = pbr.roughnessFactor.value_or(1);
    if (!std::isfinite(metallic) || !std::isfinite(roughness))
        throw GLBLoadError(glb::reason::metallicRoughness);
    if (!pbr.metallicRoughnessTexture) {
        m->roughness.set(roughness);
        m->metalness.set(metallic);
    } else {
        TextureImage texture = textureImage(*pbr.metallicRoughnessTexture);
        // glTF keeps roughness in the green channel and metalness in the blue one, hence channels
        // 1 and 2 of the same image. The factors then scale the maps through intensity.
        m->roughness.set(
            derivedImage(DerivedImageKind::channel(1), texture.imageIndex, texture.image));
        m->metalness.set(
            derivedImage(DerivedImageKind::channel(2), texture.imageIndex, texture.image));
        apply(texture.sampler, m->roughness);
        apply(texture.sampler, m->metalness);
        m->roughness.intensity = roughness;
        m->metalness.intensity = metallic;
    }

    if (record.normalTexture) {
        TextureImage texture = textureImage(*record.normalTexture);
        m->normal.set(texture.image);
        apply(texture.sampler, m->normal);
        m->normal.intensity = record.normalTexture->scale.value_or(1);
    }

    // Stored last, so a record that was refused halfway leaves no partly filled material in the
    // cache.
    materialsByMaterialIndex_.emplace(materialIndex, m);
    return m;
}

}  // namespace qv
