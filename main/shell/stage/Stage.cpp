/*
 * Builds the scene once, then lays it out afresh for each moment of a playback. prepare() creates
 * the root, the camera and the templates and ends by installing the demo album. From then on
 * display() turns a Reveal into one lift per photo, which drives the card, the photo layer and the
 * figures; lifts and figures are paired by index alone. A figure's transform is split over two
 * nodes: figure() normalises the model on the inner one, and position() writes the pose to the
 * outer one.
 */
#include "main/shell/stage/Stage.h"

#include <algorithm>
#include <array>
#include <future>
#include <stdexcept>
#include <utility>

#include "main/recipes/Miniatures.h"
#include "platform/glb/GLBLoader.h"
#include "platform/files/FileError.h"
#include "platform/geometry/Matrix.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Light.h"

namespace qv {

using geo::Vec3d;

void PhotoLift::setLift(std::optional<Lift> lift) {
    // The old lift counts as well as the new one, since going from a lift to none has to wipe what
    // was painted.
    const bool changed = lift_ || lift;
    lift_ = std::move(lift);
    if (changed) setNeedsDisplay();
}

Stage::Stage(geo::Rect frame, std::shared_ptr<const scene::Clock> clock)
    : frame(frame), models(std::move(clock)) {
    album.frame = {{56, 105}, {756, 400}};
}

void Stage::addLights() {
    struct Spec {
        scene::LightType type;
        int r, g, b;
        double intensity;
        Vec3d position;
    };
    static constexpr std::array<Spec, 4> lights{{
        {scene::LightType::ambient, 229, 237, 255, 410, {0, 1, 1}},
        {scene::LightType::directional, 255, 237, 207, 960, {-4, 7, 5}},
        {scene::LightType::directional, 211, 228, 255, 340, {5, 1, 4}},
        {scene::LightType::directional, 255, 241, 224, 720, {3, 4, -5}},
    }};
    for (const Spec& spec : lights) {
        auto light = scene::Light::make(spec.type);
        light->color = scene::Color::sRGB(spec.r / 255.0, spec.g / 255.0, spec.b / 255.0);
        light->intensity = spec.intensity;
        auto node = scene::Node::make();
        node->setLight(std::move(light));
        // Set before look(), which aims the node at the origin from where it stands.
        node->setPosition(spec.position);
        node->look({0, 0, 0});
        models.root->addChild(node);
    }
}

void Stage::prepare(const std::filesystem::path& resources, const TemplateBuilder& architecture) {
    shelf.frame = bounds;
    models.frame = bounds;
    models.root = scene::Node::make();
    models.samples = 4;

    auto camera = scene::Camera::make();
    camera->usesOrthographicProjection = true;
    // Half the design height: with the camera at (620, 320) the view spans scene y 0 to 640, so
    // one scene unit is one design point.
    camera->orthographicScale = 320;
    camera->zFar = 3200;
    models.pointOfView = scene::Node::make();
    models.pointOfView->setCamera(std::move(camera));
    models.pointOfView->setPosition({620, 320, 1400});
    models.root->addChild(models.pointOfView);
    addLights();
    photoLift.frame = bounds;

    const auto built = [&](Keepsake kind, std::shared_ptr<scene::Node> (*fallback)()) {
        // An empty `architecture` and one that returns null both lead to the fallback.
        std::shared_ptr<scene::Node> model = architecture ? architecture(kind) : nullptr;
        templates[kind] = model ? std::move(model) : fallback();
    };
    built(Keepsake::lantern, &Miniatures::lantern);
    built(Keepsake::pagoda, &Miniatures::pagoda);
    templates[Keepsake::gundam] = glb::load(resources / "Vaveduze.glb");
    // Comes last because the demo's figures are clones of the templates filled in above.
    showDemo(resources);
}

std::vector<Photo> Stage::demoPhotos(const std::filesystem::path& resources) {
    static constexpr std::array<std::pair<Keepsake, const char*>, 3> files{{
        {Keepsake::lantern, "20230330_090428.jpg"},
        {Keepsake::pagoda, "20230402_173054.jpg"},
        {Keepsake::gundam, "20230330_162856.jpg"},
    }};
    // Three camera photos decoded one after another were most of the launch before the card's
    // first frame: each is read on a thread of its own.
    std::vector<std::future<Photo>> reads;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // `resources` can be captured by reference because a future from std::async waits for its
        // thread when destroyed, so no read outlives this call even if one throws. The loop's own
        // values are copied, as they change while the threads run.
        reads.push_back(std::async(std::launch::async, [&resources, i, kind = files[i].first,
                                                        name = files[i].second] {
            return Photo(files::FileURL::fromPath((resources / name).string()), std::int64_t(i),
                         3, kind);
        }));
    }
    std::vector<Photo> photos;
    // Collected in launch order, so the photos keep the order of `files` whichever read ends
    // first; a failed read rethrows here.
    for (auto& read : reads) photos.push_back(read.get());
    return photos;
}

