// snapshot: renders what a builder makes to a PNG (a contact sheet of four views for a model),
// so that anyone can look at it. Each subcommand lives in a file of its own.
#include <QApplication>
#include <QImageWriter>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "main/shell/stage/RecipeTemplates.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/ContactSheet.h"

namespace qv::snapshot {

// Finds the folder by resolving one file known to sit in it and dropping the file name, so that
// file must stay beside the other resources.
std::filesystem::path resourcesFolder() {
    return files::resourcePath("Vaveduze.glb").parent_path();
}

// An empty result means the stage is ready; a string is the reason it isn't. Exceptions derived
// from std::exception become that string, so callers test the result instead of catching.
std::optional<std::string> prepareDemoStage(Stage& stage) {
    const std::filesystem::path resources = resourcesFolder();
    try {
        stage.prepare(resources, recipeTemplates(resources));
    } catch (const std::exception& e) {
        return std::string("the demo stage can't be prepared: ") + e.what();
    }
    return std::nullopt;
}

// Parses comma-separated numbers, all or nothing: one bad item discards the whole list. "1,2.5"
// gives {1, 2.5}, while "", "1," and "1,,2" give nullopt, because an empty item isn't a number.
std::optional<std::vector<double>> numberList(const std::string& list) {
    std::vector<double> out;
    std::size_t start = 0;
    // The test is <= so that the empty item after a trailing comma is still looked at: for "1,"
    // start becomes 2, equal to the size, and the parse there fails.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        double value = 0;
        const auto [ptr, error] = std::from_chars(list.data() + start, list.data() + end, value);
        // The pointer check refuses leftovers such as "3x", and isfinite refuses "inf" and "nan",
        // which from_chars accepts.
        if (error != std::errc() || ptr != list.data() + end || !std::isfinite(value))
            return std::nullopt;
        out.push_back(value);
        start = end + 1;
    }
    return out;
}

bool writePNG(const QImage& image, const std::string& path) {
    QImageWriter writer(QString::fromStdString(path), "png");
    if (writer.write(image)) return true;
    tools::fail(path + ": " + writer.errorString().toStdString());
    return false;
}

bool ensureWidgetApplication() {
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals. An application that already exists is kept, and the result is false if it isn't
    // a QApplication.
    static int argc = 1;
    static char name[] = "snapshot";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

ModelRegistration::ModelRegistration(ModelCommand command) {
    const std::size_t inputCount = command.inputCount;
    auto model = std::move(command.model);
    // The usage text is built before the name and options are moved into the registration below.
    std::string usage = command.inputs + (command.inputs.empty() ? "" : " ") + "OUT.png";
    for (const tools::Option& option : command.options)
        usage += " [" + option.name + (option.takesValue ? " VALUE]" : "]");
    tools::Registration{{
        .name = std::move(command.name),
        .usage = std::move(usage),
        .positional = inputCount + 1,
        .options = std::move(command.options),
        .run =
            [inputCount, model](const tools::Arguments& arguments) {
                // The output path follows the inputs: with two inputs, three positionals are
                // required and the path is positional[2].
                const std::string& out = arguments.positional[inputCount];
                if (!gfx::ensureGuiApplication()) {
                    return tools::fail("no GUI application could be started");
                }
                ModelOrError result = model(arguments);
                if (const auto* reason = std::get_if<std::string>(&result)) {
                    return tools::fail(*reason);
                }
                const auto& node = std::get<std::shared_ptr<scene::Node>>(result);
                auto renderer = render::Renderer::create(0);
                if (!renderer) {
                    return tools::fail(
                        "no OpenGL 3.3 context (is a display reachable? try xvfb-run -a)");
                }
                auto sheet = contactSheet(node, *renderer, sheetTile);
                if (!sheet) return tools::fail("the model could not be rendered");
                // writePNG has already reported its own failure, so only the exit code is left to
                // set.
                return writePNG(*sheet, out) ? 0 : 1;
            },
    }};
}

}  // namespace qv::snapshot

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("snapshot", argc, argv);
}
