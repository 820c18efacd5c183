/*
 * Renders small scenes off screen and compares pixels with values worked out by hand or with a
 * second rendering that must look the same. One renderer serves the whole suite, while each test
 * starts with a new root node and an orthographic camera, adds lights and geometry, and reads back
 * the image. Expected brightness is computed in linear light and then encoded to sRGB. Tests that
 * change the shared renderer or the process's allowed cores have to put them back, or later tests
 * would inherit the change.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <numbers>

#include "platform/cores/Cores.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/render/Renderer.h"

namespace qv::render {
namespace {

using scene::Color;
using scene::Geometry;
using scene::LightingModel;
using scene::Material;
using scene::Node;

constexpr double pi = std::numbers::pi;
constexpr int kSize = 64;

// Turns linear light into an 8-bit sRGB value, clamped to 0…255. Half light gives 1.055 ·
// 0.5^(1/2.4) − 0.055 = 0.735, so 188, a number that recurs in the tests below.
int encode(double linear) {
    double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

std::shared_ptr<Material> material(LightingModel model, Color diffuse) {
    auto m = Material::make();
    m->lightingModel = model;
    m->diffuse.set(diffuse);
    return m;
}

// The material is set on the geometry, not on the node, so nodes sharing one geometry would share
// it too. Any materials the geometry had are replaced.
std::shared_ptr<Node> withMaterial(std::shared_ptr<Geometry> g, std::shared_ptr<Material> m) {
    g->setMaterials({std::move(m)});
    return Node::make(std::move(g));
}

// Rows before h / 2 take the first colour and the rest the second, so with an odd height the lower
// part is one row larger. The result is unwrapped unchecked, so sizes must be positive.
gfx::Image solidImage(int w, int h, std::array<uint8_t, 4> top, std::array<uint8_t, 4> bottom) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (uint8_t b : (y < h / 2 ? top : bottom)) bytes.push_back(b);
    return *gfx::Image::fromRGBA(bytes, w, h);
}

// Everything seen from +z through an orthographic camera two units high, lit (unless told
// otherwise) by a directional light shining along −z.
class RendererTest : public ::testing::Test {
protected:
    // Runs once for the suite. The application object must exist before the renderer is created,
    // and a failure here means no OpenGL context is to be had.
    static void SetUpTestSuite() {
        ASSERT_NE(gfx::ensureGuiApplication(), nullptr);
        // Ownership passes to the static pointer, which TearDownTestSuite deletes.
        renderer_ = Renderer::create().release();
        ASSERT_NE(renderer_, nullptr) << "no OpenGL 3.3 context (run under xvfb-run)";
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }

    void SetUp() override {
        root_ = Node::make();
        camera_ = Node::make();
        camera_->setCamera(scene::Camera::make());
        camera_->camera()->usesOrthographicProjection = true;
        // The scale is half the visible height: two units fill the 64 rows, so one unit covers 32
        // pixels.
        camera_->camera()->orthographicScale = 1;
        camera_->setPosition({0, 0, 5});
        root_->addChild(camera_);
    }

    // The light is returned on its node, so that a test can turn or move it, or swap the light,
    // between renders.
    std::shared_ptr<Node> addLight(scene::LightType type, geo::Vec3d euler = {}) {
        auto n = Node::make();
        n->setLight(scene::Light::make(type));
        n->setEulerAngles(euler);
        root_->addChild(n);
        return n;
    }

    gfx::Image render(int samples = 4) {
        auto image = renderer_->render(*root_, *camera_, kSize, kSize, samples);
        EXPECT_TRUE(image.has_value());
        // Stands in after a failed render: the failure is already recorded, and the caller still
        // gets an image whose centre can be read.
        if (!image) return *gfx::Image::fromRGBA(std::vector<uint8_t>(4, 0), 1, 1);
        EXPECT_EQ(image->width(), kSize);
        EXPECT_EQ(image->height(), kSize);
        return *image;
    }
    static std::array<uint8_t, 4> centre(const gfx::Image& image) {
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    // Clear means zero in all four channels; opaque black does not count.
    static bool allClear(const gfx::Image& image) {
        for (uint8_t b : image.rgbaBytes())
            if (b != 0) return false;
        return true;
    }

    static Renderer* renderer_;
    std::shared_ptr<Node> root_, camera_;
};

Renderer* RendererTest::renderer_ = nullptr;

::testing::AssertionResult near(std::array<uint8_t, 4> got, std::array<int, 4> want,
                                int tolerance) {
    // The subtraction is done in int, so a value below the wanted one gives a negative difference
    // rather than wrapping. The first channel out of tolerance reports the whole pixel.
    for (int k = 0; k < 4; ++k)
        if (std::abs(int(got[k]) - want[k]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ", "
                   << int(got[3]) << "), expected (" << want[0] << ", " << want[1] << ", "
                   << want[2] << ", " << want[3] << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(RendererTest, LitBoxIsRedInTheMiddleAndClearAroundForBothProjections) {
    auto light = addLight(scene::LightType::directional);
    root_->addChild(withMaterial(Geometry::box(1, 1, 1),
                                 material(LightingModel::lambert, Color::sRGB(1, 0, 0))));
    for (bool orthographic : {true, false}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        camera_->camera()->usesOrthographicProjection = orthographic;
        gfx::Image image = render();
        EXPECT_TRUE(near(centre(image), {255, 0, 0, 255}, 1));
        for (auto [x, y] :
             {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
            EXPECT_EQ(image.pixel(x, y), (std::array<uint8_t, 4>{0, 0, 0, 0}));
        // Orthographic: one unit of the two the camera sees. Perspective: 60° of view at 4.5
        // units from the front face see 2 · 4.5 · tan 30° = 5.2 units.
        int covered = 0;
        // A pixel of the middle row counts when more than half covered. In perspective the box
        // should span 64 / 5.2, about 12 pixels.
        for (int x = 0; x < kSize; ++x) covered += image.pixel(x, kSize / 2)[3] > 127;
        EXPECT_NEAR(covered, orthographic ? kSize / 2 : kSize / 5.2, 2);
    }

    // An omni light straight in front lights the face's middle fully; one off to the side
    // at 60° from the normal half as much: sRGB of 0.5 light on red.
    light->setLight(scene::Light::make(scene::LightType::omni));
    light->setPosition({0, 0, 3});
    EXPECT_TRUE(near(centre(render()), {255, 0, 0, 255}, 1));
    // The face's middle is at z = 0.5, so the light lies 2.5 units in front and 2.5 · √3 to the
    // side. The tangent is √3, the angle 60° and its cosine 0.5.
    light->setPosition({std::sqrt(3.0) * 2.5, 0, 3});
    EXPECT_TRUE(near(centre(render()), {encode(0.5), 0, 0, 255}, 1));
}

TEST_F(RendererTest, ColoursAreDecodedByTheirSpaceAndWrittenAsSRGB) {
    // The generic spaces decode with a power of 1.8: 0.5^1.8 = 0.287 in linear light, which
    // encodes to 146. The sRGB value merely makes the round trip back to 128.
    struct Case {
        Color color;
        int expected;
    } cases[] = {
        {Color::sRGB(0.5, 0.5, 0.5), 128},        // decoded and encoded again
        {Color::linearSRGB(0.5, 0.5, 0.5), 188},  // taken as light
        {Color::genericRGB(0.5, 0.5, 0.5), 146},  // a 1.8 power
        {Color::genericGray(0.5), 146},
    };
    auto plane = withMaterial(Geometry::plane(2, 2), Material::make());
    root_->addChild(plane);
    for (const Case& c : cases) {
        // Constant lighting shows the colour as it is, so the scene needs no light.
        plane->geometry()->firstMaterial()->lightingModel = LightingModel::constant;
        plane->geometry()->firstMaterial()->diffuse.set(c.color);
        gfx::Image image = render();
        EXPECT_TRUE(near(centre(image), {c.expected, c.expected, c.expected, 255}, 1))
            << "space " << int(c.color.space);
    }
}

TEST_F(RendererTest, OnlyDoubleSidedFacesShowTheirBackLit) {
    addLight(scene::LightType::directional);
    auto m = material(LightingModel::lambert, Color::sRGB(1, 1, 1));
    auto plane = withMaterial(Geometry::plane(1, 1), m);
    plane->setEulerAngles({0, pi, 0});  // its front now faces away from the camera
    root_->addChild(plane);

    m->isDoubleSided = true;
    // Full white needs the normal turned towards the viewer for the back face; with the plane's
    // own normal, which points away from the light, it would come out dark.
    EXPECT_TRUE(near(centre(render()), {255, 255, 255, 255}, 1));
    m->isDoubleSided = false;
    EXPECT_TRUE(allClear(render()));
}

TEST_F(RendererTest, ScaledAndMirroredSolidsLookLikeTheSameSolidBuiltToSize) {
    // Lit from the upper left front so that the visible faces differ.
    addLight(scene::LightType::directional, {-0.5, -0.6, 0});
    auto m = material(LightingModel::blinn, Color::sRGB(0.8, 0.6, 0.2));
    m->specular.set(Color::genericGray(0.5));
    m->shininess = 0.3;
    auto solid = Node::make();
    auto turn = Node::make();
    // The turn sits on a parent node, so scaling and mirroring act along the solid's own axes
    // whatever the view.
    turn->setEulerAngles({0.5, 0.7, 0});
    turn->addChild(solid);
    root_->addChild(turn);

    auto image = [&](std::shared_ptr<Geometry> g, geo::Vec3d scale) {
        g->setMaterials({m});
        solid->setGeometry(g);
        solid->setScale(scale);
        // Zero samples leaves multisampling out, so that edge pixels are not mixtures that would
        // blur the comparison.
        return render(0).rgbaBytes();
    };
    // Boxes and pyramids are symmetric, so a mirrored one must look like an upright one; a
    // pyramid's slanted faces also need the inverse transpose to carry their normals.
    auto box = [] { return Geometry::box(0.6, 0.6, 0.6); };
    auto pyramid = [] { return Geometry::pyramid(0.5, 0.8, 0.5); };
    // Each scaled case has an odd number of negative factors or none. An odd number reverses the
    // triangles' winding, and a renderer that ignored this would cull the front faces. The
    // reference sizes are the products: a 0.6 box scaled by 1.5 and 0.5 is 0.9 by 0.3, and a 0.5
    // by 0.8 pyramid scaled by 1.6 and 0.7 is 0.8 by 0.56.
    struct Case {
        std::shared_ptr<Geometry> scaled;
        geo::Vec3d scale;
        std::shared_ptr<Geometry> reference;
        geo::Vec3d referenceScale;
    } cases[] = {
        {box(), {-1, 1, 1}, box(), {1, 1, 1}},
        {box(), {1, -1, 1}, box(), {1, 1, 1}},
        {box(), {-1, -1, -1}, box(), {1, 1, 1}},
        {box(), {-1.5, 0.5, 1}, Geometry::box(0.9, 0.3, 0.6), {1, 1, 1}},
        {pyramid(), {1.6, 0.7, 1}, Geometry::pyramid(0.8, 0.56, 0.5), {1, 1, 1}},
        {pyramid(), {-1.6, 0.7, 1}, Geometry::pyramid(0.8, 0.56, 0.5), {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> a = image(c.scaled, c.scale), b = image(c.reference, c.referenceScale);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0, opaque = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            opaque += b[i + 3] == 255;
            // Counts channels, not pixels, so the limit below of 4 · 64 allows 64 pixels that
            // differ entirely.
            for (int k = 0; k < 4; ++k) differing += std::abs(int(a[i + k]) - int(b[i + k])) > 2;
        }
        // Guards against a hollow pass in which both images are empty.
        EXPECT_GT(opaque, 200);
        // Only pixels on edges may come out differently (the triangles are split otherwise).
        EXPECT_LT(differing, 4 * kSize) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(RendererTest, NodeOpacityHalvesAlphaAndTransparentDrawsComeLast) {
    auto front = withMaterial(Geometry::plane(1, 1),
                              material(LightingModel::constant, Color::sRGB(1, 0, 0)));
    front->setOpacity(0.5);
    front->setPosition({0, 0, 1});
    root_->addChild(front);
    // Over a clear background the encoded colour is multiplied by alpha, so red is 255 · 0.5 =
    // 128, not the 188 that half linear light would encode to.
    EXPECT_TRUE(near(centre(render()), {128, 0, 0, 128}, 2));

    // A fading solid shows only its nearest surface: its own far side stays hidden even when
    // its faces are double-sided.
    auto ghost = withMaterial(Geometry::box(1, 1, 1),
                              material(LightingModel::constant, Color::sRGB(0, 1, 0)));
    // Makes the far side a candidate for drawing. If it showed as well, alpha would build up to 1
    // − 0.5 · 0.5 = 0.75, or 191, instead of 128.
    ghost->geometry()->firstMaterial()->isDoubleSided = true;
    ghost->setOpacity(0.5);
    // Turned, so that whichever face its mesh lists first, both orders get drawn.
    for (double turn : {0.0, pi / 2, pi, -pi / 2}) {
        ghost->setEulerAngles({0, turn, 0});
        front->setHidden(true);
        // Added on the first turn only; the later turns reuse the node already in the tree.
        if (!ghost->parent()) root_->addChild(ghost);
        EXPECT_TRUE(near(centre(render()), {0, 128, 0, 128}, 2)) << turn;
    }
    ghost->removeFromParent();
    front->setHidden(false);

    // Behind it, whichever comes first in the tree, an opaque blue plane shows through,
    // blended in linear light: (0.5, 0, 0.5) encodes to 188.
    auto back = withMaterial(Geometry::plane(1, 1),
                             material(LightingModel::constant, Color::sRGB(0, 0, 1)));
    for (bool backFirst : {false, true}) {
        // Taking nodes out and adding them again sets the order of the children: the first pass
        // leaves the front plane ahead of the back one, the second pass puts the back one first.
        // The picture must not depend on it.
        back->removeFromParent();
        if (backFirst) {
            front->removeFromParent();
            root_->addChild(back);
            root_->addChild(front);
        } else {
            root_->addChild(back);
        }
        EXPECT_TRUE(near(centre(render()), {188, 0, 188, 255}, 2)) << backFirst;
    }
}

// Separates two outcomes: a scene with nothing visible still gives a valid, fully clear image,
// whereas impossible image sizes give no image at all.
TEST_F(RendererTest, NothingToDrawGivesAClearImage) {
    addLight(scene::LightType::omni);
    EXPECT_TRUE(allClear(render()));

    auto lambert = material(LightingModel::lambert, Color::sRGB(1, 1, 1));
    root_->addChild(withMaterial(Geometry::box(-1, 1, 1), lambert));  // invalid: no geometry
    root_->addChild(withMaterial(Geometry::custom({}, {}), lambert));
    auto hidden = withMaterial(Geometry::box(1, 1, 1), lambert);
    hidden->setHidden(true);
    root_->addChild(hidden);
    auto flat = withMaterial(Geometry::sphere(0.5), lambert);
    // A zero scale collapses the sphere to a point and has no inverse, which the normals would
    // need.
    flat->setScale({0, 0, 0});
    root_->addChild(flat);
    EXPECT_TRUE(allClear(render()));

    // A camera that cannot be inverted sees nothing at all.
    root_->addChild(withMaterial(Geometry::box(1, 1, 1), lambert));
    camera_->setScale({0, 1, 1});
    EXPECT_TRUE(allClear(render()));

    EXPECT_FALSE(renderer_->render(*root_, *camera_, 0, 10).has_value());
    EXPECT_FALSE(renderer_->render(*root_, *camera_, 10, -1).has_value());
    EXPECT_FALSE(renderer_->render(*root_, *camera_, 1 << 30, 1).has_value());
}

TEST_F(RendererTest, ImagesStandUprightAndMultiplyDarkens) {
    auto m = material(LightingModel::constant, Color::sRGB(1, 1, 1));
    // Red over blue: texture v = 0 is the image's top row.
    m->diffuse.set(solidImage(8, 8, {255, 0, 0, 255}, {0, 0, 255, 255}));
    root_->addChild(withMaterial(Geometry::plane(2, 2), m));
    gfx::Image image = render();
    // Image row 0 is the top, so a quarter of the way down lies in the red half and three quarters
    // down in the blue one.
    EXPECT_TRUE(near(image.pixel(kSize / 2, kSize / 4), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(near(image.pixel(kSize / 2, 3 * kSize / 4), {0, 0, 255, 255}, 1));

    m->diffuse.set(Color::sRGB(1, 1, 1));
    m->multiply.set(solidImage(4, 4, {128, 128, 128, 255}, {128, 128, 128, 255}));
    EXPECT_TRUE(near(centre(render()), {128, 128, 128, 255}, 1));
    // Intensity fades the multiply towards white: half of 0.216 linear darkening.
    m->multiply.intensity = 0.5;
    // 128 decodes to 0.216 in linear light. Half intensity moves it halfway to 1, to 0.608, which
    // encodes to 205.
    int half = encode(1 - 0.5 * (1 - std::pow((128 / 255.0 + 0.055) / 1.055, 2.4)));
    EXPECT_TRUE(near(centre(render()), {half, half, half, 255}, 1));
}

TEST_F(RendererTest, ShininessMapsToOneHundredTwentyEightTimesAsExponent) {
    EXPECT_EQ(specularExponent(0.5), 64.0f);
    // 0.001 · 128 would be 0.128, but the exponent has a floor of 1, which is also what NaN gives.
    EXPECT_EQ(specularExponent(0.001), 1.0f);
    EXPECT_EQ(specularExponent(std::nan("")), 1.0f);

    // A plane facing the camera, lit so that the half vector leans θ away from its normal:
    // the highlight is cos(θ)^exponent.
    auto m = material(LightingModel::blinn, Color::sRGB(0, 0, 0));
    m->specular.set(Color::genericGray(1));
    root_->addChild(withMaterial(Geometry::plane(2, 2), m));
    auto light = addLight(scene::LightType::directional);
    struct Case {
        // The expected exponent is written out for each case: 0.1 · 128 = 12.8, while 0.001 falls
        // to the floor of 1.
        double shininess, theta, exponent;
    } cases[] = {{0.5, 10, 64}, {0.1, 20, 12.8}, {0.001, 30, 1}};
    for (const Case& c : cases) {
        m->shininess = c.shininess;
        double theta = c.theta * pi / 180;
        // The viewer looks along the normal, and the half vector bisects the directions to viewer
        // and light, so the light must turn by 2θ for the half vector to lean by θ.
        light->setEulerAngles({0, 2 * theta, 0});
        int expected = encode(std::pow(std::cos(theta), c.exponent));
        EXPECT_TRUE(near(centre(render()), {expected, expected, expected, 255}, 1))
            << "shininess " << c.shininess;
    }
}

TEST_F(RendererTest, ReflectionFollowsIntensityAndFresnel) {
    // Seen head on, a fresnel exponent leaves no reflection; without one it is uniform.
    auto m = material(LightingModel::blinn, Color::sRGB(0, 0, 0));
    // White all over, so the direction of the reflection cannot matter and only its strength is
    // measured: half of white encodes to 188.
    m->reflective.set(solidImage(16, 8, {255, 255, 255, 255}, {255, 255, 255, 255}));
    m->reflective.intensity = 0.5;
    root_->addChild(withMaterial(Geometry::plane(2, 2), m));
    m->fresnelExponent = 0;
    EXPECT_TRUE(near(centre(render()), {188, 188, 188, 255}, 1));
    m->fresnelExponent = 1.5;
    EXPECT_TRUE(near(centre(render()), {0, 0, 0, 255}, 1));

    // On a sphere the rim, seen at a grazing angle, still reflects.
    root_->childNodes().back()->setGeometry([&] {
        auto g = Geometry::sphere(1);
        g->setMaterials({m});
        return g;
    }());
    gfx::Image image = render();
    EXPECT_LT(centre(image)[0], 10);
    // Pixel row 1 looks at a height of 1 − 1.5 / 32 = 0.95 on the unit sphere, where the normal
    // leans about 72° from the view.
    EXPECT_GT(image.pixel(kSize / 2, 1)[0], 60);
}

TEST_F(RendererTest, ReflectionShowsThePanoramaInTheMirroredDirection) {
    // A panorama of 8 × 4 blocks of 4 × 4 pixels, each its own colour; a mirror turned halfway
    // between the viewer (+z) and a block's centre direction shows that block's colour.
    constexpr int columns = 8, rows = 4, block = 4;
    const auto colour = [](int column, int row) {
        // Neighbouring blocks differ by 30 in red or 60 in green, far beyond the tolerance of 2,
        // so a wrong block cannot pass for the right one.
        return std::array<uint8_t, 4>{uint8_t(20 + 30 * column), uint8_t(30 + 60 * row), 128, 255};
    };
    std::vector<uint8_t> bytes;
    for (int y = 0; y < rows * block; ++y)
        for (int x = 0; x < columns * block; ++x)
            for (uint8_t b : colour(x / block, y / block)) bytes.push_back(b);
    auto m = material(LightingModel::blinn, Color::sRGB(0, 0, 0));
    m->reflective.set(*gfx::Image::fromRGBA(bytes, columns * block, rows * block));
    m->reflective.intensity = 1;
    auto mirror = withMaterial(Geometry::plane(2, 2), m);
    root_->addChild(mirror);
    int checked = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const double u = (column + 0.5) / columns, v = (row + 0.5) / rows;
            // The panorama's middle column lies towards +z and its top row towards +y: phi runs
            // around the vertical axis and theta down from the pole. Column 4 of row 1 has phi
            // 22.5° and theta 67.5°, giving r = (0.35, 0.38, 0.85).
            const double phi = (u - 0.5) * 2 * pi, theta = v * pi;
            const geo::Vec3d r{std::sin(theta) * std::sin(phi), std::cos(theta),
                               std::sin(theta) * std::cos(phi)};
            if (r.z < -0.3) continue;  // the mirror would show its edge
            // A mirror sends the view towards r when its normal bisects r and the direction to the
            // viewer, so the normalized sum of the two is that normal.
            const geo::Vec3d n = geo::normalize(r + geo::Vec3d{0, 0, 1});
            // The plane shows its front along its own +z while look aims the −z side, hence the
            // minus sign.
            mirror->look(-n);
            const auto want = colour(column, row);
            EXPECT_TRUE(near(centre(render()), {want[0], want[1], want[2], 255}, 2))
                << "column " << column << ", row " << row;
            ++checked;
        }
    // Exactly 20 remain of the 32 blocks: the skip above drops two in each outer row and four in
    // each inner row. The check keeps the loop from passing by skipping too much.
    EXPECT_GE(checked, 20);
}

TEST_F(RendererTest, DenseMeshesLitAtTheirVerticesLookAsIfLitPerPixel) {
    addLight(scene::LightType::ambient)->light()->intensity = 200;
    addLight(scene::LightType::directional, {-0.4, 0.3, 0});
    addLight(scene::LightType::omni)->setPosition({-2, 2, 3});
    struct Case {
        bool locksAmbient;
        LightingModel model;
    } cases[] = {{true, LightingModel::blinn},
                 {false, LightingModel::phong},
                 {true, LightingModel::lambert}};
    auto sphere = Geometry::sphere(0.9);
    root_->addChild(Node::make(sphere));
    for (const Case& c : cases) {
        auto m = material(c.model, Color::sRGB(0.2, 0.7, 0.3));
        m->specular.set(Color::genericGray(0.6));
        m->shininess = 0.3;
        m->ambient.set(Color::sRGB(0.5, 0.1, 0.1));
        m->locksAmbientWithDiffuse = c.locksAmbient;
        m->diffuse.set(solidImage(8, 8, {200, 60, 60, 255}, {60, 60, 200, 255}));
        m->reflective.set(solidImage(16, 8, {255, 255, 255, 255}, {40, 40, 40, 255}));
        m->reflective.intensity = 0.3;
        m->fresnelExponent = 0.65;
        sphere->setMaterials({m});
        // The area setting chooses between the two ways of lighting: zero gives the per-pixel
        // picture, and a huge value lights the same mesh at its vertices.
        renderer_->setVertexLightingArea(0);
        std::vector<uint8_t> perPixel = render().rgbaBytes();
        renderer_->setVertexLightingArea(1e9);
        std::vector<uint8_t> perVertex = render().rgbaBytes();
        // The renderer is shared by the suite, so the extreme value must not stay in force for
        // later tests.
        renderer_->setVertexLightingArea(4);
        long total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < perPixel.size(); ++i) {
            int d = std::abs(int(perPixel[i]) - int(perVertex[i]));
            total += d;
            worst = std::max(worst, d);
        }
        // The mean runs over all bytes, including the clear corners that add nothing, so the
        // separate limit on the worst byte catches a local flaw the mean would hide.
        EXPECT_LT(double(total) / double(perPixel.size()), 1.0) << int(c.model);
        EXPECT_LT(worst, 40) << int(c.model);
    }
}

TEST_F(RendererTest, CullingNeverTakesAwayAVisibleFace) {
    // A closed solid looks the same single- and double-sided unless faces the camera sees
    // were dropped: then the double-sided one shows its inside there and the other a hole.
    addLight(scene::LightType::directional, {-0.4, 0.3, 0});
    auto m = material(LightingModel::lambert, Color::sRGB(0.9, 0.5, 0.2));
    auto solid = Node::make();
    root_->addChild(solid);
    // Close perspective views are the hard cases for culling: at distance 1.3 the sphere's surface
    // is only 0.5 from the camera, and faces turn away from it sooner than from afar. The negative
    // scales add reversed winding to the test.
    struct Case {
        std::shared_ptr<Geometry> geometry;
        bool orthographic;
        double distance;
        geo::Vec3d euler, scale;
    } cases[] = {
        {Geometry::sphere(0.8), false, 1.3, {0.3, 0.2, 0}, {1, 1, 1}},
        {Geometry::sphere(0.8), false, 4, {0, 0, 0}, {-1.2, 0.6, 1}},
        {Geometry::box(1, 1, 1, 0.2), false, 1.4, {0.5, 0.7, 0.1}, {1, 1, 1}},
        {Geometry::box(1, 1, 1, 0.2), true, 5, {0.5, 0.7, 0.1}, {1, -0.5, 1.5}},
        {Geometry::pyramid(1, 0.8, 0.8), false, 1.1, {0.6, 0.4, 0}, {1.3, 1, 0.7}},
        {Geometry::cylinder(0.4, 1), true, 5, {0.9, 0.3, 0}, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        c.geometry->setMaterials({m});
        solid->setGeometry(c.geometry);
        solid->setEulerAngles(c.euler);
        solid->setScale(c.scale);
        camera_->camera()->usesOrthographicProjection = c.orthographic;
        camera_->setPosition({0, 0, c.distance});
        // Keeps the near plane in front of the solids in the close cases; clipping them would open
        // holes that have nothing to do with culling.
        camera_->camera()->zNear = 0.1;
        // Only this flag changes between the two renders, so any difference comes from faces that
        // were left out.
        m->isDoubleSided = false;
        std::vector<uint8_t> single = render(0).rgbaBytes();
        m->isDoubleSided = true;
        std::vector<uint8_t> both = render(0).rgbaBytes();
        int differing = 0, covered = 0;
        for (std::size_t i = 0; i < single.size(); i += 4) {
            covered += both[i + 3] != 0;
            for (int k = 0; k < 4; ++k)
                differing += std::abs(int(single[i + k]) - int(both[i + k])) > 2;
        }
        // Counted in pixels on the double-sided image, to prove the solid is in view. The
        // difference below is counted in channels, so 32 amounts to eight whole pixels.
        EXPECT_GT(covered, 200);
        EXPECT_LE(differing, kSize / 2) << (&c - cases);
    }
}

TEST_F(RendererTest, BandsDrawnAtOnceMatchOneContext) {
    addLight(scene::LightType::directional, {-0.4, 0.3, 0});
    auto m = material(LightingModel::blinn, Color::sRGB(0.2, 0.7, 0.3));
    m->specular.set(Color::genericGray(0.6));
    root_->addChild(withMaterial(Geometry::sphere(0.9), m));
    std::vector<uint8_t> single = render().rgbaBytes();

    auto banded = Renderer::create(3);
    ASSERT_NE(banded, nullptr);
    EXPECT_EQ(banded->threadCount(), 3);
    // The second round shows that whatever the banded renderer keeps from one frame does not alter
    // the next.
    for (int round = 0; round < 2; ++round) {
        auto image = banded->render(*root_, *camera_, kSize, kSize);
        ASSERT_TRUE(image.has_value());
        // Compared byte for byte with no tolerance, so a seam or shift where two bands meet fails
        // the test.
        EXPECT_EQ(image->rgbaBytes(), single);
    }
}

// The automatic band count follows the cores the process may use, not the machine's.
TEST_F(RendererTest, AutomaticBandsFollowTheAllowedCores) {
    // The full mask is kept to be restored after each case, and to pick the allowed cores from.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    struct Case {
        int cores, bands;
    } const cases[] = {{1, 1}, {3, 1}, {8, 2}};
    for (const Case& c : cases) {
        // A case needing more cores than the process was given cannot be set up here, so it is
        // passed over.
        if (CPU_COUNT(&all) < c.cores) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        // Takes the lowest allowed cores, whose numbers may have gaps. The loop ends because the
        // count was checked just above.
        for (int cpu = 0, taken = 0; taken < c.cores; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &some), ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        // A cgroup quota below the mask would lower the count on its own.
        const bool quota = cores::usableCores() != c.cores;
        // The renderer must be created while the narrowed mask is in force, as the count is taken
        // from the cores then allowed. Zero asks for the automatic count.
        auto renderer = quota ? nullptr : Renderer::create(0);
        // Restored before any check that could leave the test early, or the rest of the suite
        // would run on the narrowed mask.
        sched_setaffinity(0, sizeof(all), &all);
        if (quota) continue;
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->threadCount(), c.bands) << c.cores << " cores";
    }
}

}  // namespace
}  // namespace qv::render
