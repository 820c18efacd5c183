// Decoding a 12-megapixel camera JPEG to the 2048-pixel upright copy the
// analysis reads, against libjpeg-turbo's own full decode of the same file and
// against a full decode followed by a scale.
#include <benchmark/benchmark.h>
// clang-format off: jpeglib.h needs <cstdio> first.
#include <jpeglib.h>

#include <cstdio>
// clang-format on

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <chrono>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <random>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/imageio/ImageSource.h"

namespace {

using qv::imageio::ImageSource;

// 4000 x 3000 at quality 90 with smooth shading, fine texture and sensor
// noise, stored sideways (EXIF orientation 6) like a portrait phone photo.
QByteArray makePhoto() {
    const int w = 4000, h = 3000;
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 rng(12);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float shade = 90 + 60 * std::sin(x * 0.0021f) * std::cos(y * 0.0017f);
            const float texture = 25 * std::sin(x * 0.31f + std::sin(y * 0.05f) * 3) *
                                  std::sin(y * 0.23f + x * 0.01f);
            const float n = noise(rng);
            auto clamp = [](float v) { return int(std::clamp(v, 0.0f, 255.0f)); };
            row[x] = qRgb(clamp(shade + texture + n + 40 * (x > w / 2)),
                          clamp(shade + 0.6f * texture + n),
                          clamp(shade * 0.7f + texture * 0.3f + n + 30 * (y < h / 3)));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);

    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                          long(jpeg.size()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(6);
    file->setExifData(exif);
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
}

const QByteArray& photo() {
    static const QByteArray bytes = [] {
        const QString path = QStringLiteral(QUORVEL_BENCH_DATA_DIR "/photo-4000x3000-q90.jpg");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
        const QByteArray made = makePhoto();
        if (file.open(QIODevice::WriteOnly)) file.write(made);
        return made;
    }();
    return bytes;
}

void OrientedThumbnail(benchmark::State& state) {
    const auto source = ImageSource::open(photo());
    for (auto _ : state) {
        auto thumb = source->thumbnail(state.range(0));
        if (!thumb) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumb);
    }
    state.counters["file_MB"] = double(photo().size()) / 1e6;
}
BENCHMARK(OrientedThumbnail)->Arg(2048)->Arg(1024)->Unit(benchmark::kMillisecond);

// libjpeg-turbo decoding the whole file to RGBA into `pixels`, which the caller keeps from one
// decode to the next: a fresh 48 MB buffer a decode would time the kernel's page faults as well.
void libjpegFullDecode(const QByteArray& jpeg, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = 4 * size_t(info.output_width);
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
}

void LibjpegTurboFullDecode(benchmark::State& state) {
    std::vector<uint8_t> pixels;
    for (auto _ : state) libjpegFullDecode(photo(), pixels);
}
BENCHMARK(LibjpegTurboFullDecode)->Unit(benchmark::kMillisecond);

// The 2048-pixel oriented thumbnail and libjpeg-turbo's full decode of the same
// file, alternated in one loop so both see the same machine; the time shown is
// the thumbnail's, `ratio` is thumbnail over full decode (target: 1.2 at most).
void ThumbnailAgainstFullDecode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto source = ImageSource::open(photo());
    std::vector<uint8_t> pixels;
    libjpegFullDecode(photo(), pixels);  // the buffer's pages are touched before the timing
    double thumbnail = 0, full = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto thumb = source->thumbnail(2048);
        if (!thumb) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumb);
        thumb.reset();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        thumbnail += seconds;
        state.SetIterationTime(seconds);
        t0 = Clock::now();
        libjpegFullDecode(photo(), pixels);
        full += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["thumbnail_ms"] = 1e3 * thumbnail / n;
    state.counters["full_decode_ms"] = 1e3 * full / n;
    state.counters["ratio"] = thumbnail / full;
}
BENCHMARK(ThumbnailAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// Full decode, then our area-filter resample to the same size.
void FullDecodeThenScale(benchmark::State& state) {
    const auto source = ImageSource::open(photo());
    for (auto _ : state) {
        auto full = source->image();
        auto ctx = qv::gfx::BitmapContext::create(2048, 1536);
        ctx->setBlendMode(qv::gfx::BlendMode::copy);
        ctx->draw(*full, 0, 0, 2048, 1536);
        auto scaled = ctx->makeImage();
        benchmark::DoNotOptimize(scaled);
    }
}
BENCHMARK(FullDecodeThenScale)->Unit(benchmark::kMillisecond);

// The resample alone, 12 megapixels down to 2048 x 1536.
void ResampleOnly(benchmark::State& state) {
    const auto full = ImageSource::open(photo())->image();
    for (auto _ : state) {
        auto ctx = qv::gfx::BitmapContext::create(2048, 1536);
        ctx->setBlendMode(qv::gfx::BlendMode::copy);
        ctx->draw(*full, 0, 0, 2048, 1536);
        benchmark::DoNotOptimize(ctx->bytes().data());
    }
}
BENCHMARK(ResampleOnly)->Unit(benchmark::kMillisecond);

// The plain Qt way: read everything, then QImage::scaled.
void QtFullDecodeThenSmoothScale(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray data = photo();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAllocationLimit(1024);
        QImage image =
            reader.read().scaled(2048, 1536, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(QtFullDecodeThenSmoothScale)->Unit(benchmark::kMillisecond);

}  // namespace
