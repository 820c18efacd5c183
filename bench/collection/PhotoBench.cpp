// A photo record of a 12-megapixel JPEG (its 768-pixel thumbnail and both print bitmaps) next
// to the thumbnail alone; and a page built from a folder of 200 such photos, one of them a copy
// of a demo photo, next to making the page's three photos alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/collection/BenchFolder.h"
#include "main/collection/FolderPage.h"
#include "platform/imageio/ImageSource.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

const std::string kResources = QUORVEL_SOURCE_DIR "/resources";
// A 4000 x 3000 photo that is no demo photo.
const std::string kPhoto = kResources + "/20230402_173054.jpg";

// IMG_0001.jpg is a copy of the lantern's demo photo; IMG_0002 ... IMG_0200 are a 12-megapixel
// photo with one byte more than the pagoda's, so that no other file equals a demo photo.
const fs::path& album() {
    static bench::Folder folder;
    static const bool filled = [] {
        fs::copy_file(kResources + "/20230330_090428.jpg", folder.path() / "IMG_0001.jpg");
        std::ifstream in(kPhoto, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        bytes.push_back('\0');
        for (int i = 2; i <= 200; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
            std::ofstream(folder.path() / name, std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
        }
        return true;
    }();
    (void)filled;
    return folder.path();
}

void photoRecord(benchmark::State& state) {
    const auto url = files::FileURL::fromPath(kPhoto);
    for (auto _ : state) {
        Photo photo(url, 0, 3);
        benchmark::DoNotOptimize(photo.printEffect.softened());
    }
}
BENCHMARK(photoRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void thumbnailAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto thumbnail = imageio::ImageSource::open(kPhoto)->thumbnail(768);
        benchmark::DoNotOptimize(thumbnail);
    }
}
BENCHMARK(thumbnailAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void pageBuild(benchmark::State& state) {
    const auto folder = files::FileURL::fromPath(album().native());
    const auto references = files::FileURL::fromPath(kResources);
    const auto today = FolderPage::Today::system();
    for (auto _ : state) {
        FolderPage page(folder, FolderPage::files(folder), std::nullopt, references,
                        RotationOptions{}, today);
        benchmark::DoNotOptimize(page.photos);
    }
}
BENCHMARK(pageBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page's photos: the lantern at 2760 pixels and two ordinary photos.
void pagePhotosAlone(benchmark::State& state) {
    const auto folder = files::FileURL::fromPath(album().native());
    for (auto _ : state) {
        Photo lantern(folder.appending("IMG_0001.jpg"), 0, 3, Keepsake::lantern);
        Photo second(folder.appending("IMG_0002.jpg"), 1, 3);
        Photo third(folder.appending("IMG_0003.jpg"), 2, 3);
        benchmark::DoNotOptimize(third.tile);
    }
}
BENCHMARK(pagePhotosAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
