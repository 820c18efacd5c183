#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "main/collection/GiftItem.h"
#include "platform/scene/Node.h"
#include "tools/common/Subcommands.h"

namespace qv {
class Stage;
}

namespace qv::snapshot {

// The side of each of a contact sheet's four views, in pixels.
constexpr int sheetTile = 512;

// What a model subcommand makes: the model to photograph, or why there is none.
using ModelOrError = std::variant<std::shared_ptr<scene::Node>, std::string>;

// A subcommand that builds a model from its inputs and writes it as a contact sheet to the
// last positional argument, OUT.png. Each subcommand registers itself in its own file:
//
//     static const ModelRegistration r{{.name = "glb", .inputs = "FILE", .inputCount = 1,
//                                       .model = [](const tools::Arguments& a) { ... }}};
struct ModelCommand {
    std::string name;
    std::string inputs;  // usage text of the arguments before OUT.png
    std::size_t inputCount = 0;
    std::vector<tools::Option> options = {};
    // Sees the inputs as positional[0 … inputCount − 1].
    std::function<ModelOrError(const tools::Arguments&)> model = nullptr;
};

struct ModelRegistration {
    explicit ModelRegistration(ModelCommand command);
};

// A gift item's miniature as the book shows it: its scene at 320 × 320 through its camera, lit
// and made from the prepared demo stage; or why there is none.
std::variant<QImage, std::string> giftSnapshot(const GiftItem& item);

// The folder of the application's resources (the demo photos, recipes and model).
std::filesystem::path resourcesFolder();
// Prepares the stage with the demo keepsakes' templates from the resources; the reason when it
// can't.
std::optional<std::string> prepareDemoStage(Stage& stage);

// Finite numbers separated by commas ("0.2,1,3.5"); nothing for any other text.
std::optional<std::vector<double>> numberList(const std::string& list);

// Writes a picture as PNG; false with the reason printed when it can't.
bool writePNG(const QImage& image, const std::string& path);
// The widget application, made unless one runs; false when another kind of application runs.
bool ensureWidgetApplication();

}  // namespace qv::snapshot
