/*
 * Flattens a scene into one world-space triangle buffer and draws it with a single call into an
 * offscreen framebuffer, then reads the pixels back. `create` sets up the context, shader and
 * buffer names, `load` fills the buffer and fixes the size and view, and `draw` renders from that
 * state, so a frame needs a prior `load`. Scene changes after `load` don't show until it runs
 * again. Render targets are made lazily in `draw` and kept while size and sample count stay the
 * same.
 */
#include "bench/render/BareDraw.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include "platform/scene/Tessellation.h"

namespace qv::bench {

namespace {

// Positions arrive already in world space, so there is no model matrix and normals pass through
// unchanged.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = aNormal;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Interpolation shortens normals, hence the normalize. A surface facing the light comes out near
// 0.6 grey, one turned away at 0.3 * 0.6 = 0.18. Alpha is 1, against the cleared background's 0.
const char* const kFragment = R"(#version 330 core
in vec3 vNormal;
out vec4 fragColor;
void main() {
    float light = 0.3 + 0.7 * max(dot(normalize(vNormal), vec3(-0.45, 0.78, 0.43)), 0.0);
    fragColor = vec4(vec3(0.6 * light), 1.0);
}
)";

}  // namespace

// Every OpenGL name here belongs to `context`, which must be current whenever one is created, used
// or deleted. `samples` describes the present targets; -1 means none were made yet.
struct BareDraw::Impl {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;
    GLuint vertexArray = 0, vertexBuffer = 0;
    GLsizei vertices = 0;
    geo::Mat4f viewProjection;
    int width = 0, height = 0, samples = -1;
    GLuint drawFramebuffer = 0, drawColor = 0, drawDepth = 0;
    GLuint resolveFramebuffer = 0, resolveColor = 0;

    bool current() { return context->makeCurrent(surface.get()); }

    // Zeroing the names makes a second call harmless, since OpenGL ignores deletes of name 0, and
    // tells `ensureTargets` to rebuild.
    void releaseTargets() {
        GLuint framebuffers[] = {drawFramebuffer, resolveFramebuffer};
        GLuint renderbuffers[] = {drawColor, drawDepth, resolveColor};
        gl->glDeleteFramebuffers(2, framebuffers);
        gl->glDeleteRenderbuffers(3, renderbuffers);
        drawFramebuffer = resolveFramebuffer = drawColor = drawDepth = resolveColor = 0;
    }

    // Takes its size from `width` and `height`, so these must be set first. A count of 0 gives
    // ordinary single-sampled storage.
    GLuint renderbuffer(GLenum format, int count) {
        GLuint name = 0;
        gl->glGenRenderbuffers(1, &name);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, name);
        gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
        return name;
    }

    void ensureTargets(int count) {
        // The framebuffer name is tested too, because a size change in `load` releases the targets
        // but leaves `samples` as it was.
        if (count == samples && drawFramebuffer) return;
        releaseTargets();
        samples = count;
        drawColor = renderbuffer(GL_RGBA8, count);
        drawDepth = renderbuffer(GL_DEPTH_COMPONENT24, count);
        gl->glGenFramebuffers(1, &drawFramebuffer);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      drawColor);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      drawDepth);
        // Multisampled pixels can't be read back directly, so a single-sampled colour buffer
        // receives the resolve. It needs no depth.
        if (count > 0) {
            resolveColor = renderbuffer(GL_RGBA8, 0);
            gl->glGenFramebuffers(1, &resolveFramebuffer);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
            gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          resolveColor);
        }
    }
};

BareDraw::BareDraw(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BareDraw::~BareDraw() {
    // Deletes act on the current context, so they are skipped if it can't be made current. The
    // program goes while the context is still current, before the members are destroyed.
    if (!impl_->current()) return;
    impl_->releaseTargets();
    impl_->gl->glDeleteBuffers(1, &impl_->vertexBuffer);
    impl_->gl->glDeleteVertexArrays(1, &impl_->vertexArray);
    impl_->program.reset();
    impl_->context->doneCurrent();
}

// Returns null if the context, the 3.3 core functions or the shaders can't be had.
std::unique_ptr<BareDraw> BareDraw::create() {
    auto d = std::make_unique<Impl>();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    d->context = std::make_unique<QOpenGLContext>();
    d->context->setFormat(format);
    if (!d->context->create()) return nullptr;
    d->surface = std::make_unique<QOffscreenSurface>();
    // Uses the format the context actually got, which may differ from the one requested, so that
    // the two are compatible.
    d->surface->setFormat(d->context->format());
    d->surface->create();
    if (!d->current()) return nullptr;
    d->gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(d->context.get());
    if (!d->gl || !d->gl->initializeOpenGLFunctions()) return nullptr;
    d->program = std::make_unique<QOpenGLShaderProgram>();
    if (!d->program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) ||
        !d->program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment) ||
        !d->program->link())
        return nullptr;
    d->gl->glGenVertexArrays(1, &d->vertexArray);
    d->gl->glGenBuffers(1, &d->vertexBuffer);
    return std::unique_ptr<BareDraw>(new BareDraw(std::move(d)));
}

