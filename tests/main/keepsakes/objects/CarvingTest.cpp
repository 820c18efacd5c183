/*
 * Checks how an RGBA grid is turned into a relief mesh and, for most forms, a wooden base. The
 * helpers paint a grid, pass it on as both shape and texture, and pick the mesh and base out of
 * the resulting node. The tests lean on two layout rules: front vertices fill the first half of
 * each source with their back partners in the same order in the second, and element 0 holds the
 * picture while element 1 holds the wood. Positions are cell coordinates, counted from 1, centred
 * and divided by the grid's height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

#include "main/keepsakes/objects/Carving.h"
#include "platform/scene/Geometry.h"

namespace qv {
namespace {

using Form = SubjectPixels::Form;
using geo::Vec3f;

// Pixels are stored row by row, four bytes each, so rgba must hold exactly 4 · w · h bytes;
// Carving::make refuses any other length.
struct Grid {
    int w, h;
    std::vector<uint8_t> rgba;
};

// A w × h grid whose pixel (x, y) is opaque where `inside` says so, in a colour that varies
// across the grid so textures and contours have something to read.
template <class F>
Grid gridOf(int w, int h, F inside) {
    // The zero fill matters: pixels skipped below stay fully transparent, and alpha is what
    // separates subject from background.
    Grid g{w, h, std::vector<uint8_t>(4 * w * h, 0)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            uint8_t* p = &g.rgba[4 * (y * w + x)];
            // The colours repeat every 50 pixels, which keeps them in a byte: red runs from 40 to
            // 236, green from 200 down to 53.
            p[0] = uint8_t(40 + 4 * (x % 50));
            p[1] = uint8_t(200 - 3 * (y % 50));
            p[2] = 90;
            p[3] = 255;
        }
    }
    return g;
}

// The extra 0.01 lets larger discs touch the grid's border. At size 60 the radius is 29.5 and the
// middle pixel of the left column is 29.504 from the centre, so it counts only thanks to the
// tolerance.
Grid disc(int size) {
    double c = size / 2.0, r = size / 2.0 - 0.5;
    return gridOf(size, size,
                  [&](int x, int y) { return std::hypot(x + 0.5 - c, y + 0.5 - c) <= r + 0.01; });
}

gfx::Image textureOf(const Grid& g) {
    return *gfx::Image::fromRGBA(g.rgba, g.w, g.h);
}

// Uses a texture of the same size as the grid; tests that need another resolution call
// Carving::make directly. Without a form the result is named "carving".
std::shared_ptr<scene::Node> carve(const Grid& g, std::optional<Form> form = std::nullopt) {
    return Carving::make(g.w, g.h, g.rgba, textureOf(g), form);
}

// The reference points into the relief's geometry, so the caller must keep the node alive while
// using it.
const scene::Mesh& meshOf(const scene::Node& relief) {
    const auto* mesh = relief.geometry()->as<scene::Mesh>();
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

// Gives null when the relief stands on nothing, as a snack does. For a platter, pass the inner
// relief, since the board hangs there and not on the outer node.
std::shared_ptr<scene::Node> baseOf(const scene::Node& relief) {
    return relief.childNode("base", false);
}

bool finite(geo::Vec3d v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(CarvingTest, RefusesSizesOutsideTheGridAndMismatchedBytes) {
    auto image = *gfx::Image::fromRGBA(std::vector<uint8_t>(4, 255), 1, 1);
    struct Case {
        int w, h;
        std::size_t bytes;
    };
    // Each zero, negative or oversized case comes with a byte count that matches its size, so only
    // the size check can refuse it: −1 × −1 also multiplies out to 4 bytes. The last two sizes are
    // fine but miss the required 400 bytes by one.
    for (const auto& c :
         {Case{0, 10, 0}, Case{10, 0, 0}, Case{193, 10, 4 * 193 * 10}, Case{10, 193, 4 * 193 * 10},
          Case{-1, -1, 4}, Case{10, 10, 399}, Case{10, 10, 401}}) {
        std::vector<uint8_t> rgba(c.bytes, 255);
        EXPECT_EQ(Carving::make(c.w, c.h, rgba, image, std::nullopt), nullptr)
            << c.w << "x" << c.h << " " << c.bytes;
    }
    // The smallest and largest sizes are accepted. The image stays 1 × 1 throughout, so it need
    // not match the grid.
    std::vector<uint8_t> one(4, 255);
    EXPECT_NE(Carving::make(1, 1, one, image, std::nullopt), nullptr);
    std::vector<uint8_t> big(4 * 192 * 192, 255);
    EXPECT_NE(Carving::make(192, 192, big, image, std::nullopt), nullptr);
}

TEST(CarvingTest, GridsWithoutSubjectGiveAnEmptyReliefOnAWellPlacedBase) {
    // Nothing opaque; one lone pixel; scattered specks. The clean-up removes every lone pixel,
    // so none of them has a vertex.
    std::vector<Grid> grids{gridOf(20, 30, [](int, int) { return false; }),
                            gridOf(20, 30, [](int x, int y) { return x == 7 && y == 9; }),
                            gridOf(20, 30, [](int x, int y) { return x % 3 == 0 && y % 3 == 0; })};
    for (const auto& g : grids) {
        auto relief = carve(g);
        ASSERT_NE(relief, nullptr);
        EXPECT_EQ(relief->name(), "carving");
        const auto& mesh = meshOf(*relief);
        EXPECT_EQ(mesh.vertexCount(), 0u);
        // Both elements exist even without triangles, so indexing them needs no special case.
        ASSERT_EQ(mesh.elements.size(), 2u);
        EXPECT_TRUE(mesh.elements[0].indices.empty());
        EXPECT_TRUE(mesh.elements[1].indices.empty());
        EXPECT_TRUE(relief->geometry()->isEmpty());
        EXPECT_FALSE(relief->geometry()->bounds().has_value());

        auto base = baseOf(*relief);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(finite(base->position()));
        // Centred under the grid's bottom row, its top 0.015 above it.
        EXPECT_NEAR(base->position().x, 0, 1e-12);
        // Cell 15.5 is the middle of 30 rows and cell 30 the bottom row, which gives −0.4833. The
        // box is 0.05 high, so lowering its centre by 0.01 leaves its top 0.015 above that row.
        EXPECT_NEAR(base->position().y, (15.5 - 30) / 30 - 0.01, 1e-9);
        const auto* box = base->geometry()->as<scene::Box>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(std::isfinite(box->width) && std::isfinite(box->length));
        EXPECT_GT(box->length, 0);
        // The relief itself has no bounds here, so these come from the base alone.
        auto bounds = relief->boundsIfAny();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_TRUE(finite(bounds->min) && finite(bounds->max));
    }
}

// Every directed edge of the closed relief appears once and its reverse once: no holes, no
// flipped walls.
void expectClosedAndConsistent(const scene::Mesh& mesh) {
    // Counts edges by direction across both elements, because the picture and the wood meet along
    // shared vertices. Duplicating vertices at that seam would leave edges there without a reverse
    // and fail the check.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (const auto& element : mesh.elements) {
        for (std::size_t t = 0; t < element.indices.size(); t += 3) {
            for (int j = 0; j < 3; ++j) {
                // The modulo closes the triangle: corners a, b, c give a→b, b→c and c→a.
                ++uses[{element.indices[t + j], element.indices[t + (j + 1) % 3]}];
            }
        }
    }
    for (const auto& [edge, count] : uses) {
        ASSERT_EQ(count, 1) << edge.first << "->" << edge.second;
        auto reverse = uses.find({edge.second, edge.first});
        ASSERT_NE(reverse, uses.end()) << edge.first << "->" << edge.second;
    }
}

TEST(CarvingTest, DiscBecomesAClosedRoundedReliefStandingOnItsBase) {
    const int size = 60;
    Grid g = disc(size);
    auto relief = carve(g);
    ASSERT_NE(relief, nullptr);
    const auto& mesh = meshOf(*relief);
    ASSERT_EQ(mesh.sources.size(), 3u);
    // Vertex i on the front and i + n on the back are partners, which the loop below depends on.
    const std::size_t n = mesh.vertexCount() / 2;
    ASSERT_GT(n, 2000u);
    expectClosedAndConsistent(mesh);

    const auto* v = mesh.source(scene::Semantic::vertex);
    const auto* nrm = mesh.source(scene::Semantic::normal);
    const auto* uv = mesh.source(scene::Semantic::texcoord);
    float maxZ = 0, minFrontZ = 1e9f;
    std::size_t centre = 0;
    float centreDistance = 1e9f;
    for (std::size_t i = 0; i < n; ++i) {
        Vec3f p = v->vec3(i), q = v->vec3(i + n);
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_EQ(q.z, -p.z);
        EXPECT_EQ(uv->vec2(i), uv->vec2(i + n));
        EXPECT_LE(std::abs(p.x), 0.5f + 1e-6f);
        EXPECT_LE(std::abs(p.y), 0.5f + 1e-6f);
        maxZ = std::max(maxZ, p.z);
        minFrontZ = std::min(minFrontZ, p.z);
        float d = std::hypot(p.x, p.y);
        // An even size has no vertex in the exact middle. The nearest ones are half a cell off
        // both ways, about 0.012 away, which is why height and normals at the centre are compared
        // with some tolerance.
        if (d < centreDistance) centreDistance = d, centre = i;
    }
    // The outline sits at 0.7 grid units, everything inside at least 0.75, the middle highest.
    EXPECT_FLOAT_EQ(minFrontZ, 0.7f / size);
    EXPECT_NEAR(v->vec3(centre).z, maxZ, 0.01f * maxZ);
    EXPECT_GT(maxZ, 5.0f / size);
    EXPECT_GT(nrm->vec3(centre).z, 0.99f);
    EXPECT_LT(nrm->vec3(centre + n).z, -0.99f);
    // Texture pixel centres land on cell centres: uv = ((x − 0.5)/w, (y − 0.5)/h) in cell terms.
    Vec3f p = v->vec3(centre);
    // Undoes the position formula. The row is subtracted because y grows upwards while rows count
    // downwards. Pixel 0 is cell 1, whose u is 0.5/60, the centre of the first texel.
    float column = p.x * size + (size + 1) / 2.0f, row = (size + 1) / 2.0f - p.y * size;
    EXPECT_NEAR(uv->vec2(centre).x, (column - 0.5f) / size, 1e-5);
    EXPECT_NEAR(uv->vec2(centre).y, (row - 0.5f) / size, 1e-5);

    // A round cut-out keeps its picture on both faces: element 1 holds front and back.
    const std::size_t frontTriangles = mesh.elements[0].triangleCount() / 2;
    EXPECT_GT(frontTriangles, 0u);
    for (std::size_t t = 0; t < frontTriangles * 3; t += 3) {
        EXPECT_LT(mesh.elements[0].indices[t], n);
    }
    for (std::uint32_t i : mesh.elements[1].indices) EXPECT_LT(i, 2 * n);

    auto base = baseOf(*relief);
    ASSERT_NE(base, nullptr);
    const auto* box = base->geometry()->as<scene::Box>();
    EXPECT_DOUBLE_EQ(box->height, 0.05);
    EXPECT_DOUBLE_EQ(box->chamferRadius, 0.01);
    // The foot is the bottom tenth of the disc: its pixel rows 53...59.
    int lo = size, hi = -1;
    // These rows span columns 12 to 47, 36 pixels, so the expected width is 36/60 + 0.14 = 0.74
    // and beats the other two candidates.
    for (int y = 53; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (g.rgba[4 * (y * size + x) + 3] == 0) continue;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    const double width = std::max({0.36, (hi - lo + 1.0) / size + 0.14, 0.5});
    EXPECT_NEAR(box->width, width, 1e-9);
    // Both sides of the min are at least 2 · maxZ, so the base is never shallower than the relief
    // standing on it.
    EXPECT_NEAR(box->length,
                std::min(std::max(0.28 * width, 2.0 * maxZ), std::max(2.0 * maxZ + 0.06, 0.16)),
                1e-6);
    EXPECT_NEAR(base->position().x, 0, 1e-6);
    EXPECT_NEAR(base->position().y, (30.5 - 60) / 60 - 0.01, 1e-9);
    EXPECT_EQ(base->position().z, 0);
}

TEST(CarvingTest, MaterialsPaintTheFaceAndWoodTheEdgesAndBase) {
    Grid g = disc(30);
    auto relief = carve(g);
    const auto& materials = relief->geometry()->materials();
    ASSERT_EQ(materials.size(), 2u);
    const auto& face = *materials[0];
    EXPECT_EQ(face.lightingModel, scene::LightingModel::blinn);
    EXPECT_DOUBLE_EQ(face.shininess, 0.36);  // enamel
    ASSERT_NE(face.diffuse.image(), nullptr);
    ASSERT_NE(face.emission.image(), nullptr);
    // Equal addresses show that both slots share one pixel buffer instead of holding copies.
    EXPECT_EQ(face.diffuse.image()->constBits(), face.emission.image()->constBits());
    EXPECT_DOUBLE_EQ(face.diffuse.intensity, 0.8);
    EXPECT_DOUBLE_EQ(face.emission.intensity, 0.2);
    // The bled picture is opaque right into the corners the disc leaves clear.
    EXPECT_EQ(face.diffuse.image()->pixel(0, 0)[3], 255);

    const auto& edge = *materials[1];
    EXPECT_EQ(edge.lightingModel, scene::LightingModel::blinn);
    EXPECT_EQ(*edge.diffuse.color(), Carving::edgeColor());
    EXPECT_EQ(*edge.specular.color(), scene::Color::genericGray(0.08));
    EXPECT_TRUE(edge.locksAmbientWithDiffuse);
    EXPECT_EQ(Carving::edgeColor(), scene::Color::genericRGB(0.86, 0.71, 0.53));
    EXPECT_EQ(Carving::baseColor(), scene::Color::genericRGB(0.66, 0.45, 0.29));

    const auto& wood = *baseOf(*relief)->geometry()->firstMaterial();
    EXPECT_EQ(*wood.diffuse.color(), Carving::baseColor());
    EXPECT_NE(wood.multiply.image(), nullptr);  // maple grain
}

TEST(CarvingTest, TextureBleedReachFollowsTheTextureResolution) {
    // A 20-pixel grid painted with a 40-pixel texture: reach = max(2, ⌊80/20⌋ + 1) = 5.
    Grid g = disc(20);
    std::vector<uint8_t> tex(4 * 40 * 40, 0);
    auto put = [&](int x, int y, std::array<uint8_t, 4> p) {
        std::copy(p.begin(), p.end(), tex.begin() + 4 * (y * 40 + x));
    };
    put(10, 20, {255, 0, 0, 255});
    put(30, 20, {0, 0, 255, 255});
    auto relief = Carving::make(g.w, g.h, g.rgba, *gfx::Image::fromRGBA(tex, 40, 40), {});
    const auto* picture = relief->geometry()->firstMaterial()->diffuse.image();
    ASSERT_NE(picture, nullptr);
    using Px = std::array<uint8_t, 4>;
    // Red at x = 10 reaches exactly 5 pixels. One step further the fill is the mean of all subject
    // pixels, where 255/2 is cut to 127. Pixel (25, 25) is 5 across and 5 down from blue and still
    // takes its colour, so diagonal steps cost no extra reach.
    EXPECT_EQ(picture->pixel(15, 20), (Px{255, 0, 0, 255}));
    EXPECT_EQ(picture->pixel(16, 20), (Px{127, 0, 127, 255}));
    EXPECT_EQ(picture->pixel(25, 25), (Px{0, 0, 255, 255}));

    // A texture without any subject pixel is used as it is.
    std::vector<uint8_t> clear(4 * 8 * 8, 0);
    auto plain = *gfx::Image::fromRGBA(clear, 8, 8);
    auto unbled = Carving::make(g.w, g.h, g.rgba, plain, {});
    // The same address proves that the picture was passed through, not rebuilt.
    EXPECT_EQ(unbled->geometry()->firstMaterial()->diffuse.image()->constBits(), plain.constBits());
}

TEST(CarvingTest, NearlyFullGridShowsWoodAtTheBackUnlessItHasAForm) {
    Grid full = gridOf(100, 100, [](int, int) { return true; });
    auto card = carve(full);
    const auto& mesh = meshOf(*card);
    ASSERT_EQ(mesh.vertexCount(), 20000u);
    // Each pixel is a vertex, so 100 × 100 pixels enclose 99 × 99 squares of two triangles. The
    // back's triangles go to the wood element, and the mesh stays closed.
    EXPECT_EQ(mesh.elements[0].triangleCount(), 99u * 99u * 2u);  // the front alone
    expectClosedAndConsistent(mesh);

    auto figurine = carve(full, Form::figurine);
    EXPECT_EQ(figurine->name(), "figurine");
    EXPECT_EQ(meshOf(*figurine).elements[0].triangleCount(), 2u * 99u * 99u * 2u);
    ASSERT_NE(baseOf(*figurine), nullptr);

    // A wide card: the base spans nearly the full width, centred.
    auto base = baseOf(*card);
    // The foot would ask for 1 + 0.14, but the width is capped at the relief's own width plus
    // 0.06.
    EXPECT_NEAR(base->geometry()->as<scene::Box>()->width, 1.06, 1e-9);
    EXPECT_NEAR(base->position().x, 0, 1e-9);
    EXPECT_NEAR(base->position().y, (50.5 - 100) / 100 - 0.01, 1e-9);
}

TEST(CarvingTest, FormsShapeTheReliefAndItsMounting) {
    Grid g = disc(40);
    auto snack = carve(g, Form::snack);
    EXPECT_EQ(snack->name(), "snack");
    EXPECT_EQ(baseOf(*snack), nullptr);
    EXPECT_TRUE(snack->childNodes().empty());

    auto platter = carve(g, Form::platter);
    EXPECT_EQ(platter->name(), "platter");
    ASSERT_EQ(platter->childNodes().size(), 1u);
    const auto& relief = *platter->childNodes()[0];
    EXPECT_EQ(relief.name(), "platter");
    // The tilt, about 62° around x, sits on the inner node, so the board below it leans along with
    // the relief.
    EXPECT_EQ(relief.eulerAngles(), (geo::Vec3d{-1.08, 0, 0}));
    auto board = baseOf(relief);
    ASSERT_NE(board, nullptr);
    // With a thickness of 0.075 the board's front face lies at −0.037 + 0.0375 = 0.0005, just past
    // the flat back at z = 0, so no gap shows.
    EXPECT_EQ(board->position(), (geo::Vec3d{0, 0, -0.037}));
    const auto* box = board->geometry()->as<scene::Box>();
    EXPECT_DOUBLE_EQ(box->width, 1 + 0.13);
    EXPECT_DOUBLE_EQ(box->height, 1.13);
    EXPECT_DOUBLE_EQ(box->length, 0.075);
    EXPECT_DOUBLE_EQ(box->chamferRadius, 0.035);
    // A flat back.
    const auto& mesh = meshOf(relief);
    const auto* v = mesh.source(scene::Semantic::vertex);
    for (std::size_t i = mesh.vertexCount() / 2; i < mesh.vertexCount(); ++i) {
        EXPECT_EQ(v->vec3(i).z, 0.0f);
    }

    // A building's outline keeps the slab's thickness instead of dropping to 0.7.
    auto building = carve(g, Form::building);
    EXPECT_EQ(building->name(), "building");
    const auto* b = meshOf(*building).source(scene::Semantic::vertex);
    float lowest = 1e9f;
    for (std::size_t i = 0; i < b->vectorCount() / 2; ++i) lowest = std::min(lowest, b->vec3(i).z);
    // An ordinary outline at this size would sit at 0.7/40 = 0.0175, far below 0.22.
    EXPECT_GE(lowest, 0.22f * 40 / 40 - 1e-6f);
    ASSERT_NE(baseOf(*building), nullptr);
}

TEST(CarvingTest, BaseFollowsTheSubjectsFoot) {
    // A tall narrow post standing at the right of a wide grid; the base centres on it only as
    // far as the grid's width allows.
    Grid g = gridOf(120, 60, [](int x, int) { return x >= 100 && x < 110; });
    auto relief = carve(g);
    auto base = baseOf(*relief);
    const double width = base->geometry()->as<scene::Box>()->width;
    EXPECT_NEAR(width, std::max({0.36, 11.0 / 60 + 0.14, 120.0 / 120}), 1e-9);
    // The width is 1, so the base may shift by (2.06 − 1)/2 = 0.53. The post's centre is at (105.5
    // − 60.5)/60 = 0.75, and the shift stops at the limit.
    const double slack = (2 + 0.06 - width) / 2;
    EXPECT_NEAR(base->position().x, slack, 1e-9);
    EXPECT_GT(base->position().x, 0);
}

TEST(CarvingTest, BuildsTheSameReliefOnTwoThreadsAtOnce) {
    Grid g = disc(80);
    auto reference = carve(g, Form::figurine);
    // Compares raw vertex data, so even a different vertex order would fail. This is a reference
    // into the node built above, which must outlive the checks.
    const auto& expected = meshOf(*reference).sources[0].data;
    std::shared_ptr<scene::Node> results[2];
    // Each thread writes its own slot and only reads g; the results are looked at after both
    // joins.
    std::thread a([&] { results[0] = carve(g, Form::figurine); });
    std::thread b([&] { results[1] = carve(g, Form::figurine); });
    a.join();
    b.join();
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(meshOf(*r).sources[0].data, expected);
    }
}

}  // namespace
}  // namespace qv
