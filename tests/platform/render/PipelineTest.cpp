#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <vector>

#include "platform/graphics/GuiApplication.h"
#include "platform/render/Pipeline.h"

namespace qv::render {
namespace {

// An error OpenGL reports while drawing fails the frame: whatever drew after it is not known to
// be in the picture. The refused call here is a draw of a negative count of indices.
TEST(PipelineTest, AnyOpenGLErrorFailsTheFrame) {
    ASSERT_NE(gfx::ensureGuiApplication(), nullptr);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) GTEST_SKIP() << "no OpenGL 3.3 context";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    auto* gl = QOpenGLVersionFunctionsFactory::get<Gl>(&context);
    ASSERT_TRUE(gl && gl->initializeOpenGLFunctions());
    auto pipeline = Pipeline::create(gl);
    ASSERT_TRUE(pipeline);

    struct Case {
        const char* name;
        std::vector<GLsizei> counts;  // the clusters drawn
        bool drawn;
    };
    for (const Case& c : {Case{"nothing drawn", {}, true}, Case{"a refused draw", {-3}, false}}) {
        DrawItem item;
        item.counts = c.counts;
        item.offsets.assign(c.counts.size(), nullptr);
        item.material = std::make_shared<MaterialUniforms>();
        Frame frame;
        frame.width = frame.height = 8;
        frame.opaque.push_back(item);
        std::vector<unsigned char> rows(8 * 8 * 4);
        EXPECT_EQ(pipeline->draw(frame, 0, 8, rows.data()), c.drawn) << c.name;
    }
    pipeline.reset();
    context.doneCurrent();
}

}  // namespace
}  // namespace qv::render
