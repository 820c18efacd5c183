// The selection sheet's search for identical copies over 200 photos of 12 megapixels, 20 of
// them copies of one photo, next to the least it costs: reading the 200 file sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/sources/PhotoSelection.h"
#include "platform/files/FileSystem.h"

namespace {

using namespace qv;

// One 4000 x 3000 JPEG; the other photos are it with a different number of trailing bytes
// (which readers ignore), so that sizes differ as they do between real photos.
struct Album {
    std::filesystem::path folder;
    std::vector<files::FileURL> files;

    Album() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 255 / 4000, y * 255 / 3000, ((x ^ y) * 7) & 255);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        for (int i = 0; i < 200; ++i) {
            const auto path = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
            std::ofstream out(path, std::ios::binary);
            out.write(jpeg.constData(), jpeg.size());
            // Files 180 ... 199 are copies of file 0.
            if (i < 180) out << std::string(std::size_t(i), '\0');
            files.push_back(files::FileURL::fromPath(path.string()));
        }
    }
    ~Album() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Album& album() {
    static const Album made;
    return made;
}

void BM_Duplicates(benchmark::State& state) {
    const auto& files = album().files;
    for (auto _ : state) {
        const auto groups = PhotoSelection::duplicates(files);
        if (groups.size() != 1 || groups[0].size() != 21) state.SkipWithError("wrong groups");
        benchmark::DoNotOptimize(groups);
    }
    state.counters["photoMB"] = double(files::targetStatus(files[0].filesystemPath())->size) / 1e6;
}
BENCHMARK(BM_Duplicates)->Unit(benchmark::kMillisecond);

void BM_FileSizes(benchmark::State& state) {
    const auto& files = album().files;
    for (auto _ : state) {
        std::int64_t total = 0;
        for (const auto& url : files) total += files::targetStatus(url.filesystemPath())->size;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FileSizes)->Unit(benchmark::kMillisecond);

}  // namespace
