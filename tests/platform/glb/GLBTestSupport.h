/*
 * Runs GLB bytes or a ModelWriter's model through the reader and hands a test either the finished
 * tree with its totals or the reason for a refusal. build lets a load error escape; failure
 * catches it and returns its reason.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/glb/GLBContainer.h"
#include "platform/glb/GLBLoadError.h"
#include "platform/glb/GLBSceneBuilder.h"
#include "tests/platform/glb/GLBTestWriter.h"

namespace qv::test {

// The tree the reader builds from GLB bytes in memory, and its builder's totals.
struct Built {
    std::shared_ptr<scene::Node> root;
    std::int64_t vertices = 0;
    std::int64_t indices = 0;
    std::int64_t pixels = 0;
    std::size_t decodedImages = 0;
    std::size_t derivedImages = 0;
};

inline Built build(const Bytes& glb) {
    // The container takes the bytes apart, then the builder makes the tree. The totals are read
    // after buildRootNode so that they describe the finished tree.
    GLBContainer container(glb);
    GLBSceneBuilder builder(container.decodedDocument(), container.binaryChunk());
    Built b;
    b.root = builder.buildRootNode();
    b.vertices = builder.totalVertexCount();
    b.indices = builder.totalIndexCount();
    b.pixels = builder.pixelsDecodedAndDerived();
    b.decodedImages = builder.decodedImageCount();
    b.derivedImages = builder.derivedImageCount();
    return b;
}

inline Built build(const ModelWriter& model) {
    return build(model.glb());
}

// The reason of the load's failure, or "" when it builds.
inline std::string failure(const Bytes& glb) {
    // Catches GLBLoadError and nothing else, so another exception passes through and fails the
    // test.
    try {
        build(glb);
    } catch (const GLBLoadError& e) {
        return e.reason();
    }
    return "";
}

inline std::string failure(const ModelWriter& model) {
    return failure(model.glb());
}

inline std::string failure(GLTFDocument document, std::optional<ByteRegion> bin = std::nullopt) {
    try {
        // Starts from a decoded document and skips the container; without bin the builder gets no
        // binary chunk.
        GLBSceneBuilder(std::move(document), std::move(bin)).buildRootNode();
    } catch (const GLBLoadError& e) {
        return e.reason();
    }
    return "";
}

inline std::string nameOf(const scene::Node& n) {
    // Lets a test tell an unnamed node from one whose name is empty.
    return n.name().value_or("<none>");
}

}  // namespace qv::test
