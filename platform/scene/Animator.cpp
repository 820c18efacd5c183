/*
 * Keeps two separate lists driven by one clock. A set through a transaction writes the target into
 * the node at once and records an animation, so only the shown value lags behind; presentation()
 * and transform() work that value out from the clock whenever asked. Actions change the node
 * itself, and only when advance() is called, while animations need advance() just to clear out
 * ended entries. Both lists hold nodes weakly, with the raw address as a lookup key that is
 * compared but not dereferenced.
 */
#include "platform/scene/Animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::scene {

using geo::Vec3d;

namespace {

// `a` wrapped to [−π, π].
double wrapped(double a) {
    constexpr double pi = std::numbers::pi, turn = 2 * std::numbers::pi;
    // The remainder is taken from the nearest whole turn, not the one below, so 3π/2 becomes −π/2
    // and not 3π/2 again.
    const double r = std::remainder(a, turn);
    return r < -pi ? r + turn : (r > pi ? r - turn : r);
}

}  // namespace

// --- Action ---

Action::Action(Kind kind, Vec3d value, double duration)
    : kind_(kind), value_(value), duration_(std::max(0.0, duration)) {}

Action Action::moveBy(const Vec3d& delta, double duration) {
    return Action(Kind::move, delta, duration);
}

Action Action::rotateBy(const Vec3d& delta, double duration) {
    return Action(Kind::rotate, delta, duration);
}

// The value kept is the absolute target; the change it needs depends on the node's angles and is
// worked out in advance() when the step begins.
Action Action::rotateTo(const Vec3d& angles, double duration, bool shortestUnitArc) {
    Action action(Kind::rotateTo, angles, duration);
    action.shortest_ = shortestUnitArc;
    return action;
}

Action Action::sequence(std::vector<Action> actions) {
    Action action(Kind::sequence, {}, 0);
    // Lengths are added before the parts are moved away: parts of 1 s and 2 s make a sequence of 3
    // s.
    for (const Action& a : actions) action.duration_ += a.duration();
    action.parts_ = std::move(actions);
    return action;
}

Action Action::withTiming(Timing timing) const {
    Action action = *this;
    action.timing_ = std::move(timing);
    // Reads the stored curve, as the parameter has been moved from. Nested sequences recurse,
    // because flatten() takes the curve from the leaves.
    for (Action& part : action.parts_) part = part.withTiming(action.timing_);
    return action;
}

Action Action::reversed() const {
    Action action = *this;
    switch (kind_) {
        case Kind::move:
        case Kind::rotate:
            action.value_ = -value_;
            action.timing_ = timing_.reversed();
            break;
        case Kind::rotateTo:
            break;
        case Kind::sequence:
            // Both the order and each part must be reversed: moves by a then b become moves by −b
            // then −a.
            std::reverse(action.parts_.begin(), action.parts_.end());
            for (Action& part : action.parts_) part = part.reversed();
            break;
    }
    return action;
}

double Action::duration() const {
    return duration_;
}

// --- Animator ---