void Stage::showDemo(const std::filesystem::path& resources) {
    install(demoPhotos(resources), "Japan 2023", true);
}

void Stage::display(const Reveal& reveal) {
    const double t = reveal.time, n = double(reveal.count);

    // The nodes have to leave their parent too: clearing the map alone would keep the figures in
    // the scene.
    for (const auto& [place, node] : giftFigures) {
        if (node) node->removeFromParent();
    }
    giftFigures.clear();
    shelf.giftSlots.clear();

    bool redraw = std::exchange(album.playing, t >= 0) != album.playing;

    std::vector<Lift> lifts;
    lifts.reserve(album.photos.size());
    for (const Photo& photo : album.photos) lifts.push_back(reveal.lift(photo));

    const auto current = std::find_if(lifts.begin(), lifts.end(), [](const Lift& lift) {
        // Half-open, so a lift whose age is exactly `slot` is no longer the current one.
        return lift.age >= 0 && lift.age < Reveal::slot;
    });
    std::optional<Lift> lift;
    if (current != lifts.end()) lift = *current;
    // A reference to the card's lift, so the comparison has to come before the assignment below.
    // The card is redrawn for another photo, bend or blur, but not for a change of age alone.
    const std::optional<Lift>& before = album.lift;
    if (before.has_value() != lift.has_value() ||
        (lift && (lift->photo.index != before->photo.index || lift->bend() != before->bend() ||
                  lift->blur() != before->blur()))) {
        redraw = true;
    }
    album.lift = lift;

    const auto completed = std::count_if(lifts.begin(), lifts.end(),
                                         [](const Lift& lift) { return lift.age >= Lift::landed; });
    redraw |= std::exchange(album.completed, completed) != completed;
    if (redraw) album.setNeedsDisplay();
    // The card stays opaque until all n slots have passed, then fades over 0.62: it is at half
    // alpha 0.31 after the last slot.
    album.alpha = 1 - smoothstep((t - Reveal::slot * n) / 0.62);

    photoLift.setLift(lift);
    shelf.reveal = reveal;
    shelf.setNeedsDisplay();

    // Stops at the shorter list, so a photo without a figure, or the reverse, is left alone.
    for (std::size_t i = 0; i < std::min(lifts.size(), figures.size()); ++i) {
        if (figures[i]) position(*figures[i], lifts[i].pose());
    }
}

std::shared_ptr<scene::Node> Stage::figure(std::shared_ptr<scene::Node> model) {
    auto wrapper = scene::Node::make();
    if (!model || !wrapper->addChild(model)) {
        throw files::FileError(files::FileError::Code::corruptFile);
    }
    const scene::Bounds box = wrapper->boundingBox();
    // Written as a negation so that a NaN height is refused as well; a zero height would make the
    // scale below infinite.
    if (!(box.max.y > box.min.y)) throw files::FileError(files::FileError::Code::corruptFile);
    wrapper->setPivot(geo::Mat4d::translation((box.min + box.max) / 2.0));
    // A model from y 2 to 6 gets its pivot at 4 and scale 0.25, and so spans −0.5 to 0.5. One
    // factor for the three axes keeps its proportions.
    const double scale = 1 / (box.max.y - box.min.y);
    wrapper->setScale({scale, scale, scale});
    // position() overwrites the scale of the node it is given, so the normalising scale has to sit
    // one level below.
    auto outer = scene::Node::make();
    outer->addChild(wrapper);
    return outer;
}

void Stage::position(scene::Node& figure, const Pose& pose) {
    figure.setHidden(pose.opacity == 0);
    if (figure.isHidden()) return;
    figure.setOpacity(pose.opacity);
    // Scene y points up while the pose's y points down: a pose at y 500 stands at scene y 140.
    figure.setPosition({pose.x, 640 - pose.y, 0});
    // As the figure is one unit high, the pose's height is directly its size in design points.
    figure.setScale({pose.height, pose.height, pose.height});
    figure.setEulerAngles({pose.pitch, pose.yaw, pose.roll});
}

}  // namespace qv
