/*
 * Swaps the stage's contents for a new set of photos. install first builds one hidden figure per
 * photo, in photo order, and then hands them to replaceFigures, which exchanges the scene's nodes.
 * The card and shelf views follow last, so a missing template throws before the stage has changed.
 */
#include <QString>
#include <stdexcept>

#include "main/shell/Stage.h"

namespace qv {

void Stage::replaceFigures(std::vector<std::shared_ptr<scene::Node>> next) {
    for (const auto& node : figures) {
        if (node) node->removeFromParent();
    }
    figures = std::move(next);
    for (const auto& node : figures) models.root->addChild(node);
}

void Stage::install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                    const std::map<files::FileURL, std::shared_ptr<scene::Node>>& matched) {
    std::vector<std::shared_ptr<scene::Node>> next;
    for (const Photo& photo : photos) {
        std::shared_ptr<scene::Node> model;
        // A photo's kind wins over a joined model, which wins over its own sculpture. Templates
        // and sculptures are cloned, but a joined node is handed on as it is.
        if (photo.kind) {
            const auto found = templates.find(*photo.kind);
            if (found == templates.end() || !found->second) {
                throw std::logic_error("the stage's templates are not prepared");
            }
            model = found->second->clone();
        } else if (const auto joined = matched.find(photo.url); joined != matched.end()) {
            model = joined->second;
        } else if (photo.sculpture && photo.sculpture->model) {
            model = photo.sculpture->model->clone();
        }
        // A photo without a keepsake stands as an empty figure here; its framed-photo model is
        // the controller's.
        auto figure = model ? Stage::figure(std::move(model)) : scene::Node::make();
        figure->setHidden(true);
        next.push_back(std::move(figure));
    }
    replaceFigures(std::move(next));

    album.photos = photos;
    album.albumName = title;
    album.isDemo = demo;
    album.setNeedsDisplay();
    shelf.photos = photos;
    shelf.plaqueText = plaqueText(title, demo);
    shelf.setNeedsDisplay();
}

std::string Stage::plaqueText(const std::string& title, bool demo) {
    // Other titles, and this one outside the demo, are put in upper case, such as "Summer" to
    // "SUMMER".
    if (demo && title == "Japan 2023") return "JAPAN · 2023";
    return QString::fromStdString(title).toUpper().toStdString();
}

}  // namespace qv
