#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

// clang-format off: jpeglib.h needs <cstdio> first.
#include <jpeglib.h>

#include <cstdio>
// clang-format on

#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"

namespace qv::imageio {
namespace {

const std::string kSamples = QUORVEL_TEST_PHOTOS_DIR "/golang-github-rwcarlsen-goexif-dev";

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing test file " << path;
    return file.readAll();
}

QByteArray encode(const QImage& image, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// An opaque photo-like picture: smooth gradients with noise.
QImage photo(int w, int h, unsigned seed = 1) {
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng() % 24);
            row[x] = qRgb((x * 200 / w + n) % 256, (y * 200 / h + n) % 256, ((x + y) % 97) + n);
        }
    }
    return image;
}

// Adds EXIF tags to encoded JPEG bytes.
QByteArray withExif(const QByteArray& jpeg, int orientation, const char* date) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    if (date) exif["Exif.Photo.DateTimeOriginal"] = std::string(date);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), qsizetype(buf.size_));
}

double meanDifference(const gfx::Image& a, const gfx::Image& b) {
    double sum = 0;
    for (int64_t y = 0; y < a.height(); ++y)
        for (int64_t x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
    return sum / double(3 * a.width() * a.height());
}

TEST(ImageSourceTest, TypeComesFromTheSignature) {
    const QImage small = photo(8, 6);
    EXPECT_EQ(sniffType(encode(small, "jpeg")), ImageType::jpeg);
    EXPECT_EQ(sniffType(encode(small, "png")), ImageType::png);
    EXPECT_EQ(sniffType(encode(small, "tiff")), ImageType::tiff);
    EXPECT_EQ(sniffType(encode(small, "webp")), ImageType::webp);
    EXPECT_EQ(sniffType(QByteArray("\0\0\0\x18"
                                   "ftypmif1\0\0\0\0mif1heic",
                                   24)),
              ImageType::heic);
    EXPECT_EQ(sniffType(QByteArray("\0\0\0\x14"
                                   "ftypavif\0\0\0\0mif1",
                                   20)),
              std::nullopt);
    EXPECT_EQ(sniffType(encode(small, "bmp")), std::nullopt);
    EXPECT_EQ(sniffType(QByteArray()), std::nullopt);

    for (const char* format : {"jpeg", "png", "tiff", "webp"}) {
        const auto source = ImageSource::open(encode(small, format));
        ASSERT_TRUE(source) << format;
        EXPECT_EQ(source->count(), 1);
        EXPECT_EQ(source->pixelSize(), (PixelSize{8, 6})) << format;
        const auto image = source->image();
        ASSERT_TRUE(image) << format;
        EXPECT_EQ(image->width(), 8);
    }
}

TEST(ImageSourceTest, DamagedAndForeignFilesGiveNothing) {
    // A JPEG that stops after 400 bytes, a source file, an empty file.
    for (const std::string& path :
         {std::string(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/truncated.jpg"),
          std::string(QUORVEL_SOURCE_DIR "/CMakeLists.txt"), std::string("/dev/null"),
          std::string("/nonexistent/photo.jpg")}) {
        EXPECT_FALSE(ImageSource::open(path)) << path;
    }
    ASSERT_FALSE(readFile(QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/truncated.jpg").isEmpty());
    EXPECT_FALSE(ImageSource::open(std::string(QUORVEL_SOURCE_DIR "/CMakeLists.txt")));

    // A valid header followed by garbage decodes to the size the header promises (the decoder
    // fills what it can't read); a HEIF box with nothing in it is no image.
    QByteArray garbage = encode(photo(64, 64), "jpeg").left(700);
    garbage.append(QByteArray(5000, '\x5A'));
    const auto source = ImageSource::open(garbage);
    ASSERT_TRUE(source);
    const auto image = source->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->height(), 64);
    const auto thumbnail = source->thumbnail(16);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(std::max(thumbnail->width(), thumbnail->height()), 16);
    EXPECT_FALSE(
        ImageSource::open(QByteArray("\0\0\0\x18"
                                     "ftypheic\0\0\0\0mif1heic",
                                     24)));
}

// Damaged EXIF blocks (looping IFDs, oversized tags) must not hurt the photo: the looping one is
// an 8 × 8 photo, upright and undated; the two oversized ones are cut off at 64 KiB inside their
// EXIF block, with no picture after it, so they are no image at all.
TEST(ImageSourceTest, CorruptExifNeverCrashes) {
    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case& c : {Case{"huge_tag_exif.jpg", false}, Case{"infinite_loop_exif.jpg", true},
                          Case{"max_uint32_exif.jpg", false}}) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = readFile(kSamples + "/corrupt/" + c.name);
        ASSERT_FALSE(bytes.isEmpty());
        const auto source = ImageSource::open(bytes);
        ASSERT_EQ(bool(source), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(source->orientation(), 1);
        EXPECT_FALSE(source->dateTimeOriginal());
        EXPECT_EQ(source->pixelSize(), (PixelSize{8, 8}));
        const auto thumb = source->thumbnail(32);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), 8);
        EXPECT_EQ(thumb->height(), 8);
    }
}

