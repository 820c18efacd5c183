/*
 * Keeps a tree of nodes and computes their transforms, bounds and copies. Parents own children
 * through shared pointers and children point back weakly, so nodes must live in shared_ptr. A
 * local transform comes either from raw_, a whole matrix, or from position, rotation and scale;
 * the component setters drop raw_ so that their change takes effect. Rotation in turn has two
 * sources, Euler angles or a quaternion, with rotationFromQuat_ telling which one counts. World
 * transforms are rebuilt by walking up the parents at each call.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace qv::scene {

using geo::Mat4d;
using geo::Quatd;
using geo::Vec3d;

namespace {

// R = Rz(z)·Ry(y)·Rx(x) as a quaternion: qz·qy·qx.
Quatd quatFromEuler(const Vec3d& e) {
    Quatd qx = Quatd::fromAxisAngle({1, 0, 0}, e.x);
    Quatd qy = Quatd::fromAxisAngle({0, 1, 0}, e.y);
    Quatd qz = Quatd::fromAxisAngle({0, 0, 1}, e.z);
    return qz * qy * qx;
}

// The angles (x, y, z) with Rz(z)·Ry(y)·Rx(x) = R(q), y in [−π/2, π/2].
Vec3d eulerFromQuat(const Quatd& q) {
    // These are rotation matrix entries; sx and cx share the factor cos y, as do sz and cz, and
    // atan2 cancels it. A quarter turn about z has w = z = √½, so sz = 1, cz = 0 and z = π/2. The
    // clamp keeps rounding from pushing asin out of its domain.
    double sx = 2 * (q.w * q.x + q.y * q.z);
    double cx = 1 - 2 * (q.x * q.x + q.y * q.y);
    double sy = std::clamp(2 * (q.w * q.y - q.z * q.x), -1.0, 1.0);
    double sz = 2 * (q.w * q.z + q.x * q.y);
    double cz = 1 - 2 * (q.y * q.y + q.z * q.z);
    if (std::abs(sy) > 0.9999999) {
        // Gimbal lock: only a combination of x and z is defined. Take x = 0; then R·ŷ =
        // Rz(z)·ŷ = (−sin z, cos z, 0).
        double r01 = 2 * (q.x * q.y - q.w * q.z);
        double r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        return {0, std::copysign(M_PI / 2, sy), std::atan2(-r01, r11)};
    }
    return {std::atan2(sx, cx), std::asin(sy), std::atan2(sz, cz)};
}

bool allFinite(const Mat4d& m) {
    return std::all_of(m.m.begin(), m.m.end(), [](double v) { return std::isfinite(v); });
}

void include(std::optional<Bounds>& box, const Vec3d& p) {
    if (!box) {
        box = Bounds{p, p};
        return;
    }
    box->min = {std::min(box->min.x, p.x), std::min(box->min.y, p.y), std::min(box->min.z, p.z)};
    box->max = {std::max(box->max.x, p.x), std::max(box->max.y, p.y), std::max(box->max.z, p.z)};
}

}  // namespace

std::shared_ptr<Node> Node::make() {
    return std::make_shared<Node>(Token{});
}

std::shared_ptr<Node> Node::make(std::shared_ptr<const Geometry> geometry) {
    auto node = make();
    node->geometry_ = std::move(geometry);
    return node;
}

// Refuses null, the node itself and any of its ancestors, leaving the tree as it was: a cycle
// would keep its nodes alive forever and make the walks up and down endless. Adding a present
// child again moves it to the end.
bool Node::addChild(const std::shared_ptr<Node>& child) {
    if (!child) return false;
    for (const Node* n = this; n; n = n->parent_.lock().get())
        if (n == child.get()) return false;
    auto keep = child;  // the old parent may hold the only other reference
    // Must come before parent_ is set, since it clears that field.
    keep->removeFromParent();
    keep->parent_ = weak_from_this();
    children_.push_back(std::move(keep));
    return true;
}

// Does nothing for a node without a parent. The node may be destroyed on return, so a caller who
// still needs it must hold a reference.
void Node::removeFromParent() {
    auto p = parent_.lock();
    parent_.reset();
    if (!p) return;
    auto& siblings = p->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<Node>& c) { return c.get() == this; });
    if (it == siblings.end()) return;
    // The parent may hold the only reference: release it after leaving the member data alone.
    std::shared_ptr<Node> self = std::move(*it);
    siblings.erase(it);
}

// Searches depth first: a match deep under the first child wins over the second child itself. This
// node isn't tested, and an unnamed node doesn't match even an empty name.
std::shared_ptr<Node> Node::childNode(std::string_view name, bool recursive) const {
    for (const auto& c : children_) {
        if (c->name_ && *c->name_ == name) return c;
        if (recursive)
            if (auto found = c->childNode(name, true)) return found;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Node>> Node::hierarchy() {
    std::vector<std::shared_ptr<Node>> out;
    std::vector<std::shared_ptr<Node>> stack{shared_from_this()};
    while (!stack.empty()) {
        auto n = std::move(stack.back());
        stack.pop_back();
        // Pushed in reverse so the first child is popped first. For children A (with child A1) and
        // B the order is this node, A, A1, B.
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
        out.push_back(std::move(n));
    }
    return out;
}

void Node::enumerateHierarchy(const std::function<void(Node&)>& visit) {
    // Walks a snapshot that holds references, so visit may add or remove nodes; those added
    // meanwhile aren't visited.
    for (const auto& n : hierarchy()) visit(*n);
}

void Node::setPosition(const Vec3d& p) {
    position_ = p;
    raw_.reset();
}

void Node::setEulerAngles(const Vec3d& angles) {
    // orientation_ goes stale here and is ignored while the flag is false.
    euler_ = angles;
    rotationFromQuat_ = false;
    raw_.reset();
}

Quatd Node::orientation() const {
    return rotationFromQuat_ ? orientation_ : geo::normalize(quatFromEuler(euler_));
}

void Node::setOrientation(const Quatd& q) {
    orientation_ = geo::normalize(q);
    // The angles are kept in step for reading, but the quaternion stays the source, as the
    // conversion rounds and loses the split between x and z at gimbal lock.
    euler_ = eulerFromQuat(orientation_);
    rotationFromQuat_ = true;
    raw_.reset();
}

void Node::setScale(const Vec3d& s) {
    scale_ = s;
    raw_.reset();
}

// The target is in the parent's space, like position_. From (0, 0, 5) towards the origin with up =
// +y, back is +z, right is up × back = +x and the result is no rotation. Without a direction to
// look in, the rotation is left alone.
void Node::look(const Vec3d& target, const Vec3d& up) {
    Vec3d forward = geo::normalize(target - position_);
    if (forward == Vec3d{}) return;
    Vec3d back = -forward;  // the node's +z
    Vec3d right = geo::normalize(geo::cross(up, back));
    if (right == Vec3d{} || std::abs(geo::dot(geo::normalize(up), back)) > 1 - 1e-12) {
        // `up` is along the view: take the world axis least aligned with it.
        Vec3d a = std::abs(back.x) <= std::abs(back.y) && std::abs(back.x) <= std::abs(back.z)
                      ? Vec3d{1, 0, 0}
                  : std::abs(back.y) <= std::abs(back.z) ? Vec3d{0, 1, 0}
                                                         : Vec3d{0, 0, 1};
        right = geo::normalize(geo::cross(a, back));
    }
    Vec3d newUp = geo::cross(back, right);
    // Quaternion of the rotation matrix with columns right, newUp, back.
    double m00 = right.x, m11 = newUp.y, m22 = back.z;
    double trace = m00 + m11 + m22;
    Quatd q;
    // Each branch divides by four times a component known to be large enough. A half turn about y
    // has trace −1, which would make s zero here; the m11 branch gives s = 4 and y = 1.
    if (trace > 0) {
        double s = std::sqrt(trace + 1) * 2;
        q = {(newUp.z - back.y) / s, (back.x - right.z) / s, (right.y - newUp.x) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (newUp.x + right.y) / s, (back.x + right.z) / s, (newUp.z - back.y) / s};
    } else if (m11 > m22) {
        double s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(newUp.x + right.y) / s, s / 4, (back.y + newUp.z) / s, (back.x - right.z) / s};
    } else {
        double s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(back.x + right.z) / s, (back.y + newUp.z) / s, s / 4, (right.y - newUp.x) / s};
    }
    setOrientation(q);
}

Mat4d Node::rotationMatrix() const {
    if (rotationFromQuat_) return Mat4d::fromQuat(orientation_);
    // The order must match quatFromEuler(), or orientation() and transform() would disagree.
    return Mat4d::rotationZ(euler_.z) * Mat4d::rotationY(euler_.y) * Mat4d::rotationX(euler_.x);
}

Mat4d Node::transform() const {
    Mat4d local =
        raw_ ? *raw_ : Mat4d::translation(position_) * rotationMatrix() * Mat4d::scaling(scale_);
    if (pivot_ != Mat4d::identity()) {
        // On the right, the inverse pivot acts on points first. With the pivot at (1, 0, 0) and
        // position (5, 0, 0), the point (1, 0, 0) lands on (5, 0, 0). It applies to raw_ too; a
        // pivot without an inverse is ignored.
        if (auto inv = pivot_.inverse()) local = local * *inv;
    }
    return local;
}

Mat4d Node::worldTransform() const {
    Mat4d m = transform();
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) m = p->transform() * m;
    return m;
}

// A null target means world space, which is also the fallback when the target's transform has no
// inverse.
Vec3d Node::convertPosition(const Vec3d& p, const Node* to) const {
    Vec3d world = worldTransform().transformPoint(p);
    if (!to) return world;
    if (auto inv = to->worldTransform().inverse()) return inv->transformPoint(world);
    return world;
}

// The box is in this node's own space, before its transform, and hidden nodes count too. Wrapping
// a child's eight transformed corners can overestimate: a unit square turned 45° about z measures
// √2 across.
std::optional<Bounds> Node::boundsIfAny() const {
    std::optional<Bounds> box;
    if (geometry_)
        if (auto g = geometry_->bounds()) box = g;
    for (const auto& c : children_) {
        auto cb = c->boundsIfAny();
        if (!cb) continue;
        Mat4d m = c->transform();
        if (!allFinite(m)) continue;
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the corner: 5 is binary 101, so max x, min y, max z.
            Vec3d corner{i & 1 ? cb->max.x : cb->min.x, i & 2 ? cb->max.y : cb->min.y,
                         i & 4 ? cb->max.z : cb->min.z};
            Vec3d p = m.transformPoint(corner);
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) include(box, p);
        }
    }
    return box;
}

Bounds Node::boundingBox() const {
    return boundsIfAny().value_or(Bounds{});
}

// Copies the fields directly because the setters would drop raw_ and rederive the rotation. A new
// field must be added here or clones lose it. Geometry is shared, and the clone's root has no
// parent.
std::shared_ptr<Node> Node::cloneTree() const {
    auto n = make();
    n->name_ = name_;
    n->position_ = position_;
    n->euler_ = euler_;
    n->orientation_ = orientation_;
    n->rotationFromQuat_ = rotationFromQuat_;
    n->scale_ = scale_;
    n->pivot_ = pivot_;
    n->raw_ = raw_;
    n->opacity_ = opacity_;
    n->hidden_ = hidden_;
    n->geometry_ = geometry_;
    n->light_ = light_;
    n->camera_ = camera_;
    n->children_.reserve(children_.size());
    for (const auto& c : children_) {
        auto cc = c->cloneTree();
        // Linked by hand: a fresh copy has no old parent to leave and can't form a cycle, so
        // addChild()'s checks aren't needed.
        cc->parent_ = n;
        n->children_.push_back(std::move(cc));
    }
    return n;
}

std::shared_ptr<Node> Node::clone() const {
    return cloneTree();
}

}  // namespace qv::scene
