#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "main/shell/panel/ShelfStage.h"
#include "main/shell/stage/Stage.h"
#include "platform/scene/Clock.h"

namespace qv {

// A headless stage for tests and tools: the album card as state, and a log of what the
// controller asked. `failInstall` makes the next installs throw the corrupt-file error.
class StageRecorder : public ShelfStage {
public:
    AlbumCard& card() override { return cardState; }
    const AlbumCard& card() const override { return cardState; }
    void redisplayCard() override { ++cardRedraws; }
    void setAlbumName(const std::string& name) override;
    void install(const std::vector<Photo>& photos, const std::string& title, bool demo,
                 const Matched& matched) override;
    void display(const Reveal& reveal) override;
    void standGift(std::int64_t index, GiftStand gift) override;
    void land(const std::vector<Photo>&, const std::function<bool(std::int64_t)>&) override {
        ++landings;
    }
    const std::map<Keepsake, std::shared_ptr<scene::Node>>& templates() const override {
        return templateModels;
    }
    std::shared_ptr<const scene::Node> sceneRoot() const override { return root; }
    geo::Rect frame() const override { return frameValue; }
    void setFrame(const geo::Rect& frame) override { frameValue = frame; }
    void showLayers(PanelMode mode) override { layers = mode; }
    void endDrop(const Photo& photo, const Reveal& settled) override;
    void setShowReplay(bool show) override { showReplay = show; }
    SceneView& figureScene() override { return sceneView; }
    std::shared_ptr<scene::Node> shelfFigure(std::int64_t index) const override;
    const Shelf::GiftSlot* giftSlot(std::int64_t index) const override;
    void setHoveredCaption(const std::optional<std::string>& text) override { caption = text; }

    struct Install {
        std::vector<files::FileURL> photos;
        std::string title;
        bool demo = false;
        std::vector<files::FileURL> matched;
    };

    AlbumCard cardState;
    bool failInstall = false;
    geo::Rect frameValue{{0, 0}, {1240, 640}};
    std::map<Keepsake, std::shared_ptr<scene::Node>> templateModels;
    std::shared_ptr<scene::Node> root = scene::Node::make();

    // The figure scene on a clock moved by hand, with one plain figure node per installed photo
    // (1 point high) and the gift slots as standGift made them.
    std::shared_ptr<scene::ManualClock> clock = std::make_shared<scene::ManualClock>();
    SceneView sceneView{clock};
    std::vector<std::shared_ptr<scene::Node>> figures;
    std::map<std::int64_t, Shelf::GiftSlot> standing;
    bool showReplay = false;

    std::vector<Install> installs;
    std::vector<Reveal> displays;
    std::map<std::int64_t, GiftStand> gifts;
    std::optional<PanelMode> layers;
    std::vector<files::FileURL> drops;
    std::string plaque;
    int cardRedraws = 0;
    // The shelf's hovered caption.
    std::optional<std::string> caption;
    int landings = 0;
};

}  // namespace qv
