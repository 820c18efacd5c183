#pragma once

#include <functional>
#include <optional>

#include "main/shell/panel/Surface.h"

namespace qv {

class ImportCommands;
class Quorvel;

// The surface's events on the controller: by mode and location, the album card's buttons, its
// name pill and photos, the desktop shelf's pills, gifts' badges and the band that moves the
// panel, and the keys. A press elsewhere on the card drags the window.
class PanelInput : public SurfaceInput {
public:
    struct Services {
        // The options menu at a point of the surface.
        std::function<void(geo::Point)> popUpMenu;
        // The window drag of the press under way.
        std::function<void()> startWindowDrag;
        // The badges of the gifts on the shelf (place, badge in design points) and their viewers.
        std::function<std::vector<std::pair<std::int64_t, geo::Rect>>()> giftBadges;
        std::function<void(std::int64_t place)> openGift;
    };

    PanelInput(Quorvel& app, ImportCommands& imports, Services services);

    void hover(std::optional<geo::Point> location) override;
    void click(geo::Point location) override;
    void drag(geo::Point location, geo::Point screen) override;
    void endDrag(geo::Point location) override;
    void contextMenu(geo::Point location) override;
    void magnify(double magnification, GesturePhase phase, geo::Point location) override;
    bool handleShelfKey(const ShelfKey& key) override;
    void play() override;
    void escape() override;
    bool acceptsDrop() const override;
    bool drop(const std::vector<files::FileURL>& urls) override;

    // A surface point in the stage's design space (1240 x 640, y down).
    geo::Point stagePoint(geo::Point location) const;

private:
    bool fullSize() const;

    Quorvel& app_;
    ImportCommands& imports_;
    Services services_;
};

}  // namespace qv
