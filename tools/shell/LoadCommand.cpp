// shell load FOLDER [--frames] [--desktop] [--analysis scripted|real] [--skip FILE=REASON]…:
// loads FOLDER as a new album into a throwaway collection and prints the progress texts, a line
// per final photo (file, tab, template, keepsake, joined or framed) and one per skipped photo
// (file, tab, reason). The scripted analysis makes every photo a keepsake but those named by
// --skip, which it skips with the reason of that name ("people", "living", …).
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>

#include "main/shell/controller/SculptorActor.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "testing/shell/HeadlessShell.h"
#include "tools/common/Subcommands.h"

namespace {

using namespace qv;

// The order of the tests decides the word: a template wins over everything, and a photo that
// joined another prints "joined" even if it has a sculpture. It reads the last install, so the
// caller must make sure there is one.
const char* outcome(const Photo& photo, const StageRecorder& stage) {
    if (photo.kind) return "template";
    const auto& joined = stage.installs.back().matched;
    if (std::find(joined.begin(), joined.end(), photo.url) != joined.end()) return "joined";
    return photo.sculpture ? "keepsake" : "framed";
}

// Runs the controller on recorders until the preparation ends, then prints what they hold. Bad
// options return before the controller is built.
int load(const tools::Arguments& a) {
    gfx::ensureGuiApplication();
    const std::string analysisName = a.value("--analysis").value_or("scripted");
    if (analysisName != "scripted" && analysisName != "real")
        return tools::fail("--analysis takes scripted or real");

    std::error_code ignored;
    // The random name keeps runs at the same time from sharing a collection.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("quorvel-shell-" + crypto::Uuid::random().text());
    HeadlessShell shell;
    // Splits at the first "=", so IMG_1.jpg=people files the reason people under IMG_1.jpg. A
    // missing "=" and an unknown reason both end in the same message.
    for (const std::string& skip : a.values("--skip")) {
        const auto equals = skip.find('=');
        const auto reason =
            equals == std::string::npos ? std::nullopt : skipReasonNamed(skip.substr(equals + 1));
        if (!reason) return tools::fail("--skip takes FILE=REASON, e.g. IMG_1.jpg=people");
        shell.analysis.byName[skip.substr(0, equals)].skip = reason;
    }
    int status = 0;
    {
        // This block ends the controller's life before the collection's folder is removed below.
        auto services =
            shell.services(CollectionStore{files::FileURL::fromPath(root.string())},
                           files::FileURL::fromPath(files::resourcesDirectory().string()));
        // The real analysis must replace the scripted one before the services are moved into the
        // controller.
        if (analysisName == "real") services.sculptors = sculptorActors();
        Quorvel controller(std::move(services));
        controller.loader().setIncludeFrames(a.has("--frames"));
        if (a.has("--desktop")) controller.shelf().layout(Quorvel::Mode::desktop, std::nullopt);
        try {
            controller.loader().useFolder(
                files::FileURL::fromPath(std::filesystem::absolute(a.positional[0]).string()),
                std::nullopt);
            // No event loop is running here, so events posted to this thread are delivered only by
            // these calls.
            while (controller.loader().preparation().isRunning())
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        } catch (const std::exception& error) {
            // Only the status is kept, so the progress texts and alerts still print and the folder
            // is still removed.
            status = tools::fail(error.what());
        }
        for (const std::string& text : shell.panel.progressLog) std::printf("%s\n", text.c_str());
        for (const auto& shown : shell.dialogs.shown)
            std::printf("alert: %s\n", shown.alert.message.c_str());
        // Guards outcome(), which reads the last install. Without an install, the skipped photos
        // aren't listed either.
        if (status == 0 && !shell.stage.installs.empty()) {
            for (const Photo& photo : shell.stage.cardState.photos)
                std::printf("%s\t%s\n", std::string(photo.url.lastComponent()).c_str(),
                            outcome(photo, shell.stage));
            for (const auto& skipped :
                 controller.collection().progress(controller.loader().candidates(), {}).skipped)
                std::printf("%s\t%s\n", std::string(skipped.url.lastComponent()).c_str(),
                            skipped.reason.c_str());
        }
    }
    // The error_code overload keeps a failed removal from throwing or changing the status.
    std::filesystem::remove_all(root, ignored);
    return status;
}

// The one required positional is what lets load() read positional[0] without a check. Options
// marked true take a value.
const tools::Registration loadCommand{
    {.name = "load",
     .usage = "FOLDER [--frames] [--desktop] [--analysis scripted|real] [--skip FILE=REASON]...",
     .positional = 1,
     .options = {{"--frames"}, {"--desktop"}, {"--analysis", true}, {"--skip", true}},
     .run = load}};

}  // namespace