// The samples show the letter F stored in each of the eight orientations;
// upright, they must all look like the first.
TEST(ImageSourceTest, EveryExifOrientationEndsUpright) {
    const auto reference = ImageSource::open(kSamples + "/samples/f1-exif.jpg");
    ASSERT_TRUE(reference);
    const PixelSize stored = reference->pixelSize();
    ASSERT_NE(stored.width, stored.height);
    const auto upright = reference->thumbnail(1000);
    ASSERT_TRUE(upright);
    for (int o = 1; o <= 8; ++o) {
        const auto source =
            ImageSource::open(kSamples + "/samples/f" + std::to_string(o) + "-exif.jpg");
        ASSERT_TRUE(source) << o;
        EXPECT_EQ(source->orientation(), o);
        const PixelSize expected = o >= 5 ? PixelSize{stored.height, stored.width} : stored;
        EXPECT_EQ(source->pixelSize(), expected) << o;
        const auto thumb = source->thumbnail(1000);
        ASSERT_TRUE(thumb) << o;
        ASSERT_EQ(thumb->width(), upright->width()) << o;
        ASSERT_EQ(thumb->height(), upright->height()) << o;
        EXPECT_LT(meanDifference(*thumb, *upright), 8.0) << "orientation " << o;
    }
}

TEST(ImageSourceTest, ThumbnailSizeIsRoundedAndNeverEnlarged) {
    struct Case {
        int w, h, orientation;
        int64_t limit;
        int64_t ow, oh;
    } cases[] = {
        {4032, 3024, 1, 768, 768, 576}, {4032, 3024, 6, 768, 576, 768}, {100, 50, 1, 1000, 100, 50},
        {100, 50, 8, 100, 50, 100},     {3, 1000, 1, 10, 1, 10},        {1001, 3, 1, 2, 2, 1},
        {999, 333, 1, 100, 100, 33},    {600, 400, 3, 400, 400, 267},
    };
    for (const Case& c : cases) {
        const QByteArray jpeg = withExif(encode(photo(c.w, c.h), "jpeg"), c.orientation, nullptr);
        const auto source = ImageSource::open(jpeg);
        ASSERT_TRUE(source);
        const auto thumb = source->thumbnail(c.limit);
        ASSERT_TRUE(thumb) << c.w << "x" << c.h;
        EXPECT_EQ(thumb->width(), c.ow)
            << c.w << "x" << c.h << " o" << c.orientation << " at " << c.limit;
        EXPECT_EQ(thumb->height(), c.oh)
            << c.w << "x" << c.h << " o" << c.orientation << " at " << c.limit;
        EXPECT_FALSE(thumb->hasAlpha());
    }
    const auto source = ImageSource::open(encode(photo(20, 10), "png"));
    EXPECT_FALSE(source->thumbnail(0));
    EXPECT_FALSE(source->thumbnail(-5));
}

TEST(ImageSourceTest, ThumbnailKeepsAlphaPremultiplied) {
    const auto source = ImageSource::open(QUORVEL_TEST_PHOTOS_DIR
                                          "/tuxpaint-stamps-default/household/dishes/mug.png");
    ASSERT_TRUE(source);
    const auto thumb = source->thumbnail(50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 50);
    EXPECT_EQ(thumb->height(), 49);
    EXPECT_TRUE(thumb->hasAlpha());
    EXPECT_EQ(thumb->colorModel(), gfx::ColorModel::grey);
    int transparent = 0, opaque = 0;
    for (int64_t y = 0; y < thumb->height(); ++y)
        for (int64_t x = 0; x < thumb->width(); ++x) {
            const auto p = thumb->pixel(x, y);
            transparent += p[3] == 0;
            opaque += p[3] == 255;
            ASSERT_LE(p[0], p[3]);
        }
    EXPECT_GT(transparent, 100);
    EXPECT_GT(opaque, 100);
}

