/*
 * Fits the concrete stage to the interface the controller works with. Plain reads and writes are
 * forwarded inline to the album card, the 3D view or the stage, while the longer requests are
 * defined out of line. No state is kept here, so what a caller reads is the stage's current value.
 */
#pragma once

#include "main/shell/panel/ShelfStage.h"
#include "main/shell/stage/Stage.h"

namespace qv {

// The controller's stage on the real one: its layers, figures, templates and scene.
class StageHost : public ShelfStage {
public:
    explicit StageHost(Stage& stage) : stage_(stage) {}

    AlbumCard& card() override { return stage_.album; }
    const AlbumCard& card() const override { return stage_.album; }
    void redisplayCard() override { stage_.album.setNeedsDisplay(); }
    void setAlbumName(const std::string& name) override;
    // Nothing is caught here, so a failure to make a figure reaches the caller.
    void install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                 const Matched& matched) override {
        stage_.install(photos, title, demo, matched);
    }
    void display(const Reveal& reveal) override { stage_.display(reveal); }
    void standGift(std::int64_t index, GiftStand gift) override;
    void land(const std::vector<Photo>& ordered,
              const std::function<bool(std::int64_t place)>& stays) override;
    const std::map<Keepsake, std::shared_ptr<scene::Node>>& templates() const override {
        return stage_.templates;
    }
    std::shared_ptr<const scene::Node> sceneRoot() const override { return stage_.models.root; }
    geo::Rect frame() const override { return stage_.frame; }
    void setFrame(const geo::Rect& frame) override { stage_.frame = frame; }
    void showLayers(PanelMode mode) override;
    void endDrop(const Photo& photo, const Reveal& settled) override;
    void setShowReplay(bool show) override;
    SceneView& figureScene() override { return stage_.models; }
    std::shared_ptr<scene::Node> shelfFigure(std::int64_t index) const override;
    const Shelf::GiftSlot* giftSlot(std::int64_t index) const override;
    void setHoveredCaption(const std::optional<std::string>& caption) override;

    Stage& stage() { return stage_; }

private:
    // Borrowed, not owned: the stage must outlive this object, and the references that card and
    // figureScene hand out lead into it.
    Stage& stage_;
};

}  // namespace qv
