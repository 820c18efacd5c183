#include "platform/imageio/ImageSource.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <limits>
#include <mutex>

#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/Jpeg.h"
#include "platform/imageio/Log.h"

namespace qv::imageio {

namespace {

// Photos beyond these are refused before any decoding: 256 megapixels is
// well above any camera's output and keeps a decode near 1 GiB.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// Qt's default allocation limit (256 MB) silently refuses large photos; ours
// is set to what kMaxPixels needs in Qt's widest 8-byte formats.
constexpr int kAllocationLimitMB = 2048;

bool startsWith(const QByteArray& bytes, qsizetype offset, const char* text, qsizetype length) {
    return offset >= 0 && bytes.size() >= offset + length &&
           std::memcmp(bytes.constData() + offset, text, size_t(length)) == 0;
}

bool isHevcBrand(const char* brand) {
    static const char* const brands[] = {"heic", "heix", "heim", "heis",
                                         "hevc", "hevx", "hevm", "hevs"};
    return std::any_of(std::begin(brands), std::end(brands),
                       [&](const char* b) { return std::memcmp(b, brand, 4) == 0; });
}

// An ISO base media 'ftyp' box naming an HEVC-coded image brand, as major
// brand or among the compatible ones (plain 'mif1' files list 'heic' there).
bool isHeif(const QByteArray& bytes) {
    if (!startsWith(bytes, 4, "ftyp", 4) || bytes.size() < 16) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const uint32_t boxSize =
        uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (boxSize < 16) return false;
    const qsizetype end = std::min<qsizetype>(bytes.size(), boxSize);
    if (isHevcBrand(bytes.constData() + 8)) return true;
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        if (isHevcBrand(bytes.constData() + at)) return true;
    return false;
}

const char* qtFormat(ImageType type) {
    switch (type) {
        case ImageType::png:
            return "png";
        case ImageType::tiff:
            return "tiff";
        case ImageType::webp:
            return "webp";
        case ImageType::jpeg:  // libjpeg directly
        case ImageType::heic:  // libheif
            break;
    }
    return "";
}

// Exiv2 prints warnings for every oddity of a file and initialises its XMP
// parser lazily without a lock; both are settled once, before first use.
void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

struct Metadata {
    int orientation = 1;
    std::optional<std::string> date;
};

Metadata readMetadata(const Exiv2::ExifData& exif) {
    Metadata m;
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() >= 1) {
        const long value = orientation->toLong(0);
        if (value >= 1 && value <= 8) m.orientation = int(value);
    }
    const auto date = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (date != exif.end() && date->typeId() == Exiv2::asciiString && date->count() > 0)
        m.date = date->toString();
    return m;
}

Metadata metadataOfFile(const QByteArray& bytes) {
    prepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        if (!image.get()) return {};
        image->readMetadata();
        return readMetadata(image->exifData());
    } catch (const std::exception& error) {
        qCDebug(qvImageio, "the photo's metadata can't be read: %s", error.what());
        return {};  // damaged metadata never makes the photo unreadable
    } catch (...) {
        qCDebug(qvImageio, "the photo's metadata can't be read");
        return {};
    }
}

// An HEIF Exif item: a 4-byte big-endian offset, then that many bytes before
// the TIFF header.
Metadata metadataOfHeifExif(const std::vector<uint8_t>& block) {
    if (block.size() < 4) return {};
    const uint32_t skip =
        uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
    const size_t available = block.size() - 4;
    if (skip > available) return {};
    prepareExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, block.data() + 4 + skip, uint32_t(available - skip));
        return readMetadata(exif);
    } catch (const std::exception& error) {
        qCDebug(qvImageio, "the HEIF Exif block can't be read: %s", error.what());
        return {};
    } catch (...) {
        qCDebug(qvImageio, "the HEIF Exif block can't be read");
        return {};
    }
}

// Owners for libheif's C objects.
struct HeifContext {
    heif_context* ctx = heif_context_alloc();
    ~HeifContext() { heif_context_free(ctx); }
};
struct HeifHandle {
    heif_image_handle* handle = nullptr;
    ~HeifHandle() { heif_image_handle_release(handle); }
};
struct HeifImage {
    heif_image* image = nullptr;
    ~HeifImage() { heif_image_release(image); }
};
struct HeifOptions {
    heif_decoding_options* options = heif_decoding_options_alloc();
    ~HeifOptions() { heif_decoding_options_free(options); }
};

