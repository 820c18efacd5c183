/*
 * Fills the stage with one 3D figure per photo and later swaps the model inside figures that
 * already stand. Installing builds the whole new set first and only then replaces the old nodes
 * and the 2D layers' data. It also records each figure's kind and content node, and replacing a
 * template uses that record to find the figures to change.
 */
#include <QString>
#include <array>

#include "main/look/Strings.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/FileError.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Material.h"

namespace qv {

namespace {

std::shared_ptr<scene::Material> finish(scene::LightingModel model) {
    auto material = scene::Material::make();
    material->lightingModel = model;
    return material;
}

// A photo without a keepsake stands on the shelf as a framed print: outer and inner frame, mat
// and the thumbnail, one unit high around the origin, stacked towards the viewer.
std::shared_ptr<scene::Node> framedPhoto(const Photo& photo) {
    // The height is fixed at 1, so only the width follows the photo: a 3:2 thumbnail gives 1.5,
    // and an outer frame of 1.63 by 1.13.
    const double a = photo.thumbnailSize.width / photo.thumbnailSize.height;
    struct Layer {
        double grow, length;
        int r, g, b;
        double z;
    };
    // With each box centred on its z, the front faces lie at 0.043, 0.061 and 0.07, so the mat
    // shows inside the inner frame and the picture plane at 0.072 stays just in front of it.
    static constexpr std::array<Layer, 3> layers{{
        {0.13, 0.086, 151, 92, 60, 0},
        {0.11, 0.042, 226, 177, 120, 0.04},
        {0.073, 0.02, 255, 248, 235, 0.06},
    }};
    auto frame = scene::Node::make();
    for (const Layer& layer : layers) {
        auto geometry = scene::Geometry::box(a + layer.grow, 1 + layer.grow, layer.length, 0.012);
        auto material = finish(scene::LightingModel::blinn);
        material->diffuse.set(
            scene::Color::sRGB(layer.r / 255.0, layer.g / 255.0, layer.b / 255.0));
        geometry->setMaterials({std::move(material)});
        auto node = scene::Node::make(std::move(geometry));
        node->setPosition({0, 0, layer.z});
        frame->addChild(node);
    }
    auto picture = scene::Geometry::plane(a, 1);
    auto material = finish(scene::LightingModel::constant);
    material->diffuse.set(photo.thumbnail);
    picture->setMaterials({std::move(material)});
    auto node = scene::Node::make(std::move(picture));
    node->setPosition({0, 0, 0.072});
    frame->addChild(node);
    return frame;
}

// The first model that applies: the built-in keepsake's template, the photo's joined model, its
// keepsake, else the framed print.
std::shared_ptr<scene::Node> model(
    const Photo& photo, const std::map<Keepsake, std::shared_ptr<scene::Node>>& templates,
    const std::map<files::FileURL, std::shared_ptr<scene::Node>>& matched) {
    // A missing or null template falls through to the next choice. Templates and keepsakes are
    // cloned because they serve again later; the joined model is used as it is.
    if (photo.kind) {
        const auto found = templates.find(*photo.kind);
        if (found != templates.end() && found->second) return found->second->clone();
    }
    if (const auto joined = matched.find(photo.url); joined != matched.end() && joined->second) {
        return joined->second;
    }
    if (photo.sculpture && photo.sculpture->model) return photo.sculpture->model->clone();
    return framedPhoto(photo);
}

}  // namespace

// The old nodes leave the scene before the list that names them is overwritten. The caller has to
// make sure that the scene has a root.
void Stage::replaceFigures(std::vector<std::shared_ptr<scene::Node>> next) {
    for (const auto& node : figures) {
        if (node) node->removeFromParent();
    }
    figures = std::move(next);
    for (const auto& node : figures) models.root->addChild(node);
}

void Stage::install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                    const std::map<files::FileURL, std::shared_ptr<scene::Node>>& matched) {
    if (!models.root) throw files::FileError(files::FileError::Code::unknown);
    // Every figure is made before anything changes, so a model without height changes nothing.
    std::vector<std::shared_ptr<scene::Node>> next;
    std::vector<Installed> installed;
    for (const Photo& photo : photos) {
        auto figure = Stage::figure(model(photo, templates, matched));
        // New figures start out hidden, so installing alone does not show them.
        figure->setHidden(true);
        // The figure's first child holds the normalised model; it is kept so that a later template
        // can be put into the same figure.
        installed.push_back({photo.kind, figure->childNodes().front()});
        next.push_back(std::move(figure));
    }
    replaceFigures(std::move(next));
    installed_ = std::move(installed);

    album.photos = photos;
    album.albumName = title;
    album.isDemo = demo;
    album.setNeedsDisplay();
    shelf.photos = photos;
    shelf.plaqueText = plaqueText(title, demo);
    shelf.setNeedsDisplay();
}

void Stage::replaceTemplate(Keepsake kind, std::shared_ptr<scene::Node> model) {
    if (!model) return;
    try {
        // A trial run whose result is dropped: it throws for a model without height before the
        // template or any figure has been touched.
        Stage::figure(model->clone());
    } catch (const files::FileError&) {
        return;  // no height: the figures keep the model they have
    }
    templates[kind] = model;
    for (const Installed& figure : installed_) {
        // Photos without a kind never match, so joined models, keepsakes and framed prints are
        // left alone.
        if (figure.kind != kind || !figure.content) continue;
        // A fresh figure's normalised content moves into the one that stands.
        const auto fresh = Stage::figure(model->clone())->childNodes().front();
        // Iterates over a copy of the list, because removing a child changes the original.
        for (const auto& child : std::vector(figure.content->childNodes()))
            child->removeFromParent();
        for (const auto& child : std::vector(fresh->childNodes())) figure.content->addChild(child);
        // Pivot and scale belong to the new model's normalisation and must move along with its
        // children. The figure node around them stays, and with it its place and visibility.
        figure.content->setPivot(fresh->pivot());
        figure.content->setScale(fresh->scale());
    }
    models.setNeedsDisplay();
}

std::string Stage::plaqueText(const std::string& title, bool demo) {
    if (demo && title == "Japan 2023") return "JAPAN · 2023";
    return look::qstring(title).toUpper().toStdString();
}

}  // namespace qv
