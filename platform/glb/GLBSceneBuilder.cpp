/*
 * Builds the scene tree of one decoded glTF document. buildRootNode first checks the document
 * against the size limits, then chooses the root nodes and lets buildNode descend from each of
 * them, setting name, transform, geometry and children on the way. The descent shares
 * visitedNodeIndices_, which must be sized before the first buildNode call. A broken rule throws
 * GLBLoadError out of the whole descent, so a caller gets a complete tree or none.
 */
#include "platform/glb/GLBSceneBuilder.h"

#include <cmath>

#include "platform/glb/GLBFormat.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBReasons.h"

namespace qv {

GLBSceneBuilder::GLBSceneBuilder(GLTFDocument document, std::optional<ByteRegion> binaryBuffer)
    : document_(std::move(document)), binaryBuffer_(std::move(binaryBuffer)) {}

std::vector<float> GLBSceneBuilder::finiteFloats(std::span<const double> values,
                                                 std::size_t expectedCount,
                                                 std::string_view whatItIs) {
    // Builds the one message that a wrong length and a non-finite value share.
    const auto fail = [&] {
        return GLBLoadError(glb::reason::notFinite(std::string(whatItIs), expectedCount));
    };
    if (values.size() != expectedCount) throw fail();
    std::vector<float> out;
    out.reserve(values.size());
    for (double v : values) {
        // A finite double beyond the float range would narrow to an infinity and
        // poison every transform and bound below it.
        const auto f = static_cast<float>(v);
        if (!std::isfinite(v) || !std::isfinite(f)) throw fail();
        out.push_back(f);
    }
    return out;
}

std::shared_ptr<scene::Node> GLBSceneBuilder::buildRootNode() {
    const std::size_t nodeCount = sizeOf(document_.nodes);
    if (nodeCount == 0) throw GLBLoadError(glb::reason::noNodes);
    if (nodeCount > static_cast<std::size_t>(glb::kMaxNodes))
        throw GLBLoadError(glb::reason::tooManyNodes);
    if (sizeOf(document_.materials) > static_cast<std::size_t>(glb::kMaxMaterials))
        throw GLBLoadError(glb::reason::tooManyMaterials);
    // Each mesh counts once, however many nodes use it, and a mesh that no node uses counts too.
    std::size_t primitives = 0;
    if (document_.meshes)
        for (const GLTFMesh& mesh : *document_.meshes) primitives += mesh.primitives.size();
    if (primitives > static_cast<std::size_t>(glb::kMaxPrimitives))
        throw GLBLoadError(glb::reason::tooManyPrimitives);

    auto root = scene::Node::make();
    root->setName("glTF root");

    std::vector<std::int64_t> roots;
    if (document_.scene) {
        // With no scenes list sizeOf gives 0, so this test also keeps the dereference below from
        // reaching an absent list.
        if (!inRange(*document_.scene, sizeOf(document_.scenes)))
            throw GLBLoadError(glb::reason::noDefaultScene);
        roots = (*document_.scenes)[*document_.scene].nodes.value_or(std::vector<std::int64_t>{});
    } else if (sizeOf(document_.scenes) > 0) {
        roots = document_.scenes->front().nodes.value_or(std::vector<std::int64_t>{});
    } else {
        // Without scenes the roots are the nodes that no other node names as a child: if node 0 of
        // four has children 1 and 2, the roots are 0 and 3. Child indices out of range are passed
        // over here, and buildNode rejects them when it reaches their parent.
        std::vector<bool> isChild(nodeCount, false);
        for (const GLTFNode& node : *document_.nodes)
            if (node.children)
                for (std::int64_t child : *node.children)
                    if (inRange(child, nodeCount)) isChild[child] = true;
        for (std::size_t i = 0; i < nodeCount; ++i)
            if (!isChild[i]) roots.push_back(static_cast<std::int64_t>(i));
    }

    visitedNodeIndices_.assign(nodeCount, false);
    for (std::int64_t index : roots) root->addChild(buildNode(index, 0));
    return root;
}

std::shared_ptr<scene::Node> GLBSceneBuilder::buildNode(std::int64_t nodeIndex, int depth) {
    if (depth > glb::kMaxDepth) throw GLBLoadError(glb::reason::tooDeep);
    if (!inRange(nodeIndex, sizeOf(document_.nodes))) throw GLBLoadError(glb::reason::noSuchNode);
    // The mark is set before descending and holds across all roots, so it catches a cycle as well
    // as a node with two parents.
    if (visitedNodeIndices_[nodeIndex]) throw GLBLoadError(glb::reason::notATree);
    visitedNodeIndices_[nodeIndex] = true;

    const GLTFNode& source = (*document_.nodes)[nodeIndex];
    auto node = scene::Node::make();
    node->setName(source.name);

    geo::Mat4f m;
    // A matrix takes precedence: translation, rotation and scale are then neither read nor
    // checked.
    if (source.matrix) {
        const std::vector<float> v = finiteFloats(*source.matrix, 16, "A node matrix");
        for (int i = 0; i < 16; ++i) m.m[i] = v[i];
    } else {
        std::vector<float> t{0, 0, 0}, q{0, 0, 0, 1}, s{1, 1, 1};
        if (source.translation) t = finiteFloats(*source.translation, 3, "A node translation");
        if (source.rotation) {
            q = finiteFloats(*source.rotation, 4, "A node rotation");
            // In double, so that large finite components cannot overflow the length.
            const double x = q[0], y = q[1], z = q[2], w = q[3];
            const double norm2 = x * x + y * y + z * z + w * w;
            if (!(norm2 > 0)) throw GLBLoadError(glb::reason::zeroQuaternion);
            // Scales the quaternion to unit length, so (0, 0, 0, 2) has norm2 4 and becomes (0, 0,
            // 0, 1).
            const double n = std::sqrt(norm2);
            q = {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
                 static_cast<float>(w / n)};
        }
        if (source.scale) s = finiteFloats(*source.scale, 3, "A node scale");
        // T · R · S written out: the rotation's columns scaled, the translation last.
        const geo::Mat4f r = geo::Mat4f::fromQuat({q[0], q[1], q[2], q[3]});
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) m(row, col) = r(row, col) * s[col];
        m(0, 3) = t[0];
        m(1, 3) = t[1];
        m(2, 3) = t[2];
    }
    node->setTransform(m.to<double>());

    if (source.mesh) {
        const auto& list = geometries(*source.mesh);
        // A single geometry sits on the node itself. Several become child nodes, added ahead of
        // the source's own children, and an empty list adds nothing.
        if (list.size() == 1) {
            node->setGeometry(list.front());
        } else {
            for (const auto& geometry : list) node->addChild(scene::Node::make(geometry));
        }
    }
    if (source.children)
        for (std::int64_t child : *source.children) node->addChild(buildNode(child, depth + 1));
    return node;
}

}  // namespace qv
