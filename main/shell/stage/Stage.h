#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/collection/GiftItem.h"
#include "main/collection/Photo.h"
#include "main/shell/stage/AlbumCard.h"
#include "main/shell/stage/LayerView.h"
#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/Shelf.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Rect.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Node.h"

namespace qv {

// The layer that paints the photo side of a lift: the print of a drop, the trail and the cut-out
// piece fading into the figure.
class PhotoLift : public LayerView {
public:
    const std::optional<Lift>& lift() const { return lift_; }
    // Redraws unless the layer had no lift and gets none.
    void setLift(std::optional<Lift> lift);

private:
    std::optional<Lift> lift_;
};

// The 3D view of the keepsake figures: its scene, the camera node it looks through, and the
// scene's animations.
struct SceneView : LayerView {
    std::shared_ptr<scene::Node> root = scene::Node::make();
    std::shared_ptr<scene::Node> pointOfView;
    int samples = 4;
    scene::Animator animator;

    explicit SceneView(
        std::shared_ptr<const scene::Clock> clock = std::make_shared<scene::SteadyClock>())
        : animator(std::move(clock)) {}
};

// Makes the model of a built-in keepsake, or nothing when it can't.
using TemplateBuilder = std::function<std::shared_ptr<scene::Node>(Keepsake)>;

// Everything of the shelf in the 1240 × 640 design space (y down): the album card, the shelf,
// the layer of the photo being lifted and the 3D figures, back to front. The controller scales
// it as a whole through `frame`; design point (x, y) is scene point (x, 640 − y, 0).
class Stage {
public:
    static constexpr double width = 1240, height = 640;

    explicit Stage(
        geo::Rect frame = {{0, 0}, {width, height}},
        std::shared_ptr<const scene::Clock> clock = std::make_shared<scene::SteadyClock>());

    geo::Rect frame;
    geo::Rect bounds{{0, 0}, {width, height}};

    AlbumCard album;
    Shelf shelf;
    PhotoLift photoLift;
    SceneView models;
    // One normalised figure per photo of the card, in the card's order.
    std::vector<std::shared_ptr<scene::Node>> figures;
    // The gift figures standing on shelf places.
    std::map<std::int64_t, std::shared_ptr<scene::Node>> giftFigures;
    // The model of each built-in keepsake; their figures are clones.
    std::map<Keepsake, std::shared_ptr<scene::Node>> templates;

    // Once at launch: the layers, camera, lights and templates, then the demo album. The lantern
    // and pagoda come from `architecture` (the built-in miniatures when it gives nothing), the
    // gundam from "Vaveduze.glb" in `resources`, whose errors propagate, as do the demo photos'.
    void prepare(const std::filesystem::path& resources, const TemplateBuilder& architecture);
    // Installs the demo album "Japan 2023" from the three photos in `resources`.
    void showDemo(const std::filesystem::path& resources);
    // The demo album's photos, one per built-in keepsake in order.
    static std::vector<Photo> demoPhotos(const std::filesystem::path& resources);

    // Installs an album page: one hidden figure per photo (a template clone for a built-in
    // keepsake, the matched node of a joined photo, a clone of its keepsake's model, else the
    // photo in a wooden frame), the card's photos and title, the shelf's photos and plaque.
    // Throws, changing nothing, figure()'s error, or the unknown file error without a scene.
    void install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                 const std::map<files::FileURL, std::shared_ptr<scene::Node>>& matched = {});

    // A built-in keepsake's model that comes after the launch: it becomes the template, and the
    // installed figures of that keepsake take it in place (their pose, animations and handles
    // stay), ending as if they had been installed with it. Nothing changes for a model that is
    // null or has no height.
    void replaceTemplate(Keepsake kind, std::shared_ptr<scene::Node> model);

    // The shelf plaque's text for an album title: upper case, the demo album's own.
    static std::string plaqueText(const std::string& title, bool demo);

    // Lays the stage out for one moment of a playback (time −1 is the album at rest). Each
    // layer is asked to redraw only when what it shows changed; the shelf always is.
    void display(const Reveal& reveal);

    // Wraps `model` so that it is exactly 1 unit high and centred on its origin. Throws the
    // corrupt-file files::FileError for a model without height.
    static std::shared_ptr<scene::Node> figure(std::shared_ptr<scene::Node> model);
    // Puts `figure` at `pose` at once: hidden exactly at opacity 0 (the transform left as it
    // was), else opacity, position (x, 640 − y, 0), scale height and angles (pitch, yaw, roll).
    static void position(scene::Node& figure, const Pose& pose);

private:
    // What install() made of each figure: the photo's keepsake, and the node under the figure
    // that holds its model and makes it one unit high.
    struct Installed {
        std::optional<Keepsake> kind;
        std::shared_ptr<scene::Node> content;
    };

    void addLights();
    void replaceFigures(std::vector<std::shared_ptr<scene::Node>> figures);

    std::vector<Installed> installed_;
};

}  // namespace qv