// `maxSide` bounds every image libheif builds for this context, grid canvases
// included (it refuses sides at or above the limit).
bool openHeif(const QByteArray& bytes, HeifContext& context, HeifHandle& primary,
              int64_t maxSide = 0) {
    if (!context.ctx) return false;
    if (maxSide > 0)
        heif_context_set_maximum_image_size_limit(
            context.ctx, int(std::min<int64_t>(maxSide + 1, std::numeric_limits<int>::max())));
    if (heif_context_read_from_memory_without_copy(context.ctx, bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return false;
    return heif_context_get_primary_image_handle(context.ctx, &primary.handle).code ==
           heif_error_Ok;
}

bool withinLimits(PixelSize size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxPixels / size.height;
}

// Decodes the primary image, which the header says is `expected` after the
// container's rotation and no side of which is coded larger than `maxSide`.
// libheif trusts a grid's own record of its size over the header, so the
// context is limited to the header's sides before it decodes, and a picture
// of any other size is a corrupt file.
QImage decodeHeif(const QByteArray& bytes, PixelSize expected, int64_t maxSide) {
    if (!withinLimits(expected)) return {};
    HeifContext context;
    HeifHandle primary;
    if (!openHeif(bytes, context, primary, maxSide)) return {};
    if (PixelSize{heif_image_handle_get_width(primary.handle),
                  heif_image_handle_get_height(primary.handle)} != expected)
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(primary.handle);
    HeifOptions options;
    if (!options.options) return {};
    // The decoder applies the container's rotation and mirroring itself.
    options.options->ignore_transformations = 0;
    options.options->convert_hdr_to_8bit = 1;
    HeifImage decoded;
    if (heif_decode_image(primary.handle, &decoded.image, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.options)
            .code != heif_error_Ok)
        return {};
    const int iw = heif_image_get_width(decoded.image, heif_channel_interleaved);
    const int ih = heif_image_get_height(decoded.image, heif_channel_interleaved);
    if (PixelSize{iw, ih} != expected) return {};
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded.image, heif_channel_interleaved, &stride);
    if (!plane) return {};
    const int channels = alpha ? 4 : 3;
    if (stride < iw * channels) return {};
    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                         : (heif_image_handle_is_premultiplied_alpha(primary.handle)
                                                ? QImage::Format_RGBA8888_Premultiplied
                                                : QImage::Format_RGBA8888);
    QImage image(iw, ih, format);
    if (image.isNull()) return {};
    for (int y = 0; y < ih; ++y)
        std::memcpy(image.scanLine(y), plane + int64_t(y) * stride, size_t(iw * channels));
    if (heif_image_handle_get_color_profile_type(primary.handle) == heif_color_profile_type_prof ||
        heif_image_handle_get_color_profile_type(primary.handle) == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(primary.handle);
        QByteArray icc(qsizetype(size), 0);
        if (size > 0 && heif_image_handle_get_raw_color_profile(primary.handle, icc.data()).code ==
                            heif_error_Ok)
            image.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    return image;
}

// Decodes with Qt at the header's size `stored`; a picture of any other size
// is a corrupt file.
QImage decodeQt(const QByteArray& bytes, ImageType type, PixelSize stored) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, qtFormat(type));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize expected(int(stored.width), int(stored.height));
    if (reader.size() != expected) return {};
    QImage image;
    if (!reader.read(&image) || image.size() != expected) return {};
    return image;
}

// Turns stored pixels upright for EXIF orientation 2...8. Quarter turns and
// mirrors only move pixels (Qt rotates in cache-friendly tiles), so nothing
// is resampled.
QImage upright(const QImage& image, int orientation) {
    QTransform quarter;
    quarter.rotate(90);
    switch (orientation) {
        case 2:
            return image.mirrored(true, false);
        case 3:
            return image.mirrored(true, true);
        case 4:
            return image.mirrored(false, true);
        case 5:
            return image.transformed(quarter).mirrored(true, false);
        case 6:
            return image.transformed(quarter);
        case 7:
            return image.transformed(quarter).mirrored(false, true);
        case 8:
            return image.transformed(QTransform().rotate(270));
        default:
            return image;
    }
}

}  // namespace

struct ImageSource::State {
    QByteArray bytes;
    ImageType type = ImageType::jpeg;
    int64_t count = 0;
    PixelSize size;
    Metadata metadata;
    std::optional<gfx::ColorModel> model;  // when the decoded format hides it
    // HEIC: the longest side of the header's sizes, as stored ('ispe', before
    // rotation and crop) and as shown; 0 when those exceed the pixel limit.
    int64_t heifMaxSide = 0;
};

namespace {

// PNG's IHDR colour type: Qt decodes grey with alpha as ARGB.
std::optional<gfx::ColorModel> pngColorModel(const QByteArray& bytes) {
    if (bytes.size() < 26 || !startsWith(bytes, 12, "IHDR", 4)) return std::nullopt;
    switch (uint8_t(bytes[25])) {
        case 0:
        case 4:
            return gfx::ColorModel::grey;
        case 3:
            return gfx::ColorModel::indexed;
        default:
            return gfx::ColorModel::rgb;
    }
}

}  // namespace

std::optional<ImageType> sniffType(const QByteArray& bytes) {
    if (startsWith(bytes, 0, "\xFF\xD8\xFF", 3)) return ImageType::jpeg;
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1A\n", 8)) return ImageType::png;
    if (startsWith(bytes, 0, "II*\0", 4) || startsWith(bytes, 0, "MM\0*", 4))
        return ImageType::tiff;
    if (startsWith(bytes, 0, "RIFF", 4) && startsWith(bytes, 8, "WEBP", 4)) return ImageType::webp;
    if (isHeif(bytes)) return ImageType::heic;
    return std::nullopt;
}

std::optional<ImageSource> ImageSource::open(const std::string& path) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return open(std::move(bytes));
}

