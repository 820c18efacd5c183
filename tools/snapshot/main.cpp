// snapshot: renders a keepsake model to a PNG contact sheet of four views, so that anyone can
// look at what a builder makes.
#include <QImageWriter>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "tools/snapshot/Commands.h"
#include "tools/snapshot/ContactSheet.h"

namespace {

using namespace qv::snapshot;

struct Command {
    const char* name;
    const char* inputs;  // usage text of the arguments before OUT.png
    std::size_t inputCount;
    std::function<ModelOrError(std::span<const std::string>)> model;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> list{
        {"relief", "IMAGE", 1, reliefModel},
        {"miniature", "lantern|pagoda", 1, miniatureModel},
        {"recipe", "FILE PHOTO", 2, recipeModel},
        {"glb", "FILE", 1, glbModel},
    };
    return list;
}

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& c : commands()) {
        std::fprintf(stderr, "  snapshot %s %s OUT.png\n", c.name, c.inputs);
    }
    return 2;
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "snapshot: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string name = argv[1];
    const Command* command = nullptr;
    for (const auto& c : commands()) {
        if (name == c.name) command = &c;
    }
    if (!command) return usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    if (args.size() != command->inputCount + 1) return usage();
    const std::string out = args.back();
    args.pop_back();

    if (!qv::render::ensureGuiApplication()) return fail("no GUI application could be started");
    ModelOrError result = command->model(args);
    if (const auto* reason = std::get_if<std::string>(&result)) return fail(*reason);
    const auto& model = std::get<std::shared_ptr<qv::scene::Node>>(result);

    auto renderer = qv::render::Renderer::create(0);
    if (!renderer) return fail("no OpenGL 3.3 context (is a display reachable? try xvfb-run -a)");
    auto sheet = contactSheet(model, *renderer, 512);
    if (!sheet) return fail("the model could not be rendered");
    QImageWriter writer(QString::fromStdString(out), "png");
    if (!writer.write(*sheet)) {
        return fail(out + ": " + writer.errorString().toStdString());
    }
    return 0;
}