void BareDraw::load(const scene::Node& root, const scene::Node& camera, int width, int height) {
    Impl& d = *impl_;
    if (!d.current()) return;
    std::vector<float> data;  // position and normal per vertex, triangle by triangle
    triangles_ = 0;
    std::vector<const scene::Node*> stack{&root};
    while (!stack.empty()) {
        const scene::Node* node = stack.back();
        stack.pop_back();
        // Tested before the children are pushed, so a hidden node hides its whole subtree.
        if (node->isHidden()) continue;
        for (const auto& child : node->childNodes())
            if (child) stack.push_back(child.get());
        if (!node->geometry()) continue;
        const geo::Mat4d world = node->worldTransform();
        // Normals need their own matrix: under uneven scaling the world matrix would tilt them off
        // the surface. A world matrix without a normal matrix falls back to a default `Mat3d`.
        const geo::Mat3d normals = geo::normalMatrix(world).value_or(geo::Mat3d{});
        const bool mirrored = geo::Mat3d::upperLeft(world).determinant() < 0;
        const scene::MeshData mesh = scene::tessellate(*node->geometry());
        // Indices are expanded to three full vertices per triangle, with nothing shared. An
        // incomplete tail is dropped: 7 indices give 2 triangles.
        for (const auto& element : mesh.elements)
            for (std::size_t i = 0; i + 2 < element.size(); i += 3) {
                for (int k = 0; k < 3; ++k) {
                    // A mirroring transform turns the winding over: swap two corners back.
                    const int corner = mirrored && k > 0 ? 3 - k : k;
                    // When mirrored, k = 0, 1, 2 reads corners 0, 2, 1. Without this, back-face
                    // culling would remove the visible side.
                    const std::uint32_t v = element[i + corner];
                    const geo::Vec3d p = world.transformPoint(mesh.positions[v].to<double>());
                    const geo::Vec3d n = geo::normalize(normals * mesh.normals[v].to<double>());
                    data.insert(data.end(), {float(p.x), float(p.y), float(p.z), float(n.x),
                                             float(n.y), float(n.z)});
                }
                ++triangles_;
            }
    }
    d.vertices = GLsizei(triangles_ * 3);
    d.gl->glBindVertexArray(d.vertexArray);
    d.gl->glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    // Replaces the previous scene's contents, so repeated loads reuse the same buffer name.
    d.gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                       GL_STATIC_DRAW);
    d.gl->glEnableVertexAttribArray(0);
    d.gl->glEnableVertexAttribArray(1);
    // Each vertex is 6 floats, 24 bytes: position at offset 0, normal at 12. The vertex array
    // remembers this layout and the buffer bound now, so `draw` binds only the vertex array.
    d.gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    d.gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                reinterpret_cast<void*>(3 * sizeof(float)));
    d.gl->glBindVertexArray(0);

    static const scene::Camera fallback;
    // A node without a camera gets default lens settings but still supplies the viewpoint.
    const scene::Camera& lens = camera.camera() ? *camera.camera() : fallback;
    const geo::Mat4d view = camera.worldTransform().inverse().value_or(geo::Mat4d{});
    // The view is applied first, then the projection. The aspect is divided as doubles: 1240 by
    // 640 gives 1.9375, not 1.
    d.viewProjection = (lens.projection(double(width) / double(height)) * view).to<float>();
    // Targets have a fixed size, so a new size drops them and the next `draw` makes them again.
    if (width != d.width || height != d.height) d.releaseTargets();
    d.width = width;
    d.height = height;
}

bool BareDraw::draw(int samples, std::vector<unsigned char>& pixels) {
    Impl& d = *impl_;
    if (!d.current() || d.width <= 0 || d.height <= 0) return false;
    QOpenGLFunctions_3_3_Core& gl = *d.gl;
    // Clears errors left from earlier calls, so the result returned at the end speaks for this
    // frame alone.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    // Counts of 1 or less all mean no multisampling and share the same targets.
    d.ensureTargets(samples > 1 ? samples : 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, d.drawFramebuffer);
    gl.glViewport(0, 0, d.width, d.height);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClearDepth(1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(GL_BACK);
    d.program->bind();
    gl.glUniformMatrix4fv(d.program->uniformLocation("uViewProjection"), 1, GL_FALSE,
                          d.viewProjection.m.data());
    gl.glBindVertexArray(d.vertexArray);
    gl.glDrawArrays(GL_TRIANGLES, 0, d.vertices);
    gl.glBindVertexArray(0);
    GLuint readFrom = d.drawFramebuffer;
    if (d.samples > 0) {
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, d.drawFramebuffer);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFramebuffer);
        // Averages the samples of each pixel; a multisample resolve needs source and destination
        // rectangles of equal size.
        gl.glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        readFrom = d.resolveFramebuffer;
    }
    // Four bytes per pixel: 1240 × 640 takes 3,174,400. A vector reused at the same size isn't
    // reallocated.
    pixels.resize(std::size_t(d.width) * std::size_t(d.height) * 4);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, readFrom);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading into client memory waits for the drawing to finish, so a timed call covers the whole
    // frame.
    gl.glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return gl.glGetError() == GL_NO_ERROR;
}

}  // namespace qv::bench
