#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main/collection/Photo.h"
#include "main/shell/stage/AlbumCard.h"
#include "main/shell/panel/PanelHost.h"
#include "main/shell/stage/Reveal.h"
#include "main/shell/stage/Shelf.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Rect.h"
#include "platform/scene/Node.h"

namespace qv {

struct SceneView;

// A received gift's miniature standing in a photo's place on the shelf.
struct GiftStand {
    // The miniature, scaled and placed in the scene (y up).
    std::shared_ptr<scene::Node> figure;
    // The miniature's width on the shelf, the sender and the sender badge (design space, y down).
    double width = 0;
    std::string sender;
    geo::Rect badge;
    // Opens the gift in the gift viewer.
    std::function<void()> open;
};

// What the controller asks of the stage: the album card's state, installing a page's figures,
// laying the stage out for a moment of a playback, and the gifts on the shelf. The stage itself
// (layers, camera, templates) sits behind it; tests use `StageRecorder`.
class ShelfStage {
public:
    using Matched = std::map<files::FileURL, std::shared_ptr<scene::Node>>;

    virtual ~ShelfStage() = default;

    virtual AlbumCard& card() = 0;
    virtual const AlbumCard& card() const = 0;
    // The card's state changed: it draws again.
    virtual void redisplayCard() = 0;
    // The album's name changed: the card's name pill and the shelf's plaque.
    virtual void setAlbumName(const std::string& name) = 0;

    // Installs a page: one hidden figure per photo (a built-in keepsake's template, the matched
    // model of a joined photo, the keepsake, or the framed photo), the card's photos and title,
    // the shelf's photos and plaque. Throws, changing nothing, when a figure can't be made.
    virtual void install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                         const Matched& matched) = 0;

    // Lays out card, lifted photo, shelf and figures for one moment of a playback; takes every
    // gift off the shelf first.
    virtual void display(const Reveal& reveal) = 0;
    // Puts a gift in the place of the photo with card index `index` (its own figure hidden).
    virtual void standGift(std::int64_t index, GiftStand gift) = 0;
    // The installed figures that waited for the shelf to be seen hop onto it: those of
    // `ordered` (shelf order) whose place doesn't `stay` (pinned or holding a gift).
    virtual void land(const std::vector<Photo>& ordered,
                      const std::function<bool(std::int64_t place)>& stays) = 0;
    // The built-in keepsakes' models, and the root of the 3D scene (none before the stage is
    // prepared): what a gift's miniature is made with and lit by.
    virtual const std::map<Keepsake, std::shared_ptr<scene::Node>>& templates() const = 0;
    virtual std::shared_ptr<const scene::Node> sceneRoot() const = 0;

    // The stage's frame in the panel (its bounds stay the 1240 × 640 design space).
    virtual geo::Rect frame() const = 0;
    virtual void setFrame(const geo::Rect& frame) = 0;
    // The layers for a mode: the figures shown except in `ready`, the lifted photo only while
    // playing, every layer opaque, the replay button and the card's hover cleared.
    virtual void showLayers(PanelMode mode) = 0;
    // Ends the drop of `photo`: no lifted photo, its figure at rest at `settled`.
    virtual void endDrop(const Photo& photo, const Reveal& settled) = 0;

    // Whether the shelf's book and replay controls show; the shelf redraws only on a change.
    virtual void setShowReplay(bool show) = 0;
    // The 3D view whose animations the keepsake handles run in.
    virtual SceneView& figureScene() = 0;
    // What stands in the place of the photo with card index `index`: the gift's miniature when
    // a gift stands there, else the photo's own figure; none when neither exists.
    virtual std::shared_ptr<scene::Node> shelfFigure(std::int64_t index) const = 0;
    // The gift standing in that place, if any.
    virtual const Shelf::GiftSlot* giftSlot(std::int64_t index) const = 0;
    // The plaque shows this caption instead of the album's name (none: the name again); the
    // shelf draws again only on a change.
    virtual void setHoveredCaption(const std::optional<std::string>& caption) = 0;
};

}  // namespace qv
