#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <chrono>
#include <memory>

#include "platform/scene/Geometry.h"
#include "platform/scene/Tessellation.h"
#include "tests/platform/scene/MeshCheck.h"

namespace qv::scene {
namespace {

// Declared first so that, in a run of the whole binary, it happens before the application
// below exists.
TEST(TextGeometry, WithoutAGuiApplicationTheTextIsEmpty) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application already exists";
    auto g = Geometry::text("Café", 1.7, QFont{}, 0.6);
    EXPECT_TRUE(g->isEmpty());
    EXPECT_EQ(g->as<Text>()->string, "Café");
    EXPECT_TRUE(tessellate(*g).isEmpty());
}

class TextWithApp : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "scene_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app_ = nullptr;
};

TEST_F(TextWithApp, GlyphsSitOnTheLayoutBoxWithZCentred) {
    QFont font;
    font.setPointSizeF(36);
    font.setBold(true);
    QFontMetricsF metrics(font);

    auto g = Geometry::text("Café", 1.7, font);
    const Text* t = g->as<Text>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->extrusionDepth, 1.7);
    auto b = g->bounds();
    ASSERT_TRUE(b) << "no glyph outlines: is a font installed?";
    EXPECT_DOUBLE_EQ(b->min.z, -0.85);
    EXPECT_DOUBLE_EQ(b->max.z, 0.85);
    // No descenders: the glyphs start at the baseline, one descent above the origin.
    EXPECT_NEAR(b->min.y, metrics.descent(), 1.0);
    EXPECT_LE(b->max.y, metrics.descent() + metrics.ascent() + 1);
    EXPECT_GT(b->max.x - b->min.x, 36);  // four glyphs in points
    EXPECT_GT(b->min.x, -3);

    // A descender reaches down towards y = 0, never far below it.
    auto low = Geometry::text("g", 1, font)->bounds();
    ASSERT_TRUE(low);
    EXPECT_LT(low->min.y, b->min.y - 2);
    EXPECT_GT(low->min.y, -1);

    // A second line stacks the first one above.
    auto one = Geometry::text("Ca", 1, font)->bounds();
    auto two = Geometry::text("Ca\nCa", 1, font)->bounds();
    ASSERT_TRUE(one && two);
    EXPECT_NEAR(two->max.y - one->max.y, metrics.lineSpacing(), 1e-9);
    EXPECT_NEAR(two->min.y, one->min.y, 1e-9);

    MeshData mesh = tessellate(*g);
    test::expectSound(mesh);
    ASSERT_EQ(mesh.elements.size(), 3u);  // front, back, sides
    double area = 0;
    auto fill = fillNonZero(t->outline.flatten(t->flatness));
    for (std::size_t i = 0; i + 2 < fill.size(); i += 3) {
        geo::Vec2d p = fill[i], q = fill[i + 1], r = fill[i + 2];
        area += ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    EXPECT_GT(area, 100);
    EXPECT_NEAR(test::enclosedVolume(mesh), area * 1.7, area * 1.7 * 1e-4);

    EXPECT_TRUE(Geometry::text("   ", 1, font)->isEmpty());
    EXPECT_TRUE(Geometry::text("", 1, font)->isEmpty());
    EXPECT_TRUE(Geometry::text("Café", -1, font)->isEmpty());
}

}  // namespace
}  // namespace qv::scene
