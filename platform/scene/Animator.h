#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Matrix.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Clock.h"
#include "platform/scene/Node.h"
#include "platform/scene/Timing.h"

namespace qv::scene {

// What a node shows at this moment: its model values, or where a running implicit animation
// has carried them.
struct Presentation {
    geo::Vec3d position;
    geo::Vec3d eulerAngles;
    geo::Vec3d scale;
    double opacity = 1;
};

// A change run over time on one node. Moves and turns are relative: each frame adds the part
// of the change its timing reached since the last one, so the node keeps what it got when the
// action is removed, and other changes made meanwhile stay.
class Action {
public:
    static Action moveBy(const geo::Vec3d& delta, double duration);
    // Adds `delta` to the Euler angles.
    static Action rotateBy(const geo::Vec3d& delta, double duration);
    // Turns the Euler angles to `angles`, the change taken when the action starts; with
    // `shortestUnitArc` each component's change is wrapped to [−π, π].
    static Action rotateTo(const geo::Vec3d& angles, double duration, bool shortestUnitArc = false);
    // The actions one after another.
    static Action sequence(std::vector<Action> actions);

    // The same action with another timing curve (a sequence passes it to its parts).
    Action withTiming(Timing timing) const;
    // The change undone: a move or turn by the opposite amount along the curve run backwards, a
    // sequence backwards. A turn to fixed angles is its own reverse.
    Action reversed() const;

    double duration() const;

private:
    friend class Animator;
    enum class Kind { move, rotate, rotateTo, sequence };
    Action(Kind kind, geo::Vec3d value, double duration);

    Kind kind_;
    geo::Vec3d value_{};
    double duration_ = 0;
    bool shortest_ = false;
    Timing timing_ = Timing::linear();
    std::vector<Action> parts_;
};

// The animations of one scene, driven by one clock, used on the main thread: implicit animations
// opened by transactions, with the presented values views draw, and actions that change model
// values over time. Nodes are held weakly: a node that goes away takes its animations along.
//
// A transaction with a duration makes the four animatable properties set through it (position,
// Euler angles, scale, opacity) move from what is presented to the new model value, which is set
// at once. Outside a transaction, with duration 0 or with actions disabled, a set jumps and ends a
// running animation of that property. Setting a property directly on the node counts as a jump
// as well: an animation only shows while the model still holds its target.
class Animator {
public:
    explicit Animator(std::shared_ptr<const Clock> clock = std::make_shared<SteadyClock>());
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    const Clock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }

    // --- Transactions (nested ones take over the outer settings until they commit) ---
    void begin(double duration = 0, Timing timing = Timing::linear());
    void commit();
    // For the innermost open transaction.
    void setDisableActions(bool disable);

    void setPosition(Node& node, const geo::Vec3d& value);
    void setEulerAngles(Node& node, const geo::Vec3d& value);
    void setScale(Node& node, const geo::Vec3d& value);
    void setOpacity(Node& node, double value);

    Presentation presentation(const Node& node) const;
    // The node's local transform built from its presented values (the model's, with a raw
    // transform or nothing running).
    geo::Mat4d transform(const Node& node) const;
    // Ends the node's implicit animations: it shows its model values.
    void removeAllAnimations(const Node& node);

    // --- Actions ---
    // Starts `action` on `node` now; a running action under the same non-empty key is removed
    // first, where it is.
    void run(const std::shared_ptr<Node>& node, Action action, std::string key = {});
    void removeAllActions(const Node& node);
    bool hasAction(const Node& node, const std::string& key) const;

    // Brings actions up to the clock's time and drops what has ended. Call once per frame before
    // drawing.
    void advance();
    // Anything still animated or acting, so a view keeps redrawing.
    bool running() const;

private:
    enum class Property { position, eulerAngles, scale, opacity };
    struct Settings {
        double duration = 0;
        Timing timing = Timing::linear();
        bool disableActions = false;
        double begun = 0;
    };
    struct Animation {
        std::weak_ptr<const Node> node;
        const Node* key;
        Property property;
        geo::Vec3d from, to;
        double start, duration;
        Timing timing;
    };
    // One moving or turning piece of a running action, flattened out of its sequences.
    struct Step {
        Action::Kind kind;
        geo::Vec3d value;
        bool shortest;
        double start, duration;
        Timing timing;
        std::optional<geo::Vec3d> delta;
        double reached = 0;
        bool done = false;
    };
    struct Running {
        std::weak_ptr<Node> node;
        const Node* key;
        std::string name;
        double start;
        std::vector<Step> steps;
    };

    static geo::Vec3d value(const Node& node, Property property);
    static void write(Node& node, Property property, const geo::Vec3d& value);
    void set(Node& node, Property property, const geo::Vec3d& target);
    const Animation* animation(const Node& node, Property property) const;
    bool shows(const Animation& a) const;
    geo::Vec3d presented(const Animation& a) const;
    static void flatten(const Action& action, double start, const Timing* timing,
                        std::vector<Step>& steps);

    std::shared_ptr<const Clock> clock_;
    std::vector<Settings> open_;
    std::vector<Animation> animations_;
    std::vector<Running> actions_;
};

}  // namespace qv::scene
