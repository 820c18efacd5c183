#pragma once

#include <map>
#include <memory>

#include "main/collection/GiftItem.h"
#include "platform/scene/Node.h"

namespace qv {

// The miniature of a gift as the shelf, the book and the gift viewer show it: its own scene (a
// clear background), the normalised figure tilted and turned, the stage's lights and an
// orthographic camera, and its size on the shelf in design points. Built once, on the main
// thread; two scenes of one item share nothing that changes.
struct GiftScene {
    using Templates = std::map<Keepsake, std::shared_ptr<scene::Node>>;

    // `templates`: the stage's built-in keepsakes; `stageScene`: the root of the stage's 3D
    // scene, whose light-carrying children are cloned (none: no lights). Throws the corrupt-file
    // files::FileError when the item makes no model (a missing template, a grid or profile
    // without a model, an invalid fit) or the model has no height.
    GiftScene(const GiftItem& item, const Templates& templates, const scene::Node* stageScene);

    std::shared_ptr<scene::Node> root = scene::Node::make();
    std::shared_ptr<scene::Node> camera = scene::Node::make();
    std::shared_ptr<scene::Node> figure;
    double width = 0;
    double height = 0;
    double yaw = 0;
};

}  // namespace qv
