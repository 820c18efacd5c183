/*
 * Loads whole GLB files through glb::load, from disk and from memory, and checks the finished
 * scene tree or the exact reason for a refusal. Most tests take a real model or write one into a
 * TempDir, then reduce the tree to a Census whose counts and materials they compare. A census
 * holds raw pointers to materials, so the tree has to outlive it. Format problems are expected as
 * GLBLoadError and file system problems as files::FileError, and a test that expects one kind does
 * not accept the other.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <span>

#include "platform/files/FileError.h"
#include "platform/files/Resources.h"
#include "platform/glb/GLBLoader.h"
#include "tests/platform/glb/GLBTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Json;
using test::ModelWriter;

// The macro must expand to a string literal, because it is joined to the next literal at compile
// time.
const std::string kModels = QUORVEL_TEST_PHOTOS_DIR "/assimp-testmodels/";

// A directory that exists as long as the object and is removed with its contents. The name comes
// from the process id alone, so keep only one alive per process: a second would share the
// directory, and whichever died first would delete the other's files.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("glb-loader-test-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path write(const std::string& name, const Bytes& bytes) const {
        const fs::path p = path_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path to load.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Returns the refusal's reason, or an empty string when the load succeeds. Only GLBLoadError is
// caught, so a FileError passes through and fails the calling test.
std::string loadFailure(const fs::path& path) {
    try {
        glb::load(path);
    } catch (const GLBLoadError& e) {
        return e.reason();
    }
    return "";
}

// Materials are told apart by address, so two equal but separate materials count as two.
struct Census {
    std::size_t nodes = 0;
    std::size_t withGeometry = 0;
    std::size_t vertices = 0;  // of distinct geometries
    std::set<const scene::Material*> materials;
};

// Counts each node and each use of a geometry, but the vertices of a shared geometry only once.
// Two nodes sharing one mesh of 24 vertices give withGeometry 2 and vertices 24.
Census census(const std::shared_ptr<scene::Node>& root) {
    Census c;
    std::set<const scene::Geometry*> seen;
    for (const auto& n : root->hierarchy()) {
        ++c.nodes;
        if (!n->geometry()) continue;
        ++c.withGeometry;
        // The second member of insert's result is true only at the first sighting. The cast is
        // dereferenced unchecked, so each geometry in the tree must be a Mesh.
        if (seen.insert(n->geometry().get()).second)
            c.vertices += n->geometry()->as<scene::Mesh>()->vertexCount();
        for (const auto& m : n->geometry()->materials()) c.materials.insert(m.get());
    }
    return c;
}

// Compares exactly, without tolerance, so the loader must arrive at the very same values. An empty
// material set passes without a single check; the number of materials has to be asserted
// separately.
void expectStudioLook(const Census& c) {
    for (const scene::Material* m : c.materials) {
        EXPECT_EQ(m->lightingModel, scene::LightingModel::blinn);
        EXPECT_EQ(*m->specular.color(), scene::Color::sRGB(52.0 / 255, 52.0 / 255, 52.0 / 255));
        EXPECT_EQ(m->shininess, 0.38);
    }
}

TEST(GLBLoader, LoadsTheTexturedBox) {
    const auto root = glb::load(kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    EXPECT_EQ(root->name(), "glTF root");
    const Census c = census(root);
    // The root, one node below it and that node's child, which carries the geometry.
    EXPECT_EQ(c.nodes, 3u);
    EXPECT_EQ(c.withGeometry, 1u);
    // Four vertices for each of six faces, since corners are not shared between faces; two
    // triangles a face make the 12 checked below.
    EXPECT_EQ(c.vertices, 24u);
    // Stops the test on failure, because the set's first element is dereferenced next.
    ASSERT_EQ(c.materials.size(), 1u);
    expectStudioLook(c);
    // The texture and factors of the file stay under the studio look.
    const scene::Material& m = **c.materials.begin();
    ASSERT_TRUE(m.diffuse.image());
    EXPECT_GT(m.diffuse.image()->width(), 0);
    EXPECT_EQ(*m.metalness.number(), 0);
    const auto mesh = root->childNodes()[0]->childNodes()[0]->geometry()->as<scene::Mesh>();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->source(scene::Semantic::texcoord));
    EXPECT_EQ(mesh->elements[0].triangleCount(), 12u);
}

TEST(GLBLoader, LoadsTheTwoCylinderEngine) {
    const auto root = glb::load(kModels + "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
    ASSERT_EQ(root->childNodes().size(), 2u);
    const Census c = census(root);
    EXPECT_EQ(c.nodes, 159u);  // the root, 82 nodes' worth of scene, primitive children
    EXPECT_EQ(c.withGeometry, 115u);
    EXPECT_EQ(c.vertices, 55843u);
    EXPECT_EQ(c.materials.size(), 34u);
    expectStudioLook(c);
    const auto box = root->boundsIfAny();
    ASSERT_TRUE(box);
    // One infinite or NaN position would spread into the bounds, so six finite numbers vouch for
    // the whole tree.
    for (double v : {box->min.x, box->min.y, box->min.z, box->max.x, box->max.y, box->max.z})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(GLBLoader, RefusesFilesOthersWroteThatItCannotRead) {
    EXPECT_EQ(loadFailure(kModels + "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"),
              "A position is not a finite number.");
    // The same model name as in the loading test, but from the glTF folder instead of glTF2, where
    // the container is version 1.
    EXPECT_EQ(loadFailure(kModels + "glTF/BoxTextured-glTF-Binary/BoxTextured.glb"),
              "The GLB is version 1, and only version 2 is read.");
}

TEST(GLBLoader, TheBytesEntryBuildsWhatTheFileEntryBuilds) {
    const fs::path path = kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
    std::ifstream in(path, std::ios::binary);
    // The empty braces make an end-of-stream iterator. A file that could not be opened yields no
    // bytes, which the next assertion catches.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    // The trees stay alive: a census points at their materials.
    const auto fileRoot = glb::load(path);
    const auto bytesRoot = glb::load(std::as_bytes(std::span(bytes)));
    const Census fromFile = census(fileRoot);
    const Census fromBytes = census(bytesRoot);
    EXPECT_EQ(fromBytes.nodes, fromFile.nodes);
    EXPECT_EQ(fromBytes.withGeometry, fromFile.withGeometry);
    EXPECT_EQ(fromBytes.vertices, fromFile.vertices);
    EXPECT_EQ(fromBytes.materials.size(), fromFile.materials.size());
    expectStudioLook(fromBytes);

    // In memory the size limit is the same refusal as on disk.
    const Bytes over(40'000'001, 0);
    std::string reason;
    try {
        // The buffer is one byte over the limit and holds only zeros, which is no GLB either.
        // Getting the size message therefore shows that the size is tested before the contents.
        glb::load(std::as_bytes(std::span(over)));
    } catch (const GLBLoadError& e) {
        reason = e.reason();
    }
    EXPECT_EQ(reason, "The GLB is larger than 40000000 bytes.");
}

TEST(GLBLoader, AMissingOrUnreadableFileIsAFileErrorNotAFormatError) {
    const TempDir dir;
    // A missing file in an existing folder, and a file whose folder is missing too, must give the
    // same code.
    for (const fs::path& p : {dir.path() / "Vaveduze.glb", dir.path() / "no" / "Vaveduze.glb"}) {
        try {
            glb::load(p);
            ADD_FAILURE() << p;
        } catch (const files::FileError& e) {
            EXPECT_EQ(e.code(), files::FileError::Code::noSuchFile);
            EXPECT_NE(std::string(e.what()).find("Vaveduze.glb"), std::string::npos);
        }
    }
    try {
        // A directory exists but cannot be read as a file, so it gets a different code from a
        // missing one.
        glb::load(dir.path());
        ADD_FAILURE();
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::unknown);
    }
}

TEST(GLBLoader, AFileReachedThroughALinkLoads) {
    // Resource folders may be made of links to the files, as the live shell tests make theirs.
    const TempDir dir;
    const fs::path link = dir.path() / "linked.glb";
    fs::create_symlink(kModels + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", link);
    // The tree is a temporary that dies with this statement. That is fine for a plain count, but
    // the census's material pointers could not be kept.
    EXPECT_EQ(census(glb::load(link)).vertices, 24u);
    // The link itself exists and only its target is missing; this must still be reported as a
    // missing file.
    fs::create_symlink(dir.path() / "nowhere.glb", dir.path() / "dangling.glb");
    try {
        glb::load(dir.path() / "dangling.glb");
        ADD_FAILURE();
    } catch (const files::FileError& e) {
        EXPECT_EQ(e.code(), files::FileError::Code::noSuchFile);
    }
}

TEST(GLBLoader, TestsTheFileSizeBeforeReadingIt) {
    const TempDir dir;
    // A sparse file: reading it whole would be slow; its size alone refuses it.
    const fs::path big = dir.write("big.glb", {});
    fs::resize_file(big, 40'000'001);
    EXPECT_EQ(loadFailure(big), "The GLB is larger than 40000000 bytes.");
}

TEST(GLBLoader, GivesEveryMaterialTheStudioLookOnce) {
    ModelWriter m;
    m.append("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {0.2, 0.4, 0.6, 1}}}}});
    m.addTriangleMesh(0);
    m.addTriangleMesh(0);
    m.addTriangleMesh();
    // In these initializers a pair that starts with a string becomes a key and its value, so each
    // inner group is one node object and the outer braces make the array.
    m.doc["nodes"] = {{{"mesh", 0}}, {{"mesh", 1}}, {{"mesh", 2}}, {{"name", "empty"}}};
    const TempDir dir;
    const auto root = glb::load(dir.write("m.glb", m.glb()));
    const Census c = census(root);
    // Three meshes but two materials: the first two share index 0, and the third names none and
    // gets the default.
    EXPECT_EQ(c.materials.size(), 2u);
    expectStudioLook(c);
    const auto& first = root->childNodes()[0]->geometry()->firstMaterial();
    EXPECT_EQ(first, root->childNodes()[1]->geometry()->firstMaterial());
    EXPECT_EQ(*first->diffuse.color(), scene::Color::linearSRGB(0.2f, 0.4f, 0.6f));
    // The file gives no roughness factor, so glTF's default of 1 applies.
    EXPECT_EQ(*first->roughness.number(), 1);
    EXPECT_FALSE(root->geometry());
}

TEST(GLBLoader, AnErrorDescribesItselfWithItsReason) {
    const TempDir dir;
    try {
        // A GLB opens with a 12-byte header and an 8-byte chunk header, 20 bytes together, so 19
        // cannot hold both.
        glb::load(dir.write("bad.glb", Bytes(19, 0)));
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "The file is too short to be a GLB.");
    }
}

TEST(GLBLoader, TheApplicationsRobotLoadsFromTheResourceFolder) {
    const auto root = glb::load(files::resourcePath("Vaveduze.glb"));
    ASSERT_EQ(root->childNodes().size(), 1u);
    EXPECT_EQ(root->childNodes()[0]->name(), "Vaveduze");
    const Census c = census(root);
    EXPECT_GT(c.withGeometry, 30u);
    EXPECT_LT(c.vertices, 50'000u);
    expectStudioLook(c);
    std::size_t textured = 0;
    // Each comparison adds 0 or 1, so this counts the materials whose diffuse is an image.
    for (const scene::Material* m : c.materials) textured += m->diffuse.image() != nullptr;
    EXPECT_EQ(textured, 1u);
    // Standing on y = 0, about 30 cm tall, roughly as deep as it is wide.
    const auto box = root->boundsIfAny();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->min.y, 0, 1e-6);
    EXPECT_NEAR(box->max.y, 0.31, 0.02);
    EXPECT_LT(box->size().x, 0.25);
    EXPECT_LT(box->size().z, 0.15);
}

TEST(GLBLoader, DamagedCopiesOfRealFilesFailCleanly) {
    // Bytes overwritten at random, in the JSON and in the binary chunk alike: each copy
    // either builds or fails with a reason, never anything else.
    for (const std::string name : {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                                   "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"}) {
        std::ifstream in(kModels + name, std::ios::binary);
        const Bytes original((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(original.empty()) << name;
        // A fixed seed, set anew for each file, makes every run damage the same bytes, so a
        // failure can be repeated.
        std::mt19937 random(7);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            Bytes copy = original;
            // Cycles from 1 to 8 edits: round 0 makes one, round 7 eight, and round 8 one again.
            const int edits = 1 + round % 8;
            for (int e = 0; e < edits; ++e) {
                // Half the edits land in the first 2 KB, where the JSON lies.
                const std::size_t span =
                    e % 2 ? copy.size() : std::min<std::size_t>(copy.size(), 2048);
                // The new value is drawn before the position, as the right side of an assignment
                // is evaluated first since C++17. The modulo keeps the position inside the chosen
                // span.
                copy[random() % span] = static_cast<std::uint8_t>(random());
            }
            // Every tenth round also cuts the copy short, possibly to nothing.
            if (round % 10 == 9) copy.resize(random() % copy.size());
            try {
                // Another kind of exception is not caught below and so fails the test.
                test::build(copy);
            } catch (const GLBLoadError&) {
                ++refused;
            }
        }
        // Without a single refusal the edits would not be reaching the loader's checks.
        EXPECT_GT(refused, 0) << name;
    }
}

}  // namespace
}  // namespace qv