std::optional<ImageSource> ImageSource::open(QByteArray bytes) {
    const auto type = sniffType(bytes);
    if (!type) return std::nullopt;
    auto state = std::make_shared<State>();
    state->type = *type;
    if (*type == ImageType::heic) {
        HeifContext context;
        HeifHandle primary;
        if (!openHeif(bytes, context, primary)) return std::nullopt;
        state->count = heif_context_get_number_of_top_level_images(context.ctx);
        state->size = {heif_image_handle_get_width(primary.handle),
                       heif_image_handle_get_height(primary.handle)};
        const PixelSize coded{heif_image_handle_get_ispe_width(primary.handle),
                              heif_image_handle_get_ispe_height(primary.handle)};
        if (withinLimits(coded))
            state->heifMaxSide =
                std::max({state->size.width, state->size.height, coded.width, coded.height});
        heif_item_id exifId = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(primary.handle, "Exif", &exifId, 1) ==
            1) {
            std::vector<uint8_t> block(heif_image_handle_get_metadata_size(primary.handle, exifId));
            if (!block.empty() &&
                heif_image_handle_get_metadata(primary.handle, exifId, block.data()).code ==
                    heif_error_Ok)
                state->metadata = metadataOfHeifExif(block);
        }
        // The decoder turns HEIC upright from its own boxes; an Exif
        // orientation must not turn it again.
        state->metadata.orientation = 1;
    } else if (*type == ImageType::jpeg) {
        const auto size = jpeg::headerSize(bytes);
        if (!size) return std::nullopt;
        state->count = 1;
        state->size = *size;
        state->metadata = metadataOfFile(bytes);
    } else {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
        QImageReader reader(&buffer, qtFormat(*type));
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead()) return std::nullopt;
        const QSize size = reader.size();
        const int count = reader.imageCount();
        state->count = count > 0 ? count : 1;
        state->size = {size.width(), size.height()};
        buffer.close();
        state->metadata = metadataOfFile(bytes);
        if (*type == ImageType::png) state->model = pngColorModel(bytes);
    }
    if (state->count < 1 || state->size.width <= 0 || state->size.height <= 0) return std::nullopt;
    state->bytes = std::move(bytes);
    return ImageSource(std::move(state));
}

ImageType ImageSource::type() const {
    return state_->type;
}
int64_t ImageSource::count() const {
    return state_->count;
}
PixelSize ImageSource::pixelSize() const {
    return state_->size;
}
int ImageSource::orientation() const {
    return state_->metadata.orientation;
}
std::optional<std::string> ImageSource::dateTimeOriginal() const {
    return state_->metadata.date;
}

namespace {

// Image 0 at the size the header promised, or nothing.
QImage decodeFull(const ImageSource::State& s) {
    if (s.type == ImageType::heic) return decodeHeif(s.bytes, s.size, s.heifMaxSide);
    return decodeQt(s.bytes, s.type, s.size);
}

}  // namespace

std::optional<gfx::Image> ImageSource::image() const {
    const State& s = *state_;
    if (s.size.width * s.size.height > kMaxPixels) return std::nullopt;
    if (s.type == ImageType::jpeg) return jpeg::decode(s.bytes, s.size, s.size, 1);
    return gfx::Image::fromQImage(decodeFull(s), s.model);
}

std::optional<gfx::Image> ImageSource::thumbnail(int64_t maxPixelSize) const {
    const State& s = *state_;
    if (maxPixelSize <= 0 || s.size.width * s.size.height > kMaxPixels) return std::nullopt;
    const int o = s.metadata.orientation;
    const bool swap = o >= 5;
    const double longSide = double(std::max(s.size.width, s.size.height));
    const double scale = std::min(double(maxPixelSize) / longSide, 1.0);
    // Sizes are rounded on the displayed sides, then mapped back to storage.
    const int64_t ow = std::max<int64_t>(
        1, int64_t(std::round(double(swap ? s.size.height : s.size.width) * scale)));
    const int64_t oh = std::max<int64_t>(
        1, int64_t(std::round(double(swap ? s.size.width : s.size.height) * scale)));
    const int64_t tw = swap ? oh : ow;
    const int64_t th = swap ? ow : oh;

    if (s.type == ImageType::jpeg) return jpeg::decode(s.bytes, s.size, {tw, th}, o);
    std::optional<gfx::Image> stored = gfx::Image::fromQImage(decodeFull(s), s.model);
    if (!stored) return std::nullopt;
    if (stored->width() != tw || stored->height() != th) {
        auto ctx = gfx::BitmapContext::create(tw, th);
        if (!ctx) return std::nullopt;
        ctx->setBlendMode(gfx::BlendMode::copy);
        ctx->draw(*stored, 0, 0, double(tw), double(th));
        auto resized = ctx->makeImage();
        if (!resized) return std::nullopt;
        stored = resized->describedAs(*stored);
    }
    if (o == 1) return stored;
    auto turned = gfx::Image::fromQImage(upright(stored->qimage(), o));
    if (!turned) return std::nullopt;
    return turned->describedAs(*stored);
}

}  // namespace qv::imageio