TEST(ImageSourceTest, CaptureDateIsTheRawExifText) {
    const QByteArray plain = encode(photo(16, 16), "jpeg");
    const auto dated = ImageSource::open(withExif(plain, 1, "2023:03:30 14:05:09"));
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->dateTimeOriginal(), "2023:03:30 14:05:09");
    EXPECT_EQ(ImageSource::open(plain)->dateTimeOriginal(), std::nullopt);
    EXPECT_EQ(ImageSource::open(withExif(plain, 1, nullptr))->dateTimeOriginal(), std::nullopt);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A 12-megapixel camera photo (4000 x 3000) shipped with the demonstration.
QByteArray cameraPhoto() {
    return readFile(QUORVEL_SOURCE_DIR "/resources/20230330_090428.jpg");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// A small thumbnail of a large JPEG is decoded at a reduced DCT scale, so it
// costs a fraction of a full decode (measured in this thread's CPU time, so
// other load on the machine does not matter). A camera photo, because the
// entropy decoding no scale saves dominates on synthetic noise.
TEST(ImageSourceTest, JpegThumbnailUsesScaledDecoding) {
    const auto source = ImageSource::open(cameraPhoto());
    ASSERT_TRUE(source);
    double full = 1e9, scaled = 1e9;
    for (int i = 0; i < 3; ++i) {
        double t0 = threadSeconds();
        ASSERT_TRUE(source->image());
        full = std::min(full, threadSeconds() - t0);
        t0 = threadSeconds();
        const auto thumb = source->thumbnail(400);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), 400);
        scaled = std::min(scaled, threadSeconds() - t0);
    }
    RecordProperty("scaled_ms", int(scaled * 1000));
    RecordProperty("full_ms", int(full * 1000));
    // The sanitizers instrument our resampling but not the system's JPEG decoder: there the
    // times compare instrumented with plain code and say nothing of the decoding's scale.
    if (sanitized) GTEST_SKIP() << "timed only without the sanitizers";
    EXPECT_LT(scaled, 0.5 * full) << "thumbnail " << scaled << " s, full decode " << full << " s";
}

// The thumbnail as Qt's JPEG reader made it: DCT-scaled to at least the size,
// smooth-scaled to it exactly, then turned upright by whole-pixel moves.
std::optional<gfx::Image> qtThumbnail(const QByteArray& jpeg, int orientation, QSize stored) {
    QByteArray data = jpeg;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    reader.setAllocationLimit(1024);
    reader.setScaledSize(stored);
    const QImage scaled = reader.read();
    QTransform turn;
    turn.rotate(orientation == 6 ? 90 : 0);
    return gfx::Image::fromQImage(scaled.transformed(turn));
}

double channelDifference(const gfx::Image& a, const gfx::Image& b, int channel) {
    double sum = 0;
    for (int64_t y = 0; y < a.height(); ++y)
        for (int64_t x = 0; x < a.width(); ++x)
            sum += std::abs(int(a.pixel(x, y)[channel]) - int(b.pixel(x, y)[channel]));
    return sum / double(a.width() * a.height());
}

// JPEG thumbnails come from libjpeg-turbo's own scaled or full decode and one
// resample that also turns them; on a real 12-megapixel photo they agree with
// what Qt's reader gave, channel by channel.
TEST(ImageSourceTest, JpegThumbnailMatchesQtsDecoding) {
    const QByteArray photo = cameraPhoto();
    const struct {
        int orientation;
        int64_t limit;
    } cases[] = {{1, 2048}, {6, 2048}, {6, 768}, {1, 333}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.limit);
        const QByteArray jpeg = withExif(photo, c.orientation, nullptr);
        const auto source = ImageSource::open(jpeg);
        ASSERT_TRUE(source);
        ASSERT_EQ(source->pixelSize(), (PixelSize{4000, 3000}));
        const auto thumb = source->thumbnail(c.limit);
        ASSERT_TRUE(thumb);
        const int64_t shortSide = std::lround(3000.0 * double(c.limit) / 4000.0);
        const QSize stored(int(c.limit), int(shortSide));
        const auto reference = qtThumbnail(jpeg, c.orientation, stored);
        ASSERT_TRUE(reference);
        ASSERT_EQ(thumb->width(), reference->width());
        ASSERT_EQ(thumb->height(), reference->height());
        EXPECT_FALSE(thumb->hasAlpha());
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LT(channelDifference(*thumb, *reference, channel), 1.5) << "channel " << channel;
    }
}

