#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry/Matrix.h"
#include "platform/geometry/Quaternion.h"
#include "platform/geometry/Vector.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Light.h"

namespace qv::scene {

// One node of a scene tree: a transform, optional attachments and ordered children. A
// reference object made with make(); a parent owns its children, a child knows its parent
// weakly. Plain data: no thread affinity, but one tree is used by one thread at a time.
//
// Local transform = T(position) · R · S(scale) · pivot⁻¹ with R = Rz(z) · Ry(y) · Rx(x) of the
// Euler angles acting on column vectors (x applied first, about the parent's axes), or the
// raw transform · pivot⁻¹ when one is set. World = parent's world · local.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> make();
    static std::shared_ptr<Node> make(std::shared_ptr<const Geometry> geometry);

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Absent differs from "".
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }

    // --- Tree ---
    const std::vector<std::shared_ptr<Node>>& childNodes() const { return children_; }
    std::shared_ptr<Node> parent() const { return parent_.lock(); }
    // Appends `child`, detaching it from its old parent first. Refused (false) for null, for
    // this node itself and for any of its ancestors, which would make a cycle.
    bool addChild(const std::shared_ptr<Node>& child);
    void removeFromParent();
    // The first node named `name` among the children, or (recursive) in the whole subtree
    // below this node in depth-first pre-order; null when there is none.
    std::shared_ptr<Node> childNode(std::string_view name, bool recursive) const;
    // This node and everything below it, depth-first pre-order (parents before children, in
    // child order). The list is taken first, so `visit` may change the tree.
    std::vector<std::shared_ptr<Node>> hierarchy();
    void enumerateHierarchy(const std::function<void(Node&)>& visit);

    // --- Transform ---
    const geo::Vec3d& position() const { return position_; }
    void setPosition(const geo::Vec3d& p);

    // The angles as set (or as derived from the last orientation set).
    const geo::Vec3d& eulerAngles() const { return euler_; }
    void setEulerAngles(const geo::Vec3d& angles);

    // The rotation as a unit quaternion. Setting it replaces the Euler angles with equivalent
    // ones; the rotation then comes from the quaternion itself.
    geo::Quatd orientation() const;
    void setOrientation(const geo::Quatd& q);

    // Default (1, 1, 1); zero and negative factors are allowed.
    const geo::Vec3d& scale() const { return scale_; }
    void setScale(const geo::Vec3d& s);

    // Moves the node's origin within its own content: local = T·R·S·pivot⁻¹. A singular pivot
    // counts as identity.
    const geo::Mat4d& pivot() const { return pivot_; }
    void setPivot(const geo::Mat4d& m) { pivot_ = m; }

    // A raw 4×4 (imported nodes), kept exactly as given and never decomposed; position,
    // angles, orientation and scale keep their values but do not apply while it is set.
    // Setting any of them drops the raw transform.
    const std::optional<geo::Mat4d>& rawTransform() const { return raw_; }
    void setTransform(const geo::Mat4d& m) { raw_ = m; }
    void clearTransform() { raw_.reset(); }

    // Turns the node so that its −z points at `target` (in the parent's space) with its +y as
    // close to `up` as possible. Nothing changes when target is the node's position; an `up`
    // along the view direction is replaced by another axis.
    void look(const geo::Vec3d& target, const geo::Vec3d& up = {0, 1, 0});

    // The local matrix as described above, and the product of the local matrices from the
    // root down to this node.
    geo::Mat4d transform() const;
    geo::Mat4d worldTransform() const;
    // `p` in this node's space expressed in the space of `to` (null = the world). A singular
    // target matrix leaves the point in world space.
    geo::Vec3d convertPosition(const geo::Vec3d& p, const Node* to) const;

    // --- Appearance ---
    // Multiplies down the subtree.
    double opacity() const { return opacity_; }
    void setOpacity(double o) { opacity_ = o; }
    // Hides the whole subtree.
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }

    const std::shared_ptr<const Geometry>& geometry() const { return geometry_; }
    void setGeometry(std::shared_ptr<const Geometry> g) { geometry_ = std::move(g); }
    const std::shared_ptr<Light>& light() const { return light_; }
    void setLight(std::shared_ptr<Light> l) { light_ = std::move(l); }
    const std::shared_ptr<Camera>& camera() const { return camera_; }
    void setCamera(std::shared_ptr<Camera> c) { camera_ = std::move(c); }

    // --- Queries ---
    // The box, in this node's own space, of its geometry and of every descendant's box carried
    // through that child's local transform by its 8 corners. The node's own transform is not
    // applied. Nothing at all gives (0, 0, 0)…(0, 0, 0); see boundsIfAny() to tell.
    Bounds boundingBox() const;
    std::optional<Bounds> boundsIfAny() const;

    // A copy of this node and its subtree (names, transforms, pivot, opacity, hidden, raw
    // transforms) sharing geometries, materials, lights and cameras. The copy has no parent.
    std::shared_ptr<Node> clone() const;

private:
    struct Token {};

public:
    explicit Node(Token) {}

private:
    std::shared_ptr<Node> cloneTree() const;
    geo::Mat4d rotationMatrix() const;

    std::optional<std::string> name_;
    std::vector<std::shared_ptr<Node>> children_;
    std::weak_ptr<Node> parent_;

    geo::Vec3d position_{};
    geo::Vec3d euler_{};
    geo::Quatd orientation_{};
    bool rotationFromQuat_ = false;
    geo::Vec3d scale_{1, 1, 1};
    geo::Mat4d pivot_{};
    std::optional<geo::Mat4d> raw_;

    double opacity_ = 1;
    bool hidden_ = false;

    std::shared_ptr<const Geometry> geometry_;
    std::shared_ptr<Light> light_;
    std::shared_ptr<Camera> camera_;
};

}  // namespace qv::scene
