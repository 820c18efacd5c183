// The album load of a 200-photo folder whose page is three copies of the demo photos (built-in
// keepsakes, so no analysis runs), beside building that page alone: what the controller adds to
// the page build.
#include <benchmark/benchmark.h>

#include <QImage>
#include <filesystem>

#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "testing/shell/HeadlessShell.h"

namespace {

using namespace qv;

// Built during static initialisation, before any benchmark runs, so the Folder constructor can
// copy from it.
const files::FileURL resources = files::FileURL::fromPath(files::resourcesDirectory().string());

// 197 small photos after three demo copies that come first by name.
struct Folder {
    // The random part gives each run its own directory, so runs at the same time don't mix their
    // files.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quorvel-load-bench-" + crypto::Uuid::random().text());
    Folder() {
        gfx::ensureGuiApplication();
        std::filesystem::create_directories(path);
        const char* demos[] = {"20230330_090428.jpg", "20230402_173054.jpg", "20230330_162856.jpg"};
        for (int i = 0; i < 3; ++i)
            std::filesystem::copy_file(resources.appending(demos[i]).filesystemPath(),
                                       path / ("0000_" + std::to_string(i) + ".jpg"));
        // Red equals i, so no two images share a colour: the first is (0, 100, 200), the last
        // (196, 100, 102).
        QImage image(64, 48, QImage::Format_RGB32);
        for (int i = 0; i < 197; ++i) {
            image.fill(qRgb(i, 100, 200 - i / 2));
            image.save(
                QString::fromStdString((path / ("photo_" + std::to_string(i) + ".png")).string()));
        }
    }
    ~Folder() {
        // With the error_code overload a failed removal is ignored; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    files::FileURL url() const { return files::FileURL::fromPath(path.string()); }
};

const Folder& folder() {
    // Made on the first call and shared by both benchmarks, which call this before their loops so
    // that writing the files is not timed; removed at program exit.
    static const Folder made;
    return made;
}

void BM_PageBuild(benchmark::State& state) {
    const files::FileURL url = folder().url();
    const RotationOptions options;
    for (auto _ : state) {
        // Listing the directory is inside the loop, so its cost counts towards the page build.
        FolderPage page(url, FolderPage::list(url), std::nullopt, resources, options,
                        FolderPage::Today::system());
        benchmark::DoNotOptimize(page.photos.data());
    }
}
BENCHMARK(BM_PageBuild)->Unit(benchmark::kMillisecond);

void BM_ControllerLoad(benchmark::State& state) {
    const files::FileURL url = folder().url();
    // A sibling of the photo folder, not a child, so nothing stored there can turn up in the
    // album's listing.
    const std::filesystem::path root =
        folder().path.parent_path() / (folder().path.filename().string() + "-collection");
    HeadlessShell shell;
    // Declared after the shell whose services it is given, so it is destroyed first.
    Quorvel controller(
        shell.services(CollectionStore{files::FileURL::fromPath(root.string())}, resources));
    const StageRecorder& stage = shell.stage;
    const ShelfAlbum album(crypto::Uuid::random(), "Bench", ShelfAlbum::Source::folder(url), 1);
    for (auto _ : state) {
        controller.loader().load(album, false, false, false, std::nullopt);
        // Read straight after load() returns: the page must already hold three photos with no
        // preparation running, otherwise the timing would leave work out.
        if (stage.cardState.photos.size() != 3 || controller.loader().preparation().isRunning())
            state.SkipWithError("the page is not the three demo copies");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_ControllerLoad)->Unit(benchmark::kMillisecond);

}  // namespace
