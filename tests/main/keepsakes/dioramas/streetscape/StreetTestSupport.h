/*
 * Builds street records from defaulted fields and searches the node trees of their models, so that
 * a test picks parts out by shape and size instead of by name. A test fills in a Fields, turns it
 * into a record with fit(), builds the tree with the record's model() and hands the root to the
 * searches. The searches by shape go through nodesWhere and keep tree order, which is what gives
 * an index into their results a meaning. The colour, finish and beam helpers then read one found
 * part, while treeDump writes a whole tree as text for comparing two builds.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "main/modelkit/Finish.h"
#include "main/keepsakes/dioramas/streetscape/StreetscapeFit.h"
#include "platform/scene/Node.h"

namespace qv::test {

using Structure = StreetscapeFit::Structure;

// A record's fields with valid defaults, so that a table row names only what it changes:
// Fields{.structure = Structure::track, .bend = -1}.
struct Fields {
    // Designated initialisers must follow declaration order, so a table row has to name its fields
    // in the order they stand here; moving a member breaks the rows that use it.
    Structure structure = Structure::bridge;
    geo::Rect bounds{{0.2, 0.1}, {0.6, 0.8}};
    std::int64_t paint = 0x557799;
    // A flat roofline halfway between rows 0 and 80, the two extremes the tests use. Its spread is
    // zero, which gives a crossing without a rise its base tower height of 0.6.
    std::vector<std::int64_t> skyline = {40, 40, 40, 40, 40, 40, 40, 40};
    std::optional<bool> hasExhibit = std::nullopt;
    // Left empty, the builders take their sizes from the bounds or the skyline instead. A
    // telescope, for example, then goes by the height of the bounds over their width.
    std::optional<double> rise = std::nullopt;
    std::optional<double> bend = std::nullopt;

    // The values are passed by position, so their order here has to match the record's own order
    // of fields.
    StreetscapeFit fit() const {
        return {structure, bounds, paint, skyline, hasExhibit, rise, bend};
    }
};

// Gives null both for a node without geometry and for one whose geometry is another primitive, so
// predicates can test the result before reading any size.
inline const scene::Box* boxOf(const scene::Node& node) {
    return node.geometry() ? node.geometry()->as<scene::Box>() : nullptr;
}

// The nodes below `root` (not the root itself), depth first, for which `match` holds.
inline std::vector<std::shared_ptr<scene::Node>> nodesWhere(
    const std::shared_ptr<scene::Node>& root,
    const std::function<bool(const scene::Node&)>& match) {
    std::vector<std::shared_ptr<scene::Node>> found;
    for (const auto& node : root->hierarchy()) {
        // The walk can yield the root as well, so it is skipped by comparing pointers. The
        // predicate is not called for it.
        if (node != root && match(*node)) found.push_back(node);
    }
    return found;
}

// The tolerance absorbs rounding in computed sizes such as 2 * A, yet stays far below the smallest
// differences between the parts' sizes, which are around a thousandth.
inline bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// The box parts of width × length (any height).
inline std::vector<std::shared_ptr<scene::Node>> boxes(const std::shared_ptr<scene::Node>& root,
                                                       double width, double length) {
    // Leaving the height out finds parts whose height depends on the record, such as skyline
    // blocks or tower legs, by their fixed footprint.
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && near(box->width, width) && near(box->length, length);
    });
}

// The box parts of exactly these three sides.
inline std::vector<std::shared_ptr<scene::Node>> boxes(const std::shared_ptr<scene::Node>& root,
                                                       double width, double height, double length) {
    // The sides are compared in the order width, height, length, so a box with the same sides in
    // another order does not match.
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* box = boxOf(n);
        return box && near(box->width, width) && near(box->height, height) &&
               near(box->length, length);
    });
}

// The root's children that carry no geometry of their own: the nodes of its child models.
inline std::vector<std::shared_ptr<scene::Node>> groupsOf(
    const std::shared_ptr<scene::Node>& root) {
    std::vector<std::shared_ptr<scene::Node>> groups;
    for (const auto& child : root->childNodes()) {
        // Looks at direct children without descending, unlike nodesWhere, so a group nested inside
        // another group is not listed.
        if (!child->geometry()) groups.push_back(child);
    }
    return groups;
}

// The parts' x positions, in tree order.
inline std::vector<double> xs(const std::vector<std::shared_ptr<scene::Node>>& nodes) {
    std::vector<double> result;
    for (const auto& n : nodes) result.push_back(n->position().x);
    return result;
}

// The parts of one primitive kind.
template <class P>
std::vector<std::shared_ptr<scene::Node>> primitives(const std::shared_ptr<scene::Node>& root) {
    // The geometry test has to come first, since grouping nodes have none and as<P>() would be
    // called through null.
    return nodesWhere(root, [](const scene::Node& n) {
        return n.geometry() && n.geometry()->as<P>() != nullptr;
    });
}

inline std::vector<std::shared_ptr<scene::Node>> spheres(const std::shared_ptr<scene::Node>& root,
                                                         double radius) {
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* s = n.geometry() ? n.geometry()->as<scene::Sphere>() : nullptr;
        return s && near(s->radius, radius);
    });
}

inline std::vector<std::shared_ptr<scene::Node>> cylinders(const std::shared_ptr<scene::Node>& root,
                                                           double radius, double height) {
    return nodesWhere(root, [&](const scene::Node& n) {
        const auto* c = n.geometry() ? n.geometry()->as<scene::Cylinder>() : nullptr;
        return c && near(c->radius, radius) && near(c->height, height);
    });
}

// The two ends of a bar made by Model::beam: its box's length runs along its turned y axis.
inline std::pair<geo::Vec3d, geo::Vec3d> beamEnds(const scene::Node& beam) {
    // The part must be a box, because boxOf is dereferenced unchecked. Turning half the height by
    // the node's orientation gives the step from centre to end: an unturned bar 0.4 high at y = 1
    // has its ends at 0.8 and 1.2.
    const geo::Vec3d half = beam.orientation().act(geo::Vec3d{0, boxOf(beam)->height / 2, 0});
    return {beam.position() - half, beam.position() + half};
}

// The part's one material.
inline const scene::Material& materialOf(const scene::Node& node) {
    // The node needs geometry with at least one material; a grouping node may not be passed. The
    // reference lives as long as the node's material does.
    return *node.geometry()->firstMaterial();
}

// 0xRRGGBB of a part's diffuse colour.
inline std::int64_t colorOf(const scene::Node& node) {
    const scene::Color c = *materialOf(node).diffuse.color();
    // Rounding to the nearest step undoes the division by 255, where truncation could lose one:
    // 0.2 gives 51, or 0x33. Channels must lie in 0 to 1, or they would spill into the
    // neighbouring byte once shifted.
    auto channel = [](double v) { return std::int64_t(std::lround(v * 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// 0xRRGGBB of a part's emission.
inline std::int64_t emissionOf(const scene::Node& node) {
    // As with the diffuse colour, this needs a plain colour in the property; an image there would
    // leave color() null.
    const scene::Color c = *materialOf(node).emission.color();
    auto channel = [](double v) { return std::int64_t(std::lround(v * 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Which finish dressed a material, told by what each finish sets.
inline std::optional<Finish> finishOf(const scene::Material& material) {
    // The first finish that agrees is returned, so the order would decide between two finishes
    // that set the compared properties alike.
    for (Finish f : {Finish::glass, Finish::glaze, Finish::brass, Finish::aluminum, Finish::enamel,
                     Finish::maple}) {
        scene::Material reference;
        // Applying the finish to a fresh material gives the values to compare with, so the test
        // follows the finish's own definition and holds no second copy of its numbers.
        f.apply(reference);
        const scene::Color* specular = material.specular.color();
        // The material's specular colour is checked for null before it is read. Diffuse colour is
        // left out of the comparison, since that is the part's paint and says nothing of the
        // finish.
        if (material.lightingModel == reference.lightingModel &&
            material.shininess == reference.shininess && specular &&
            *specular == *reference.specular.color() &&
            material.reflective.intensity == reference.reflective.intensity &&
            (material.multiply.image() != nullptr) == (reference.multiply.image() != nullptr))
            return f;
    }
    return std::nullopt;
}

// Every node of the tree, one line each, indented by depth: its name, transform, opacity,
// geometry with all its sizes (a mesh by its counts and a checksum of its numbers) and its
// material, so that two trees built alike print alike and a failing comparison shows where
// they part.
inline std::string treeDump(const std::shared_ptr<scene::Node>& root) {
    std::ostringstream out;
    // Seventeen significant digits are enough to tell any two different doubles apart, so a
    // difference in the last bit still shows up in the text.
    out << std::setprecision(17);
    const auto vec = [&](const geo::Vec3d& v) {
        out << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
    };
    const auto color = [&](const scene::MaterialProperty& p) {
        if (const auto* c = p.color()) {
            out << '(' << c->r << ' ' << c->g << ' ' << c->b << ' ' << c->a << ')';
        } else {
            // An image is told apart from an empty property, but its contents are not printed, so
            // two trees with different images in the same place read alike here.
            out << (p.image() ? "image" : "none");
        }
    };
    // A std::function, because the lambda has to call itself for the children and a plain auto
    // variable cannot be named in its own initialiser.
    const std::function<void(const scene::Node&, int)> visit = [&](const scene::Node& n,
                                                                   int depth) {
        out << std::string(std::size_t(2 * depth), ' ') << n.name().value_or("-") << " at ";
        vec(n.position());
        out << " turned ";
        vec(n.eulerAngles());
        out << " scaled ";
        vec(n.scale());
        out << " opacity " << n.opacity();
        if (const auto& g = n.geometry()) {
            out << " kind " << int(g->kind()) << ' ';
            std::visit(
                [&](const auto& p) {
                    using P = std::decay_t<decltype(p)>;
                    // The decay above removes const and the reference from p's type; without it
                    // none of these comparisons would hold and each primitive would print as
                    // "other".
                    if constexpr (std::is_same_v<P, scene::Box>) {
                        out << p.width << ' ' << p.height << ' ' << p.length << ' '
                            << p.chamferRadius;
                    } else if constexpr (std::is_same_v<P, scene::Sphere>) {
                        out << p.radius;
                    } else if constexpr (std::is_same_v<P, scene::Cylinder>) {
                        out << p.radius << ' ' << p.height;
                    } else if constexpr (std::is_same_v<P, scene::Torus>) {
                        out << p.ringRadius << ' ' << p.pipeRadius;
                    } else if constexpr (std::is_same_v<P, scene::Mesh>) {
                        std::uint64_t hash = 1469598103934665603u;  // FNV-1a
                        // Works on raw bytes, so the checksum depends on exact bit patterns and on
                        // order: 0.0 and -0.0 count as different, and so do the same vertices in
                        // another sequence.
                        const auto mix = [&](const void* data, std::size_t size) {
                            const auto* bytes = static_cast<const unsigned char*>(data);
                            for (std::size_t i = 0; i < size; ++i) {
                                hash = (hash ^ bytes[i]) * 1099511628211u;
                            }
                        };
                        for (const auto& source : p.sources) {
                            mix(source.data.data(), source.data.size() * sizeof(float));
                        }
                        for (const auto& element : p.elements) {
                            mix(element.indices.data(),
                                element.indices.size() * sizeof(std::uint32_t));
                        }
                        out << p.vertexCount() << " vertices " << hash;
                    } else {
                        // Sizes of the remaining primitives are not written, so two of them differ
                        // in the dump through the kind number, transform or material alone.
                        out << "other";
                    }
                },
                g->parameters());
            for (const auto& m : g->materials()) {
                out << " material " << int(m->lightingModel) << ' ' << m->shininess << ' ';
                color(m->diffuse);
                out << ' ';
                color(m->emission);
                out << ' ';
                color(m->specular);
                out << ' ' << m->transparency << (m->isDoubleSided ? " double" : " single");
            }
        }
        out << '\n';
        // Children are written in their stored order, so two trees with the same parts added in a
        // different sequence do not compare equal.
        for (const auto& child : n.childNodes()) visit(*child, depth + 1);
    };
    visit(*root, 0);
    return out.str();
}

}  // namespace qv::test