// Where stored pixel (x, y) of a w x h image lands upright, per EXIF
// orientation.
std::pair<int64_t, int64_t> uprightPosition(int orientation, int64_t x, int64_t y, int64_t w,
                                            int64_t h) {
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {h - 1 - y, x};
        case 7:
            return {h - 1 - y, w - 1 - x};
        case 8:
            return {y, w - 1 - x};
        default:
            return {x, y};
    }
}

// The resample that turns the thumbnail works on the stored pixels, so every
// orientation shows exactly the pixels of orientation 1, moved. 1200 x 900 is
// decoded whole and resampled on several threads.
TEST(ImageSourceTest, JpegOrientationsMoveTheSamePixels) {
    const QByteArray plain = encode(photo(1200, 900), "jpeg");
    const auto stored = ImageSource::open(withExif(plain, 1, nullptr))->thumbnail(1000);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->width(), 1000);
    ASSERT_EQ(stored->height(), 750);
    for (int o = 2; o <= 8; ++o) {
        SCOPED_TRACE(testing::Message() << "orientation " << o);
        const auto thumb = ImageSource::open(withExif(plain, o, nullptr))->thumbnail(1000);
        ASSERT_TRUE(thumb);
        ASSERT_EQ(thumb->width(), o >= 5 ? 750 : 1000);
        int64_t wrong = 0;
        for (int64_t y = 0; y < stored->height(); ++y)
            for (int64_t x = 0; x < stored->width(); ++x) {
                const auto [ux, uy] = uprightPosition(o, x, y, 1000, 750);
                wrong += thumb->pixel(ux, uy) != stored->pixel(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A large JPEG is resampled on as many threads as the process has usable cores, its strips
// taken by whichever thread is free; one core or several give exactly the same pixels. 1200 x
// 900 is threaded and passes its ring of decoded rows several times over.
TEST(ImageSourceTest, JpegThumbnailIsTheSameOnAnyNumberOfCores) {
    const QByteArray jpeg = withExif(encode(photo(1200, 900, 5), "jpeg"), 6, nullptr);
    const auto source = ImageSource::open(jpeg);
    ASSERT_TRUE(source);
    const auto all = source->thumbnail(1000);
    ASSERT_TRUE(all);
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask)) cpus.push_back(cpu);
    for (const size_t cores : {size_t(1), size_t(2), size_t(3)}) {
        if (cores > cpus.size()) break;
        SCOPED_TRACE(testing::Message() << cores << " cores");
        std::optional<gfx::Image> thumb;
        // The usable cores are the calling thread's affinity.
        std::thread([&] {
            cpu_set_t few;
            CPU_ZERO(&few);
            for (size_t i = 0; i < cores; ++i) CPU_SET(cpus[i], &few);
            if (sched_setaffinity(0, sizeof(few), &few) == 0) thumb = source->thumbnail(1000);
        }).join();
        ASSERT_TRUE(thumb);
        ASSERT_EQ(thumb->width(), all->width());
        ASSERT_EQ(thumb->height(), all->height());
        int64_t wrong = 0;
        for (int64_t y = 0; y < all->height(); ++y)
            for (int64_t x = 0; x < all->width(); ++x)
                wrong += thumb->pixel(x, y) != all->pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// A JPEG written by libjpeg from one-byte-a-component rows: grey, or inverted
// CMYK as Adobe applications store it.
QByteArray writeJpeg(int width, int height, J_COLOR_SPACE space, int components) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width * components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x * components + c)] = uint8_t(40 + (x * 7 + y * 3 + c * 50) % 200);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Grey and CMYK files decode to the colours Qt's reader gave them, grey ones
// keeping their colour model.
TEST(ImageSourceTest, GreyAndCmykJpegsDecodeAsBefore) {
    const struct {
        const char* name;
        J_COLOR_SPACE space;
        int components;
        gfx::ColorModel model;
    } cases[] = {{"grey", JCS_GRAYSCALE, 1, gfx::ColorModel::grey},
                 {"cmyk", JCS_CMYK, 4, gfx::ColorModel::rgb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = writeJpeg(48, 32, c.space, c.components);
        const auto source = ImageSource::open(jpeg);
        ASSERT_TRUE(source);
        const auto image = source->image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->colorModel(), c.model);
        EXPECT_FALSE(image->hasAlpha());
        QImage qt;
        ASSERT_TRUE(qt.loadFromData(jpeg, "jpeg"));
        const auto reference = gfx::Image::fromQImage(qt);
        ASSERT_TRUE(reference);
        EXPECT_LT(meanDifference(*image, *reference), 1.0);
    }
}

// Writes a HEIC with libheif: the picture turned by the container's own
// rotation box, plus EXIF that claims the same rotation.
QByteArray makeHeic(const QImage& picture, heif_orientation rotation, bool alpha) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(ctx);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const QImage rgba =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(plane + y * stride, rgba.constScanLine(y),
                    size_t(picture.width() * (alpha ? 4 : 3)));
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = rotation;
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(ctx, image, encoder, options, &handle);

    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(rotation);
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:07:01 08:00:00");
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    heif_context_add_exif_metadata(ctx, handle, blob.data(), int(blob.size()));

    QByteArray bytes;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data),
                                                                 qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(ctx, &writer, &bytes);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return bytes;
}

