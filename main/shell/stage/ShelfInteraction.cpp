/*
 * Turns pointer, key and accessibility input into turning, reordering and opening the figures on
 * the shelf. The handlers change the shared state (press, hovered, focus, spins), and render()
 * then carries it to a handle node inside each figure. install() has to run first: it fills items,
 * handles, spins and flat in parallel, one entry per shelf place, and clear() undoes it. The open
 * and move callbacks may lead to a new install, so each handler calls them as its last step and
 * touches no item afterwards.
 */
#include "main/shell/stage/ShelfInteraction.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "main/shell/stage/Stage.h"

namespace qv {
namespace {

constexpr double threshold = 5;
// One degree per point, so a drag of 90 points is a quarter turn.
constexpr double turnPerPoint = std::numbers::pi / 180;
constexpr double flatLimit = 0.55;
constexpr double hoverRaise = 4, carryRaise = 14;
constexpr double ringMargin = 5;

namespace lasting {
constexpr double hover = 0.16, press = 0.12, pickUp = 0.14, slide = 0.2, snapBack = 0.22,
                 settleFlat = 0.45, momentum = 0.7, click = 0.16;
}  // namespace lasting

double uptime() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Beyond ±0.55 rad a flat figure turns only a fifth as fast.
double limitFlat(double a) {
    if (std::abs(a) <= flatLimit) return a;
    // A turn of 1.05 rad shows as 0.55 + 0.5 · 0.2 = 0.65, on the same side.
    return std::copysign(flatLimit + (std::abs(a) - flatLimit) * 0.2, a);
}

}  // namespace

// The first action with the name decides. The result is false when there is none or it has no
// function.
bool Element::perform(std::string_view name) const {
    for (const Action& action : actions)
        if (action.name == name) {
            // A copy: the action may reinstall the shelf, which lets go of this element.
            const auto run = action.perform;
            return run && run();
        }
    return false;
}

// self_ is owned here and handed out only as weak pointers, so an element that outlives this
// object finds nothing to call.
ShelfInteraction::ShelfInteraction()
    : now(uptime),
      beep([] { QApplication::beep(); }),
      self_(std::make_shared<ShelfInteraction*>(this)) {}

// Where rectangles overlap, the one whose centre is horizontally closest wins; on a tie the
// earlier place does.
std::optional<std::size_t> ShelfInteraction::hit(geo::Point p) const {
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const geo::Rect& r = items[i].rect;
        if (!r.contains(p)) continue;
        const double d = std::abs(r.midX() - p.x);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Gives 0 for an empty shelf, so callers have to make sure there are items.
std::size_t ShelfInteraction::nearest(double x) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (std::abs(items[i].rect.midX() - x) < std::abs(items[best].rect.midX() - x)) best = i;
    return best;
}

// The travel is kept between the first and last places, which relies on the items being ordered
// left to right. With centres at 652, 840 and 1028 the middle item can go 188 points either way.
double ShelfInteraction::carried() const {
    if (!press || items.empty()) return 0;
    const double own = items[press->index].rect.midX();
    return std::clamp(press->last.x - press->start.x, items.front().rect.midX() - own,
                      items.back().rect.midX() - own);
}

// With item 0 carried to place 2, items 1 and 2 each shift one place left, closing the gap and
// opening one at the target. Only a carry moves anything sideways.
double ShelfInteraction::offset(std::size_t i) const {
    if (!press || press->gesture != Gesture::carry) return 0;
    const std::size_t f = press->index, t = press->target;
    if (i == f) return carried();
    // The items between the two places slide one place towards the carried item's.
    if (f < i && i <= t) return items[i - 1].rect.midX() - items[i].rect.midX();
    if (t <= i && i < f) return items[i + 1].rect.midX() - items[i].rect.midX();
    return 0;
}

double ShelfInteraction::raise(std::size_t i) const {
    if (press && press->index == i)
        return press->gesture == Gesture::carry ? carryRaise : hoverRaise;
    return hovered == i ? hoverRaise : 0;
}

void ShelfInteraction::render(const std::vector<std::size_t>& indices, double seconds) {
    if (!scene_) return;
    scene::Animator& animator = scene_->animator;
    // A duration of 0 puts the figures in place at once when motion is reduced.
    animator.begin(reduced ? 0 : seconds, scene::Timing::easeOut());
    for (const std::size_t i : indices) {
        if (i >= handles.size() || !handles[i] || !items[i].node) continue;
        // Offsets are design points; the figure is scaled to its height in points.
        const double s = items[i].node->scale().y;
        if (!(s > 0)) continue;
        // The parent's scale multiplies these again: at a scale of 200, a raise of 14 points is
        // stored as 0.07.
        animator.setPosition(*handles[i], {offset(i) / s, raise(i) / s, 0});
        // Read first so that only the turn about the vertical axis changes and the other two
        // angles are kept.
        geo::Vec3d angles = handles[i]->eulerAngles();
        angles.y = spins[i];
        animator.setEulerAngles(*handles[i], angles);
    }
    animator.commit();
    scene_->setNeedsDisplay();
}

void ShelfInteraction::renderAll(double seconds) {
    std::vector<std::size_t> all(items.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    render(all, seconds);
}

// Leaves out the carried figure, which has to follow the pointer at once and not with the others'
// slide.
void ShelfInteraction::renderOthers(std::size_t except, double seconds) {
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (i != except) others.push_back(i);
    render(others, seconds);
}

void ShelfInteraction::hover(std::optional<geo::Point> point) {
    // While a press runs the raised figure stays the pressed one, wherever the pointer is.
    if (press) return;
    const std::optional<std::size_t> next = point ? hit(*point) : std::nullopt;
    if (next == hovered) return;
    // Both the figure left and the one entered need a new height; the rest are untouched.
    std::vector<std::size_t> changed;
    if (hovered) changed.push_back(*hovered);
    if (next) changed.push_back(*next);
    hovered = next;
    render(changed, lasting::hover);
}

bool ShelfInteraction::down(geo::Point point) {
    // A second press without a release in between first puts the earlier one back.
    if (press) cancel();
    const auto i = hit(point);
    if (!i) return false;
    // What is shown, so a press stops a running turn where it is.
    if (scene_ && handles[*i])
        spins[*i] = scene_->animator.presentation(*handles[*i]).eulerAngles.y;
    press = Press{.index = *i,
                  .start = point,
                  .startSpin = spins[*i],
                  .last = point,
                  .time = now(),
                  .velocity = 0,
                  .gesture = Gesture::pending,
                  .target = *i};
    hovered = i;
    ringVisible = false;
    updateRing();
    render({*i}, lasting::press);
    return true;
}

void ShelfInteraction::drag(geo::Point p) {
    // up() sends its point through here too. Leaving the time alone when nothing moved lets up()
    // tell a figure held still from one let go in motion.
    if (!press || (p.x == press->last.x && p.y == press->last.y)) return;
    Press& g = *press;
    const double dx = p.x - g.start.x, dy = p.y - g.start.y;
    const std::size_t i = g.index;
    if (g.gesture == Gesture::pending) {
        // Up to and including 5 points it is still a click: a move of 3 across and 4 down is
        // exactly 5 and doesn't count.
        if (std::hypot(dx, dy) <= threshold) return;
        // Choosing happens once per press. A mostly vertical move picks the figure up, but only if
        // there is another place to carry it to; otherwise it turns.
        g.gesture =
            std::abs(dy) > std::abs(dx) && items.size() >= 2 ? Gesture::carry : Gesture::spin;
        if (g.gesture == Gesture::carry) {
            // carried() measures from press->last, so this has to be stored before the target is
            // worked out.
            g.last = p;
            g.time = now();
            g.target = nearest(items[i].rect.midX() + carried());
            render({i}, lasting::pickUp);
            renderOthers(i, lasting::slide);
            return;
        }
    }
    if (g.gesture == Gesture::spin) {
        // Measured from where the press began, so the damping of a flat figure is applied once to
        // the whole turn and doesn't build up from event to event.
        double a = g.startSpin + dx * turnPerPoint;
        if (flat[i]) a = limitFlat(a);
        const double previous = spins[i];
        spins[i] = a;
        const double t = now();
        const double dt = t - g.time;
        // Recent movement weighs 60%, which smooths uneven events. Two events at the same clock
        // time would divide by zero, so the old velocity stands.
        if (dt > 0) g.velocity = 0.4 * g.velocity + 0.6 * (a - previous) / dt;
        g.last = p;
        g.time = t;
        render({i}, 0);
        return;
    }
    g.last = p;
    g.time = now();
    const std::size_t target = nearest(items[i].rect.midX() + carried());
    const bool moved = target != g.target;
    g.target = target;
    render({i}, 0);
    // Only a change of target starts the slide, so it isn't restarted by every small movement.
    if (moved) renderOthers(i, lasting::slide);
}

void ShelfInteraction::up(geo::Point point) {
    drag(point);
    if (!press) return;
    const Press g = *press;
    // Cleared before rendering because offset() and raise() read it: the figures then get their
    // resting values. The copy keeps what is needed below.
    press.reset();
    const std::size_t i = g.index;
    switch (g.gesture) {
        case Gesture::pending:
            render({i}, lasting::click);
            open(i);
            return;
        case Gesture::spin:
            if (flat[i]) {
                // A flat figure turns back to the front on release; others keep their angle.
                spins[i] = 0;
                render({i}, lasting::settleFlat);
                return;
            } else {
                // A quarter second's worth of the last velocity, or none after a pause of over 0.1
                // seconds. At 4 rad/s the figure turns 1 rad further; at 10 the 2.5 is cut to a
                // quarter turn, about 1.57.
                const double momentum = reduced || now() - g.time > 0.1 ? 0 : 0.25 * g.velocity;
                spins[i] += std::clamp(momentum, -std::numbers::pi / 2, std::numbers::pi / 2);
                render({i}, lasting::momentum);
            }
            return;
        case Gesture::carry:
            if (g.target == i) {
                renderAll(lasting::snapBack);
                return;
            }
            // Everything back in its place at once: the controller rebuilds the shelf in the
            // new order.
            renderAll(0);
            // Focus goes along with the moved item, but a drag doesn't give focus to a shelf that
            // had none.
            if (focus) focus = g.target;
            move(i, g.target);
            return;
    }
}

void ShelfInteraction::cancel() {
    if (!press) return;
    const Press g = *press;
    press.reset();
    // Back to the angle shown when the press began, which may lie partway through a turn.
    spins[g.index] = g.startSpin;
    renderAll(lasting::snapBack);
}

bool ShelfInteraction::key(const ShelfKey& key) {
    switch (key.code) {
        case 36:
        case 49:
        case 76:
            // Focus without a visible ring isn't enough to open: the key is then left unhandled.
            if (!focus || !ringVisible) return false;
            open(*focus);
            return true;
        case 53:
            if (!press) return false;
            cancel();
            return true;
        case 123:
        case 124:
            break;
        default:
            return false;
    }
    if (items.empty()) return false;
    const bool left = key.code == 123;
    const std::size_t count = items.size();
    // With alt held but no focus yet, the key falls through and only sets the focus.
    if (key.alt && focus) {
        const std::size_t from = *focus;
        if (from < count && (left ? from > 0 : from + 1 < count)) {
            const std::size_t to = left ? from - 1 : from + 1;
            // Set before the call because install() reads the focus to carry it over to the
            // rebuilt shelf.
            focus = to;
            move(from, to);
        } else {
            beep();
        }
        return true;
    }
    // The first key starts at the far end it points away from: left at the last item, right at the
    // first. After that focus stops at the ends and doesn't wrap round.
    if (!focus)
        focus = left ? count - 1 : 0;
    else
        focus = left ? (*focus > 0 ? *focus - 1 : 0) : std::min(*focus + 1, count - 1);
    ringVisible = true;
    updateRing();
    if (overlay && *focus < elements.size()) overlay->announceFocus(*focus);
    return true;
}

void ShelfInteraction::updateRing() {
    std::optional<geo::Rect> next;
    // The negative inset grows the ring 5 points beyond the item on each side.
    if (ringVisible && focus && *focus < items.size())
        next = items[*focus].rect.insetBy(-ringMargin, -ringMargin);
    if (next == ring) return;
    ring = next;
    if (overlay) overlay->showRing(ring);
}

void ShelfInteraction::install(SceneView& scene, std::vector<Item> newItems, bool reduce,
                               std::function<void(std::size_t)> opening,
                               std::function<void(std::size_t, std::size_t)> moving) {
    // Saved before clear(), which resets both.
    const std::optional<std::size_t> oldFocus = focus;
    const bool wasVisible = ringVisible;
    clear();
    scene_ = &scene;
    items = std::move(newItems);
    reduced = reduce;
    open = std::move(opening);
    move = std::move(moving);

    for (const Item& item : items) {
        std::shared_ptr<scene::Node> handle;
        if (item.node) {
            // Offsets and turns go to a handle placed between the figure and its children, so the
            // figure's own position and scale stay as the stage set them.
            handle = item.node->childNode(handleName, false);
            if (!handle) {
                handle = scene::Node::make();
                handle->setName(std::string(handleName));
                const auto children = item.node->childNodes();
                for (const auto& child : children) handle->addChild(child);
                item.node->addChild(handle);
            }
        }
        // Added even when there is no node, so that the indices stay in step with items.
        handles.push_back(handle);
        spins.push_back(0);
        const scene::Bounds box = handle ? handle->boundingBox() : scene::Bounds{};
        const geo::Vec3d size = box.size();
        // A figure counts as flat when its depth is under 30% of its width: 0.2 deep at a width of
        // 1 is flat, 0.4 isn't.
        flat.push_back(size.x * 0.3 > size.z);
    }

    // A shorter shelf pulls the focus in: place 4 becomes place 2 when three items are left.
    if (oldFocus && !items.empty()) focus = std::min(*oldFocus, items.size() - 1);
    ringVisible = wasVisible && focus && !items.empty();

    if (overlay) overlay->attach(true);
    const std::weak_ptr<ShelfInteraction*> weak = self_;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto element = std::make_shared<Element>();
        element->title = items[i].title;
        element->help = std::string(help);
        element->frame = items[i].rect;
        element->press = [weak, i] {
            if (const auto self = weak.lock()) (*self)->open(i);
        };
        // A move to place i + step, offered only where that place exists.
        const auto moveTo = [weak, i](long step) {
            return [weak, i, step] {
                const auto self = weak.lock();
                if (!self) return false;
                ShelfInteraction& s = **self;
                // Signed, so a step left from place 0 gives -1 and is refused. The range is
                // checked at call time because the items may have changed since the element was
                // made.
                const long to = long(i) + step;
                if (to < 0 || to >= long(s.items.size()) || i >= s.items.size()) return false;
                s.focus = std::size_t(to);
                s.move(i, std::size_t(to));
                return true;
            };
        };
        if (i > 0) element->actions.push_back({"Move Left", moveTo(-1)});
        if (i + 1 < items.size()) element->actions.push_back({"Move Right", moveTo(1)});
        elements.push_back(std::move(element));
    }
    if (overlay) overlay->setElements(elements);
    updateRing();
}

void ShelfInteraction::clear() {
    press.reset();
    hovered.reset();
    focus.reset();
    ringVisible = false;
    // Has to run while items still holds the old nodes: the children go back to their figure and
    // the handle is removed, with its animations stopped first.
    for (const Item& item : items) {
        if (!item.node) continue;
        const auto handle = item.node->childNode(handleName, false);
        if (!handle) continue;
        if (scene_) scene_->animator.removeAllAnimations(*handle);
        const auto children = handle->childNodes();
        for (const auto& child : children) item.node->addChild(child);
        handle->removeFromParent();
    }
    items.clear();
    handles.clear();
    spins.clear();
    flat.clear();
    elements.clear();
    if (overlay) overlay->setElements({});
    // Forgetting the ring here makes the updateRing() at the end of install() send it anew, even
    // at an unchanged place.
    if (ring) {
        ring.reset();
        if (overlay) overlay->showRing(ring);
    }
    if (overlay) overlay->attach(false);
}

}  // namespace qv
