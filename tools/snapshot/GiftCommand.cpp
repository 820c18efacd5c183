#include <QImage>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "main/collection/Postcard.h"
#include "main/shell/stage/GiftScene.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"
#include "tools/common/Subcommands.h"
#include "tools/snapshot/Commands.h"

namespace qv::snapshot {

std::variant<QImage, std::string> giftSnapshot(const GiftItem& item) {
    const auto resources = files::resourcePath("Vaveduze.glb").parent_path();
    Stage stage;
    try {
        // The built-in lantern and pagoda; the gundam from the GLB model.
        stage.prepare(resources, [](Keepsake) { return std::shared_ptr<scene::Node>(); });
    } catch (const std::exception& e) {
        return std::string("the stage can't be prepared: ") + e.what();
    }
    std::optional<GiftScene> scene;
    try {
        scene.emplace(item, stage.templates, stage.models.root.get());
    } catch (const std::exception& e) {
        return std::string("the gift has no miniature: ") + e.what();
    }
    auto renderer = render::Renderer::create(0);
    if (!renderer) return std::string("no OpenGL 3.3 context (is there a display?)");
    const auto image = renderer->render(*scene->root, *scene->camera, 320, 320);
    if (!image) return std::string("the miniature could not be rendered");
    return image->qimage().copy();
}

namespace {

// `snapshot gift GIFT OUT.png`: the gift file's miniature as the book shows it, its own scene
// seen through its camera at 320 × 320, lit by the prepared demo stage's lights and made from
// its templates.
int gift(const tools::Arguments& arguments) {
    gfx::ensureGuiApplication();
    std::optional<Postcard> postcard;
    try {
        postcard = Postcard::read(arguments.positional[0]);
    } catch (const std::exception& e) {
        return tools::fail(arguments.positional[0] + ": " + e.what());
    }
    const auto picture = giftSnapshot(postcard->item);
    if (const auto* failure = std::get_if<std::string>(&picture)) return tools::fail(*failure);
    return writePNG(std::get<QImage>(picture), arguments.positional[1]) ? 0 : 1;
}

const tools::Registration registration{{
    .name = "gift",
    .usage = "GIFT OUT.png",
    .positional = 2,
    .run = gift,
}};

}  // namespace
}  // namespace qv::snapshot