// 64 x 32, red on the left half, blue on the right.
QImage halves(bool withAlpha) {
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 32, Qt::red);
    if (withAlpha) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(56, 0, 8, 32, Qt::transparent);
    }
    return image;
}

TEST(ImageSourceTest, HeicIsDecodedAndTurnedOnce) {
    const QByteArray heic = makeHeic(halves(false), heif_orientation_rotate_90_cw, false);
    ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder";
    const auto source = ImageSource::open(heic);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), ImageType::heic);
    EXPECT_EQ(source->count(), 1);
    EXPECT_EQ(source->orientation(), 1);
    EXPECT_EQ(source->pixelSize(), (PixelSize{32, 64}));
    EXPECT_EQ(source->dateTimeOriginal(), "2021:07:01 08:00:00");
    const auto thumb = source->thumbnail(1000);
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->width(), 32);
    ASSERT_EQ(thumb->height(), 64);
    // Turned a quarter clockwise once: the red left half is now on top.
    const auto top = thumb->pixel(16, 8);
    const auto bottom = thumb->pixel(16, 56);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
    const auto half = source->thumbnail(16);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 8);
    EXPECT_EQ(half->height(), 16);
}

TEST(ImageSourceTest, HeicKeepsAlpha) {
    const QByteArray heic = makeHeic(halves(true), heif_orientation_normal, true);
    ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder";
    const auto source = ImageSource::open(heic);
    ASSERT_TRUE(source);
    const auto image = source->image();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(image->pixel(60, 16)[3], 0);
    EXPECT_EQ(image->pixel(40, 16)[3], 255);
}

long peakResidentKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// HEIC grids whose own record claims a canvas far beyond the 64 x 48 of the
// header (directly, or through an item offset one byte off) are corrupt: they
// fail at once, without decoding or allocating the claimed canvas.
TEST(ImageSourceTest, HeicGridLargerThanItsHeaderIsCorrupt) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"heic-valid-64x48.heic", true},
        {"heic-grid-claims-16384x12288.heic", false},
        {"heic-grid-claims-26725x30323.heic", false},
        {"heic-item-offset-off-by-one.heic", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source =
            ImageSource::open(std::string(QUORVEL_FIXTURES_DIR "/hostile-images/") + c.name);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->pixelSize(), (PixelSize{64, 48}));
        const long peakBefore = peakResidentKB();
        const auto start = std::chrono::steady_clock::now();
        const auto image = source->image();
        const auto thumb = source->thumbnail(256);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.0);
        EXPECT_LT(peakResidentKB() - peakBefore, 64 * 1024);
        EXPECT_EQ(image.has_value(), c.valid);
        EXPECT_EQ(thumb.has_value(), c.valid);
        if (image) {
            EXPECT_EQ(image->width(), 64);
            EXPECT_EQ(image->height(), 48);
        }
        if (thumb) {
            EXPECT_EQ(thumb->width(), 64);
            EXPECT_EQ(thumb->height(), 48);
        }
    }
}

}  // namespace
}  // namespace qv::imageio
