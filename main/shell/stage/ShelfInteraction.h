#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/shell/stage/ShelfKey.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/scene/Node.h"

namespace qv {

struct SceneView;

// One keepsake's accessibility element on the shelf: a button with a name, a help text, its
// frame in design points, a press and the custom actions offered for it.
struct Element {
    struct Action {
        std::string name;
        // True when the action was carried out.
        std::function<bool()> perform;
    };

    std::string title;
    std::string help;
    geo::Rect frame;
    std::function<void()> press = [] {};
    std::vector<Action> actions;

    // Runs the action called `name`; false when there is none or it failed.
    bool perform(std::string_view name) const;
};

// The view over the stage that carries the shelf's accessibility elements and draws the focus
// ring (the live `Overlay`). The interaction keeps both itself and works without a view.
class ShelfOverlay {
public:
    virtual ~ShelfOverlay() = default;
    // Put over the stage's view, or taken away.
    virtual void attach(bool attached) = 0;
    virtual void setElements(std::vector<std::shared_ptr<const Element>> elements) = 0;
    // The focus ring in design points; none draws nothing. Called only on a change.
    virtual void showRing(const std::optional<geo::Rect>& ring) = 0;
    // The element that now has the keyboard focus, for assistive technology.
    virtual void announceFocus(std::size_t element) = 0;
};

// Handling the keepsakes on the desktop shelf by pointer, keys and accessibility actions: hover
// lifts a figure, a click opens it, a sideways drag turns it (with momentum), a drag up or down
// and then across carries it to another place. It never changes the album: it reports that item
// i is to be opened (`open`) or moved to place j (`move`). Points are in the stage's design
// space (1240 × 640, y down). Main thread only.
class ShelfInteraction {
public:
    struct Item {
        // The accessibility name.
        std::string title;
        // The hit area, in design points.
        geo::Rect rect;
        // The figure; its handle child takes the hover lift, the carry offset and the turn.
        std::shared_ptr<scene::Node> node;
    };

    enum class Gesture { pending, spin, carry };

    struct Press {
        std::size_t index = 0;
        geo::Point start;
        double startSpin = 0;
        geo::Point last;
        // Of the latest update, from `now`.
        double time = 0;
        // Smoothed turning speed, radians per second.
        double velocity = 0;
        Gesture gesture = Gesture::pending;
        // The place a carried item would be dropped at.
        std::size_t target = 0;
    };

    static constexpr std::string_view handleName = "ShelfInteraction.handle";
    static constexpr std::string_view help =
        "Drag sideways to turn it. Drag up, then across, to move it.";

    ShelfInteraction();
    ShelfInteraction(const ShelfInteraction&) = delete;
    ShelfInteraction& operator=(const ShelfInteraction&) = delete;

    // Seconds of the process's uptime unless replaced.
    std::function<double()> now;
    std::optional<std::size_t> focus;
    std::vector<Item> items;
    std::vector<std::shared_ptr<scene::Node>> handles;
    std::vector<double> spins;
    std::vector<bool> flat;
    std::optional<std::size_t> hovered;
    std::optional<Press> press;
    // Reduce Motion: every animation takes 0 seconds and a turn gets no momentum.
    bool reduced = false;
    bool ringVisible = false;
    std::function<void(std::size_t)> open = [](std::size_t) {};
    std::function<void(std::size_t from, std::size_t to)> move = [](std::size_t, std::size_t) {};
    // What the overlay carries: one element per item and the focus ring (design points).
    std::vector<std::shared_ptr<const Element>> elements;
    std::optional<geo::Rect> ring;
    // The live view of the two; none headless.
    ShelfOverlay* overlay = nullptr;
    // The system's alert sound.
    std::function<void()> beep;

    // Replaces the whole state: the items' figures get their handles in `scene`, whose animator
    // runs their animations and which is asked to redraw after each change.
    void install(SceneView& scene, std::vector<Item> items, bool reduced,
                 std::function<void(std::size_t)> open,
                 std::function<void(std::size_t, std::size_t)> move);
    // Forgets everything and gives the figures back their children.
    void clear();

    // The pointer moved to `point`, or left the shelf (none).
    void hover(std::optional<geo::Point> point);
    // A press; true when it hit an item.
    bool down(geo::Point point);
    void drag(geo::Point point);
    void up(geo::Point point);
    // True when the key was handled.
    bool key(const ShelfKey& key);

    // The item under `point`: of the rects holding it, the one whose centre is nearest in x
    // (the lower index on a tie).
    std::optional<std::size_t> hit(geo::Point point) const;

private:
    void render(const std::vector<std::size_t>& indices, double duration);
    void renderAll(double duration);
    void renderOthers(std::size_t except, double duration);
    void cancel();
    double offset(std::size_t i) const;
    double carried() const;
    double raise(std::size_t i) const;
    void updateRing();
    // The item nearest in x to design x `x` by its centre.
    std::size_t nearest(double x) const;

    SceneView* scene_ = nullptr;
    // Elements' actions hold it weakly: they do nothing once the interaction is gone.
    std::shared_ptr<ShelfInteraction*> self_;
};

}  // namespace qv
