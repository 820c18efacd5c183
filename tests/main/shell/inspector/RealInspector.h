#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <string>

#include "main/pages/PhotoInspector.h"
#include "testing/shell/HeadlessShell.h"
#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/controller/SculptorActor.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "tests/platform/files/TempFolder.h"

namespace qv::test {

inline const std::string kPhotos = QUORVEL_TEST_PHOTOS_DIR "/python3-skimage/";

// The controller on the headless shell with the real analysis (the vision models) and the lights
// and templates of the prepared demo stage, opening inspector pages as the application does.
class RealInspector : public ::testing::Test {
protected:
    RealInspector() {
        const Stage& prepared = stage();
        shell.stage.root = prepared.models.root;
        shell.stage.templateModels = prepared.templates;
        Quorvel::Services services =
            shell.services(CollectionStore{temp.url("Collection")}, resources());
        services.sculptors = sculptorActors();
        app = std::make_unique<Quorvel>(std::move(services));
    }
    ~RealInspector() override {
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static files::FileURL resources() {
        return files::FileURL::fromPath(files::resourcePath("Vaveduze.glb").parent_path().string());
    }
    // Prepared once: its lights and the built-in keepsakes' models.
    static const Stage& stage() {
        static const Stage* prepared = [] {
            auto* made = new Stage;
            const auto folder = resources().filesystemPath();
            made->prepare(folder, recipeTemplates(folder));
            return made;
        }();
        return *prepared;
    }

    // The page of a photo, its analysis (if any) finished.
    PhotoInspector& open(const std::string& path, const std::string& title) {
        page.reset(app->photoPage(files::FileURL::fromPath(path), title, {}));
        if (!page) throw std::runtime_error(path + " opened no page");
        settle();
        return inspector();
    }
    PhotoInspector& inspector() const { return *static_cast<PhotoInspector*>(page->content()); }
    void settle() const {
        QElapsedTimer clock;
        clock.start();
        while (inspector().isPreviewing() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::string status() const { return inspector().statusText().toStdString(); }

    TempFolder temp;
    HeadlessShell shell;
    std::unique_ptr<Quorvel> app;
    std::unique_ptr<DetailPage> page;
};

}  // namespace qv::test