Animator::Animator(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

void Animator::begin(double duration, Timing timing) {
    // An infinite or NaN duration becomes 0, which makes sets jump. The time is taken once, so all
    // properties set in this transaction share a start, even those set later.
    open_.push_back({.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0,
                     .timing = std::move(timing),
                     .disableActions = false,
                     .begun = now()});
}

void Animator::commit() {
    if (!open_.empty()) open_.pop_back();
}

// Only sets made after this call are affected; animations already recorded keep running.
void Animator::setDisableActions(bool disable) {
    if (!open_.empty()) open_.back().disableActions = disable;
}

void Animator::setPosition(Node& node, const Vec3d& value) {
    set(node, Property::position, value);
}

void Animator::setEulerAngles(Node& node, const Vec3d& value) {
    set(node, Property::eulerAngles, value);
}

void Animator::setScale(Node& node, const Vec3d& value) {
    set(node, Property::scale, value);
}

void Animator::setOpacity(Node& node, double value) {
    set(node, Property::opacity, {value, 0, 0});
}

// Opacity travels as the x of a vector.
Vec3d Animator::value(const Node& node, Property property) {
    switch (property) {
        case Property::position:
            return node.position();
        case Property::eulerAngles:
            return node.eulerAngles();
        case Property::scale:
            return node.scale();
        case Property::opacity:
            return {node.opacity(), 0, 0};
    }
    return {};
}

void Animator::write(Node& node, Property property, const Vec3d& v) {
    switch (property) {
        case Property::position:
            node.setPosition(v);
            break;
        case Property::eulerAngles:
            node.setEulerAngles(v);
            break;
        case Property::scale:
            node.setScale(v);
            break;
        case Property::opacity:
            node.setOpacity(v.x);
            break;
    }
}

void Animator::set(Node& node, Property property, const Vec3d& target) {
    const Settings* settings = open_.empty() ? nullptr : &open_.back();
    const bool animates = settings && settings->duration > 0 && !settings->disableActions;
    // Must be read before the erase and the write below, since either ends the running animation.
    // Opacity halfway from 1 to 0 and set back to 1 thus starts from 0.5, without a jump.
    const Vec3d from = [&] {
        const Animation* running = animation(node, property);
        return running ? presented(*running) : value(node, property);
    }();
    std::erase_if(animations_,
                  [&](const Animation& a) { return a.key == &node && a.property == property; });
    write(node, property, target);
    if (!animates) return;
    // The node as stored: the setter may have normalised what it was given.
    const Vec3d to = value(node, property);
    if (from == to) return;
    animations_.push_back({.node = node.weak_from_this(),
                           .key = &node,
                           .property = property,
                           .from = from,
                           .to = to,
                           .start = settings->begun,
                           .duration = settings->duration,
                           .timing = settings->timing});
}

// Comparing the model with the target is what lets a direct change to the node end the animation.
// An action that moves the node ends its position animation the same way.
bool Animator::shows(const Animation& a) const {
    const auto node = a.node.lock();
    return node && node.get() == a.key && value(*node, a.property) == a.to &&
           now() < a.start + a.duration;
}

const Animator::Animation* Animator::animation(const Node& node, Property property) const {
    for (const Animation& a : animations_) {
        if (a.key == &node && a.property == property && shows(a)) return &a;
    }
    return nullptr;
}

Vec3d Animator::presented(const Animation& a) const {
    // set() records only durations above 0, so this never divides by zero.
    const double f = a.timing((now() - a.start) / a.duration);
    return a.from + (a.to - a.from) * f;
}

Presentation Animator::presentation(const Node& node) const {
    const auto shown = [&](Property property) {
        const Animation* a = animation(node, property);
        return a ? presented(*a) : value(node, property);
    };
    return {.position = shown(Property::position),
            .eulerAngles = shown(Property::eulerAngles),
            .scale = shown(Property::scale),
            .opacity = shown(Property::opacity).x};
}

geo::Mat4d Animator::transform(const Node& node) const {
    const auto animated = [&](Property p) { return animation(node, p) != nullptr; };
    // A raw matrix takes precedence over animated parts, and with only opacity animated the node's
    // own transform still holds.
    if (node.rawTransform() || !(animated(Property::position) || animated(Property::eulerAngles) ||
                                 animated(Property::scale))) {
        return node.transform();
    }
    const Presentation p = presentation(node);
    // Euler angles are used only while they animate; otherwise the stored orientation is taken
    // directly. The x turn applies first, then y, then z.
    const geo::Mat4d rotation = animated(Property::eulerAngles)
                                    ? geo::Mat4d::rotationZ(p.eulerAngles.z) *
                                          geo::Mat4d::rotationY(p.eulerAngles.y) *
                                          geo::Mat4d::rotationX(p.eulerAngles.x)
                                    : geo::Mat4d::fromQuat(node.orientation());
    geo::Mat4d local =
        geo::Mat4d::translation(p.position) * rotation * geo::Mat4d::scaling(p.scale);
    if (node.pivot() != geo::Mat4d::identity()) {
        // Multiplied on the right, so the pivot is undone before scale and rotation apply. A pivot
        // without an inverse is left out.
        if (auto inverse = node.pivot().inverse()) local = local * *inverse;
    }
    return local;
}

void Animator::removeAllAnimations(const Node& node) {
    std::erase_if(animations_, [&](const Animation& a) { return a.key == &node; });
}

void Animator::flatten(const Action& action, double start, const Timing* timing,
                       std::vector<Step>& steps) {
    if (action.kind_ == Action::Kind::sequence) {
        for (const Action& part : action.parts_) {
            // Start is a running offset: parts of 1 s, 2 s and 1 s get the starts 0, 1 and 3. A
            // nested sequence continues from its own offset.
            flatten(part, start, timing, steps);
            start += part.duration();
        }
        return;
    }
    steps.push_back({.kind = action.kind_,
                     .value = action.value_,
                     .shortest = action.shortest_,
                     .start = start,
                     .duration = action.duration_,
                     .timing = timing ? *timing : action.timing_,
                     .delta = std::nullopt});
}

void Animator::run(const std::shared_ptr<Node>& node, Action action, std::string key) {
    if (!node) return;
    // Actions without a key replace nothing, so several can run on one node and their changes add
    // up.
    if (!key.empty()) {
        std::erase_if(actions_,
                      [&](const Running& r) { return r.key == node.get() && r.name == key; });
    }
    Running running{
        .node = node, .key = node.get(), .name = std::move(key), .start = now(), .steps = {}};
    flatten(action, 0, nullptr, running.steps);
    actions_.push_back(std::move(running));
}

void Animator::removeAllActions(const Node& node) {
    std::erase_if(actions_, [&](const Running& r) { return r.key == &node; });
}

// An action whose time is over still counts until the next advance() drops it.
bool Animator::hasAction(const Node& node, const std::string& key) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](const Running& r) {
        return r.key == &node && r.name == key && !r.node.expired();
    });
}

