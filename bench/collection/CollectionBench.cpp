// The folder listing of an album of 1,000 photos (copies of a dated 12-megapixel demo JPEG) with
// eligibility and the anniversary order, next to a plain lstat listing of the same folder; and
// reading a gift file at the size cap, next to parsing its bytes alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/collection/BenchFolder.h"
#include "main/collection/FolderPage.h"
#include "main/collection/Postcard.h"
#include "platform/files/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;
using bench::Folder;

const fs::path& album() {
    static Folder folder;
    // A static's initializer runs once, so the copies are made on the first call and both listings
    // then read the same folder. The callers ask for it before their loops, which keeps the
    // copying out of the timing.
    static const bool filled = [] {
        const fs::path photo = QUORVEL_SOURCE_DIR "/resources/20230330_090428.jpg";
        for (int i = 1; i <= 1000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
            fs::copy_file(photo, folder.path() / name);
        }
        return true;
    }();
    (void)filled;
    return folder.path();
}

void listingWithAnniversaries(benchmark::State& state) {
    const auto folder = files::FileURL::fromPath(album().native());
    const auto calendar = calendar::Calendar::utc();
    // A fixed day keeps the order independent of the clock; the demo photo's name carries the same
    // month and day.
    const json::Date today = *calendar.startOfDay({2025, 3, 30});
    std::size_t first = 0;
    for (auto _ : state) {
        const auto photos = FolderPage::files(folder);
        const auto ordered =
            FolderPage::ordered(photos, RotationOrder::anniversary, 1, today, calendar);
        // The photos counter doubles as a check: it shows the list's length only when the front
        // photo yields a capture date, otherwise 0. front() needs a non-empty list.
        first = FolderPage::captureDate(ordered.front()) ? ordered.size() : 0;
        benchmark::DoNotOptimize(first);
    }
    state.counters["photos"] = double(first);
    // Must match the number of copies made in album(), or the rate is wrong.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(listingWithAnniversaries)->Unit(benchmark::kMillisecond)->Iterations(3);

void lstatListing(benchmark::State& state) {
    const auto folder = files::FileURL::fromPath(album().native());
    for (auto _ : state) {
        auto entries = files::listDirectory(folder);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(lstatListing)->Unit(benchmark::kMicrosecond);

// A postcard of the largest cut-out grid, padded with white space to exactly the cap.
const fs::path& giftFile() {
    static Folder folder;
    static const fs::path path = [] {
        SubjectPixels grid;
        grid.width = grid.height = 192;
        grid.rgba.resize(4 * 192 * 192);
        // The cast keeps the product modulo 256: index 9 gives 279, stored as 23. The alpha bytes
        // vary like the colours.
        for (std::size_t i = 0; i < grid.rgba.size(); ++i) grid.rgba[i] = std::uint8_t(i * 31);
        grid.form = SubjectPixels::Form::mug;
        const Postcard postcard{GiftItem(grid), "Elsin", "Tavin",        "For your shelf",
                                "Mug",          "Love",  CardTheme::desk};
        std::string bytes = postcard.encoded();
        // The spaces go in after the first character, where JSON allows white space if that is an
        // opening bracket. The encoding must not exceed the cap: the unsigned difference would
        // wrap to a huge count and insert would throw.
        bytes.insert(1, Postcard::maxFileBytes - bytes.size(), ' ');
        const fs::path file = folder.path() / "Postcard.quorvel";
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before a reader opens the path.
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }();
    return path;
}

void postcardRead(benchmark::State& state) {
    const fs::path& file = giftFile();
    for (auto _ : state) {
        auto postcard = Postcard::read(file);
        benchmark::DoNotOptimize(postcard);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(Postcard::maxFileBytes));
}
BENCHMARK(postcardRead)->Unit(benchmark::kMicrosecond);

// The file is read once before the loop, so only parsing is timed; what postcardRead takes beyond
// this is the file access and the work on the parsed value.
void jsonParse(benchmark::State& state) {
    const std::string bytes = files::readRegularFile(giftFile(), Postcard::maxFileBytes);
    for (auto _ : state) {
        auto value = json::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(jsonParse)->Unit(benchmark::kMicrosecond);

}  // namespace
