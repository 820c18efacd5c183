// Opening the collection book over the demo album and painting it once, which draws its three
// 320 × 320 keepsake pictures, beside three bare renders of the same gift scenes: what the book
// adds to its pictures. The renderer needs a display (run it under Xvfb).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/pages/PagesBench.h"
#include "main/pages/BookSpread.h"
#include "main/shell/panel/StageHost.h"
#include "main/shell/stage/GiftScene.h"
#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/render/Renderer.h"
#include "testing/shell/HeadlessShell.h"

namespace {

using namespace qv;

// The benchmark's one QApplication, whichever benchmark asks first.
// The demo album loaded once on the real stage, in a throwaway collection.
struct Demo {
    std::filesystem::path resources = files::resourcePath("Vaveduze.glb").parent_path();
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("quorvel-book-bench-" + crypto::Uuid::random().text());
    Stage stage;
    StageHost host{stage};
    HeadlessShell shell;
    std::unique_ptr<Quorvel> app;

    Demo() {
        stage.prepare(resources, recipeTemplates(resources));
        Quorvel::Services services =
            shell.services(CollectionStore{files::FileURL::fromPath(root.string())},
                           files::FileURL::fromPath(resources.string()), host);
        app = std::make_unique<Quorvel>(std::move(services));
        app->commands().loadDemo();
        while (app->loader().preparation().isRunning()) QCoreApplication::processEvents();
    }
    ~Demo() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Demo& demo() {
    bench::application();
    static Demo* made = new Demo;
    return *made;
}

void BM_BookOpen(benchmark::State& state) {
    Demo& d = demo();
    QImage canvas(820, 508, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        d.app->setPhotoWasEdited(true);  // a new book, with new entries, every time
        d.app->openBook(std::nullopt);
        BookSpread spread(d.shell.pages.book);
        QCoreApplication::processEvents();
        spread.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    d.shell.pages.closeAll();
}
BENCHMARK(BM_BookOpen)->Unit(benchmark::kMillisecond);

void BM_ThreeGiftSceneRenders(benchmark::State& state) {
    Demo& d = demo();
    auto renderer = render::Renderer::create(1);
    if (!renderer) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        for (const Keepsake keepsake : {Keepsake::lantern, Keepsake::pagoda, Keepsake::gundam}) {
            const GiftScene scene(GiftItem(keepsake), d.host.templates(), d.host.sceneRoot().get());
            auto image = renderer->render(*scene.root, *scene.camera, 320, 320, 4);
            benchmark::DoNotOptimize(image);
        }
    }
}
BENCHMARK(BM_ThreeGiftSceneRenders)->Unit(benchmark::kMillisecond);

}  // namespace