void Animator::advance() {
    const double t = now();
    // Running an action may not add or remove others, so the list can be walked in place.
    for (Running& r : actions_) {
        const auto node = r.node.lock();
        if (!node) continue;
        const double elapsed = t - r.start;
        // Steps run in order, so after a long gap one call can finish several, and a later turn to
        // fixed angles starts from what the earlier steps left.
        for (Step& step : r.steps) {
            if (step.done || elapsed < step.start) continue;
            const double u = step.duration > 0 ? (elapsed - step.start) / step.duration : 1;
            const bool move = step.kind == Action::Kind::move;
            if (!step.delta) {
                step.delta = step.value;
                if (step.kind == Action::Kind::rotateTo) {
                    // From 3 to −3 radians the change is −6, which the shortest arc turns into
                    // about 0.28.
                    step.delta = step.value - node->eulerAngles();
                    if (step.shortest) {
                        step.delta = Vec3d{wrapped(step.delta->x), wrapped(step.delta->y),
                                           wrapped(step.delta->z)};
                    }
                }
            }
            // The end is set to exactly 1, so the whole change arrives whatever the curve returns
            // there.
            const double f = u >= 1 ? 1 : step.timing(u);
            // Only the share gained since the last call is added: for a change of 10, going from
            // 0.25 to 0.4 adds 1.5.
            const Vec3d change = *step.delta * (f - step.reached);
            step.reached = f;
            step.done = u >= 1;
            if (move)
                node->setPosition(node->position() + change);
            else
                node->setEulerAngles(node->eulerAngles() + change);
        }
    }
    // An action with no steps, such as an empty sequence, passes this test and goes at the first
    // call.
    std::erase_if(actions_, [](const Running& r) {
        return r.node.expired() ||
               std::all_of(r.steps.begin(), r.steps.end(), [](const Step& s) { return s.done; });
    });
    // Comes after the actions, whose changes to the model may have ended animations.
    std::erase_if(animations_, [&](const Animation& a) { return !shows(a); });
}

bool Animator::running() const {
    return !actions_.empty() || std::any_of(animations_.begin(), animations_.end(),
                                            [&](const Animation& a) { return shows(a); });
}

}  // namespace qv::scene
