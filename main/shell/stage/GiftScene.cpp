/*
 * Builds a gift's scene in one pass through the constructor. The switch turns the item into a
 * model and a width-to-height aspect, and the steps after it derive the shelf size, the posed
 * figure and the camera's scale from them. An item that gives no usable model or aspect throws
 * before anything is added to the root.
 */
#include "main/shell/stage/GiftScene.h"
#include "main/keepsakes/objects/TurnedObject.h"

#include <algorithm>
#include <cmath>

#include "main/keepsakes/dioramas/measured/MeasuredObject.h"
#include "main/keepsakes/objects/Dispatch.h"
#include "main/core/TurnedProfile.h"
#include "main/keepsakes/charms/SceneCharm.h"
#include "main/shell/stage/Stage.h"
#include "platform/files/FileError.h"
#include "platform/scene/Camera.h"

namespace qv {

namespace {

[[noreturn]] void unusable() {
    throw files::FileError(files::FileError::Code::corruptFile);
}

// Width over height of the model as built; a flat model counts as 0.001 high.
double boxAspect(const scene::Node& model) {
    const geo::Vec3d size = model.boundingBox().size();
    return size.x / std::max(size.y, 0.001);
}

// A made-up miniature's height: 164 points wide at most, 226 high at most.
double shelfHeight(double aspect) {
    // An aspect of 2 gives 82 high and 164 wide; 0.5 would give 328, so the height stops at 226
    // and the width becomes 113.
    return std::min(164 / aspect, 226.0);
}

}  // namespace

GiftScene::GiftScene(const GiftItem& item, const Templates& templates,
                     const scene::Node* stageScene) {
    std::shared_ptr<scene::Node> model;
    double aspect = 1;
    double tilt = 0.14;
    yaw = -0.2;
    switch (item.kind()) {
        case GiftItem::Case::prepared: {
            const Keepsake kind = *item.get<Keepsake>();
            const auto found = templates.find(kind);
            if (found == templates.end() || !found->second) unusable();
            // A copy is posed, so the stage's template stays as it is for the next gift.
            model = found->second->clone();
            // The built-in keepsakes stand at their shelf sizes.
            static constexpr struct {
                double width, height, yaw;
            } sizes[] = {{119, 177, -0.44}, {168, 253, -0.16}, {156, 299, -0.29}};
            // The row is chosen by the enum's numeric value, so the rows must follow the order of
            // Keepsake, and a new keepsake needs a row of its own.
            const auto& size = sizes[std::size_t(kind)];
            aspect = size.width / size.height;
            height = size.height;
            yaw = size.yaw;
            break;
        }
        case GiftItem::Case::subject: {
            const SubjectPixels& pixels = *item.get<SubjectPixels>();
            model = qv::model(pixels, std::nullopt);
            if (!model) unusable();
            // Without a form the pixel grid gives the proportions; with one, the built model's box
            // does.
            if (!pixels.form) {
                aspect = double(pixels.width) / double(pixels.height);
            } else {
                aspect = boxAspect(*model);
                // A postcard is turned almost face on, with less tilt and yaw than the other
                // gifts.
                if (*pixels.form == SubjectPixels::Form::postcard) {
                    tilt = 0.08;
                    yaw = -0.07;
                }
            }
            break;
        }
        case GiftItem::Case::profile: {
            const TurnedProfile& profile = *item.get<TurnedProfile>();
            // Checked before the model is built and before the profile's width and height are used
            // for the aspect.
            if (!profile.valid()) unusable();
            model = turnedModel(profile);
            if (!model) unusable();
            aspect = double(profile.width) / double(profile.height);
            break;
        }
        case GiftItem::Case::charm:
            model = item.get<SceneCharm>()->model();
            aspect = boxAspect(*model);
            break;
        case GiftItem::Case::fitted: {
            const MeasuredObject& fit = *item.get<MeasuredObject>();
            if (!fit.valid()) unusable();
            model = fit.model();
            if (!model) unusable();
            aspect = boxAspect(*model);
            break;
        }
    }
    // Written as a negation so that NaN fails too. Zero, negative and infinite aspects are also
    // refused, before shelfHeight divides by the value.
    if (!(aspect > 0) || !std::isfinite(aspect)) unusable();
    // Prepared keepsakes already have their height from the table, and multiplying it by the
    // aspect gives back the table's width.
    if (item.kind() != GiftItem::Case::prepared) height = shelfHeight(aspect);
    width = height * aspect;

    figure = Stage::figure(std::move(model));
    figure->setEulerAngles({tilt, yaw, 0});
    root->addChild(figure);
    // Only direct children that carry a light are taken, as clones, so the stage keeps its own.
    if (stageScene)
        for (const auto& child : stageScene->childNodes())
            if (child->light()) root->addChild(child->clone());

    auto lens = scene::Camera::make();
    lens->usesOrthographicProjection = true;
    // The view widens with the figure: an aspect of 2 gives 1.24, while anything below about 0.95
    // stays at 0.59.
    lens->orthographicScale = std::max(0.62 * aspect, 0.59);
    camera->setCamera(std::move(lens));
    camera->setPosition({0, 0, 4});
    root->addChild(camera);
}

}  // namespace qv
