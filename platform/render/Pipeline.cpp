/*
 * Renders one horizontal band of a prepared frame offscreen and hands its pixels back as bytes.
 * The pipeline is built once with its fixed shader programs, and further scene programs are
 * compiled the first time an item needs them. Drawing makes sure the targets fit the frame, draws
 * opaque and then transparent items into a half-float target, converts that into an 8-bit target
 * with a second pass, and reads the band from there. Between items, members mirror the OpenGL
 * state so that unchanged state is not sent again. Code that binds a program outside this tracking
 * must therefore clear the record of the bound one. The OpenGL context must be current throughout.
 */
#include "platform/render/Pipeline.h"

#include <QOpenGLContext>
#include <QtDebug>
#include <cstring>
#include <limits>

#include "platform/render/Log.h"

namespace qv::render {

namespace {

// Compiles and links both stages. A failure at any step logs the program's log and gives null, so
// callers test the pointer instead of a link status.
std::unique_ptr<QOpenGLShaderProgram> program(const QByteArray& vertex,
                                              const QByteArray& fragment) {
    auto p = std::make_unique<QOpenGLShaderProgram>();
    if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link()) {
        qCWarning(qvRender, "shader program failed: %s", qPrintable(p->log()));
        return nullptr;
    }
    return p;
}

// Sampler uniform names indexed by texture unit. The order must match the define names in
// sceneProgram and the feature bits counted up from firstImage, since one index selects all three.
const char* const kUnitNames[shaders::unitCount] = {
    "uDiffuseImage",  "uAmbientImage", "uSpecularImage",  "uEmissionImage", "uReflectiveImage",
    "uMultiplyImage", "uNormalImage",  "uRoughnessImage", "uMetalnessImage"};

}  // namespace

// Gives null if any program fails to build. The half-built pipeline is then destroyed normally,
// which works because OpenGL names that are still zero are skipped.
std::unique_ptr<Pipeline> Pipeline::create(Gl* gl) {
    std::unique_ptr<Pipeline> p(new Pipeline(gl));
    // The scene programs come per feature set; one must compile here, so a driver that
    // cannot build them fails now rather than at the first frame.
    Frame probe;
    // Shares its vertex source with the scene programs: the colour pass after a depth prepass
    // tests with GL_LEQUAL, so both programs must arrive at the same depth for the same vertex.
    p->depth_ =
        program(QByteArray("#version 330 core\n") + shaders::sceneCommon + shaders::sceneVertex,
                shaders::depthFragment);
    // One fragment source is built twice, and draw picks the variant that matches the scene
    // target, because a multisample texture needs another sampler type than a plain one.
    p->output_ =
        program(shaders::outputVertex,
                QByteArray("#version 330 core\n#define MULTISAMPLE 0\n") + shaders::outputFragment);
    p->outputMultisample_ =
        program(shaders::outputVertex,
                QByteArray("#version 330 core\n#define MULTISAMPLE 1\n") + shaders::outputFragment);
    if (!p->depth_ || !p->output_ || !p->outputMultisample_ ||
        !p->sceneProgram(probe, 2 | feature::specular, false, false))
        return nullptr;

    p->depthModelLocation_ = p->depth_->uniformLocation("uModel");
    p->depthViewProjection_ = p->depth_->uniformLocation("uViewProjection");
    // Setting a uniform this way needs the program bound. The value then stays with the program,
    // so draw only has to put the scene texture on unit 0.
    p->output_->bind();
    p->output_->setUniformValue("uSource", GLint(0));
    p->outputTop_ = p->output_->uniformLocation("uTop");
    p->outputMultisample_->bind();
    p->outputMultisample_->setUniformValue("uSource", GLint(0));
    p->outputMultisampleTop_ = p->outputMultisample_->uniformLocation("uTop");
    p->outputSamples_ = p->outputMultisample_->uniformLocation("uSamples");
    p->outputMultisample_->release();

    // A core profile context draws nothing without a vertex array object. These objects are not
    // shared between contexts, so this one belongs to the context current here.
    gl->glGenVertexArrays(1, &p->vertexArray_);
    return p;
}

// Looks up the program variant for this combination of features, light counts and flags, building
// it on first use. Null means the variant could not be built. Building changes the current
// program, so callers must go through use afterwards.
Pipeline::SceneProgram* Pipeline::sceneProgram(const Frame& frame, std::uint32_t features,
                                               bool vertexLit, bool translucent) {
    const int directional = int(frame.directional.size()), omni = int(frame.omni.size());
    const bool constantHalfway = !frame.halfway.empty();
    // Features fill bits 0 to 31, orthographic is bit 32, directional lights start at bit 40, omni
    // lights at bit 48, and the flags are bits 56 to 58. Two directional lights and one omni light
    // add 2 << 40 and 1 << 48. Each count has eight bits, so it must stay below 256 or it runs
    // into the next field. Anything new that changes the source must enter the key too.
    std::uint64_t key = std::uint64_t(features) | std::uint64_t(frame.orthographic) << 32 |
                        std::uint64_t(directional) << 40 | std::uint64_t(omni) << 48 |
                        std::uint64_t(vertexLit) << 56 | std::uint64_t(translucent) << 57 |
                        std::uint64_t(constantHalfway) << 58;
    auto found = scene_.find(key);
    // An entry without a program records an earlier failure, so a broken variant is compiled and
    // logged once and not again for every item.
    if (found != scene_.end()) return found->second.program ? &found->second : nullptr;

    // The entry is made before compiling so that a failure is remembered as well.
    SceneProgram& sp = scene_[key];
    QByteArray source = "#version 330 core\n";
    auto define = [&](const char* name, int value) {
        source += "#define " + QByteArray(name) + " " + QByteArray::number(value) + "\n";
    };
    define("LIGHTING", int(features & feature::lightingMask));
    const char* const images[shaders::unitCount] = {
        "DIFFUSE_IMAGE",  "AMBIENT_IMAGE", "SPECULAR_IMAGE",  "EMISSION_IMAGE", "REFLECTIVE_IMAGE",
        "MULTIPLY_IMAGE", "NORMAL_IMAGE",  "ROUGHNESS_IMAGE", "METALNESS_IMAGE"};
    // Unit u is switched by the bit firstImage << u: for u = 2 that bit decides SPECULAR_IMAGE.
    for (int u = 0; u < shaders::unitCount; ++u)
        define(images[u], (features & (feature::firstImage << u)) != 0);
    define("EMISSION_IS_DIFFUSE", (features & feature::emissionIsDiffuse) != 0);
    define("HAS_EMISSION", (features & feature::emission) != 0);
    define("HAS_SPECULAR", (features & feature::specular) != 0);
    define("HAS_REFLECTION", (features & feature::reflection) != 0);
    define("HAS_MULTIPLY", (features & feature::multiply) != 0);
    define("FRESNEL", (features & feature::fresnel) != 0);
    define("LOCKS_AMBIENT", (features & feature::locksAmbient) != 0);
    define("ORTHOGRAPHIC", frame.orthographic);
    define("DIRECTIONAL_LIGHTS", directional);
    define("OMNI_LIGHTS", omni);
    // GLSL does not allow arrays of length zero, so the array sizes are at least 1 while the loop
    // counts above may be 0. With no omni lights, OMNI_LIGHTS is 0 and OMNI_SLOTS is 1.
    define("DIRECTIONAL_SLOTS", std::max(directional, 1));
    define("OMNI_SLOTS", std::max(omni, 1));
    define("VERTEX_LIT", vertexLit);
    define("TRANSLUCENT", translucent);
    define("CONSTANT_HALFWAY", constantHalfway);
    source += shaders::sceneCommon;
    // Both stages get the same defines, which keeps the interface between them consistent.
    sp.program = program(source + shaders::sceneVertex, source + shaders::sceneFragment);
    if (!sp.program) return nullptr;

    QOpenGLShaderProgram& s = *sp.program;
    s.bind();
    for (int unit = 0; unit < shaders::unitCount; ++unit)
        s.setUniformValue(kUnitNames[unit], GLint(unit));
    // A uniform that this variant does not use has location -1, and OpenGL ignores values sent
    // there. That is why the setters need not ask which features are compiled in.
    sp.model = s.uniformLocation("uModel");
    sp.normalMatrix = s.uniformLocation("uNormalMatrix");
    sp.viewProjection = s.uniformLocation("uViewProjection");
    sp.alpha = s.uniformLocation("uAlpha");
    sp.exponent = s.uniformLocation("uExponent");
    sp.fresnelExponent = s.uniformLocation("uFresnelExponent");
    sp.eye = s.uniformLocation("uEye");
    sp.toViewer = s.uniformLocation("uToViewer");
    sp.ambientLight = s.uniformLocation("uAmbientLight");
    sp.directional = s.uniformLocation("uDirectional");
    sp.directionalColor = s.uniformLocation("uDirectionalColor");
    sp.omni = s.uniformLocation("uOmni");
    sp.omniColor = s.uniformLocation("uOmniColor");
    sp.halfway = s.uniformLocation("uHalfway");
    sp.color = s.uniformLocation("uColor");
    sp.intensity = s.uniformLocation("uIntensity");
    s.release();
    // The bind and release above went past use, so its record of the current program no longer
    // holds. Left in place, it could make use skip a bind that is needed.
    bound_ = nullptr;
    return &sp;
}

// Needs the owning context current, because it deletes OpenGL objects directly.
Pipeline::~Pipeline() {
    if (vertexArray_) gl_->glDeleteVertexArrays(1, &vertexArray_);
    releaseTargets();
}

// Also cleans up after a partly failed ensureTargets and may be called repeatedly. Resetting the
// size and sample count makes the next ensureTargets build afresh.
void Pipeline::releaseTargets() {
    if (sceneFramebuffer_) gl_->glDeleteFramebuffers(1, &sceneFramebuffer_);
    if (outputFramebuffer_) gl_->glDeleteFramebuffers(1, &outputFramebuffer_);
    if (sceneColor_) gl_->glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) gl_->glDeleteRenderbuffers(1, &sceneDepth_);
    if (outputColor_) gl_->glDeleteRenderbuffers(1, &outputColor_);
    sceneFramebuffer_ = outputFramebuffer_ = sceneColor_ = sceneDepth_ = outputColor_ = 0;
    width_ = height_ = 0;
    samples_ = -1;
}

// Keeps the targets while size and sample count stay the same and otherwise rebuilds them all.
// They cover the whole frame, not just the band. On failure everything is released, so a later
// call tries again from nothing.
bool Pipeline::ensureTargets(int width, int height, int samples) {
    if (width == width_ && height == height_ && samples == samples_ && sceneFramebuffer_)
        return true;
    releaseTargets();
    // Half floats keep dark linear values apart; 8 bits would band after the sRGB encoding.
    const GLenum target = samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    gl_->glGenTextures(1, &sceneColor_);
    gl_->glBindTexture(target, sceneColor_);
    // Multisample textures have no filter settings, and setting one is an error. A plain texture
    // needs them: the default minifying filter expects mipmaps, and without those the texture
    // would be incomplete. Fixed sample locations (GL_TRUE) are required when a multisample
    // texture shares a framebuffer with a renderbuffer.
    if (samples > 1) {
        gl_->glTexImage2DMultisample(target, samples, GL_RGBA16F, width, height, GL_TRUE);
    } else {
        gl_->glTexImage2D(target, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        gl_->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gl_->glBindTexture(target, 0);
    gl_->glGenRenderbuffers(1, &sceneDepth_);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    // Colour and depth must have equal sample counts for the framebuffer to be complete. Zero asks
    // for plain storage, so a request for 0 or 1 samples matches the plain texture above.
    gl_->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0,
                                          GL_DEPTH_COMPONENT24, width, height);
    gl_->glGenFramebuffers(1, &sceneFramebuffer_);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, sceneColor_, 0);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   sceneDepth_);
    // Checked now because the check applies to the bound framebuffer, and the output framebuffer
    // is bound next.
    bool complete = gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // The output is always single-sampled, since glReadPixels cannot read from a multisampled
    // framebuffer.
    gl_->glGenRenderbuffers(1, &outputColor_);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, outputColor_);
    gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_->glGenFramebuffers(1, &outputFramebuffer_);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   outputColor_);
    complete = complete && gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseTargets();
        return false;
    }
    // Recorded only after success, so the early return above cannot accept an incomplete set.
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

// Makes a program current and, on its first use in a frame, sends the values shared by all items.
// Uniforms live in the program, so coming back to it later in the same frame costs only the bind.
void Pipeline::use(SceneProgram* p, const Frame& frame) {
    if (p == bound_) return;
    p->program->bind();
    bound_ = p;
    if (p->frame == frameNumber_) return;
    p->frame = frameNumber_;
    // Forgets what the program held in the last frame. A material's address may since have been
    // reused for another one, and NaN bits match no ordinary matrix, so the first item sends its
    // values. The held normal matrix needs no reset because a changed model matrix sends both.
    p->heldAlpha = -1;
    p->heldMaterial = nullptr;
    p->heldModel.m.fill(std::numeric_limits<float>::quiet_NaN());
    gl_->glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, frame.viewProjection.m.data());
    gl_->glUniform3f(p->eye, frame.eye.x, frame.eye.y, frame.eye.z);
    gl_->glUniform3f(p->toViewer, frame.toViewer.x, frame.toViewer.y, frame.toViewer.z);
    gl_->glUniform3f(p->ambientLight, frame.ambientLight.x, frame.ambientLight.y,
                     frame.ambientLight.z);
    // Flattens the lights into two packed float arrays. Their length fits the shader's arrays
    // because the light counts are part of the program's key.
    auto lights = [&](const std::vector<Light>& list, int vectors, int colors) {
        if (list.empty()) return;
        std::vector<GLfloat> v, c;
        for (const Light& l : list) {
            v.insert(v.end(), {l.vector.x, l.vector.y, l.vector.z});
            c.insert(c.end(), {l.color.x, l.color.y, l.color.z});
        }
        gl_->glUniform3fv(vectors, GLsizei(list.size()), v.data());
        gl_->glUniform3fv(colors, GLsizei(list.size()), c.data());
    };
    lights(frame.directional, p->directional, p->directionalColor);
    lights(frame.omni, p->omni, p->omniColor);
    // Passes the vectors as one run of floats, which relies on each element being exactly three
    // packed floats.
    if (!frame.halfway.empty())
        gl_->glUniform3fv(p->halfway, GLsizei(frame.halfway.size()), &frame.halfway[0].x);
}

// Sends culling and winding only when they change; -1 in either member means unknown and forces
// the call. A mirroring transform reverses the winding of triangles on screen, so clockwise ones
// then count as front faces.
void Pipeline::setFaces(bool doubleSided, bool mirrored) {
    if (culling_ != int(!doubleSided)) {
        if (doubleSided) {
            gl_->glDisable(GL_CULL_FACE);
        } else {
            gl_->glEnable(GL_CULL_FACE);
            gl_->glCullFace(GL_BACK);
        }
        culling_ = int(!doubleSided);
    }
    if (frontFace_ != int(mirrored)) {
        gl_->glFrontFace(mirrored ? GL_CW : GL_CCW);
        frontFace_ = int(mirrored);
    }
}

// Draws one item, sending only state that differs from the last. For a depth-only draw the caller
// must already have bound the depth program. An item whose scene program could not be built is
// left out and the rest of the frame goes on.
void Pipeline::drawItem(const Frame& frame, const DrawItem& item, bool depthOnly,
                        bool translucent) {
    SceneProgram* p = nullptr;
    if (!depthOnly) {
        p = sceneProgram(frame, item.material->features, item.vertexLit, translucent);
        if (!p) return;
        use(p, frame);
    }
    // The index buffer is switched only together with the vertex buffer, so a vertex buffer must
    // always come with the same index buffer. The attribute pointers capture the buffer bound at
    // the time of the call, so they have to follow the bind. With 4-byte floats, normals start at
    // byte 12 and texture coordinates at byte 24 of each 32-byte vertex.
    if (item.vertexBuffer != boundVertexBuffer_) {
        gl_->glBindBuffer(GL_ARRAY_BUFFER, item.vertexBuffer);
        gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, nullptr);
        gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                                   reinterpret_cast<void*>(3 * sizeof(float)));
        gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                                   reinterpret_cast<void*>(6 * sizeof(float)));
        gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, item.indexBuffer);
        boundVertexBuffer_ = item.vertexBuffer;
    }
    setFaces(item.doubleSided, item.mirrored);

    // Compared bit for bit, so that a NaN set once is not set again every draw either.
    const auto differs = [](const auto& a, const auto& b) {
        return std::memcmp(a.m.data(), b.m.data(), sizeof(a.m)) != 0;
    };
    if (depthOnly) {
        // The depth program keeps its matrix while other programs are in use, so this record holds
        // across groups and is dropped only once per draw.
        if (!depthModelSet_ || differs(depthModel_, item.model)) {
            gl_->glUniformMatrix4fv(depthModelLocation_, 1, GL_FALSE, item.model.m.data());
            depthModel_ = item.model;
            depthModelSet_ = true;
        }
    } else {
        if (differs(p->heldModel, item.model)) {
            gl_->glUniformMatrix4fv(p->model, 1, GL_FALSE, item.model.m.data());
            gl_->glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, item.normalMatrix.m.data());
            p->heldModel = item.model;
            p->heldNormalMatrix = item.normalMatrix;
        } else if (differs(p->heldNormalMatrix, item.normalMatrix)) {
            // Reached when the model matrix is unchanged but the normal matrix is not.
            gl_->glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, item.normalMatrix.m.data());
            p->heldNormalMatrix = item.normalMatrix;
        }
        if (std::memcmp(&p->heldAlpha, &item.alpha, sizeof(float)) != 0) {
            gl_->glUniform1f(p->alpha, item.alpha);
            p->heldAlpha = item.alpha;
        }
        const MaterialUniforms* m = item.material.get();
        // Materials are compared by address, so their contents must not change while a frame is
        // drawn.
        if (m != p->heldMaterial) {
            gl_->glUniform1f(p->exponent, m->exponent);
            gl_->glUniform1f(p->fresnelExponent, m->fresnelExponent);
            gl_->glUniform4fv(p->color, shaders::unitCount, &m->color[0].x);
            gl_->glUniform1fv(p->intensity, shaders::unitCount, m->intensity.data());
            p->heldMaterial = m;
        }
        // Texture units belong to the context, not the program.
        for (int u = 0; u < shaders::unitCount; ++u) {
            // A unit this material does not use keeps its earlier binding.
            if (!m->texture[u]) continue;
            if (boundTexture_[u] != m->texture[u]) {
                // Binding a texture acts on the active unit, whereas glBindSampler below takes the
                // unit as an argument.
                gl_->glActiveTexture(GL_TEXTURE0 + u);
                gl_->glBindTexture(GL_TEXTURE_2D, m->texture[u]);
                boundTexture_[u] = m->texture[u];
            }
            if (boundSampler_[u] != m->sampler[u]) {
                gl_->glBindSampler(GLuint(u), m->sampler[u]);
                boundSampler_[u] = m->sampler[u];
            }
        }
    }
    // Counts and offsets run in parallel, one pair per stretch of indices, with offsets in bytes
    // into the bound index buffer. An item with no stretches draws nothing.
    if (item.counts.size() == 1)
        gl_->glDrawElements(GL_TRIANGLES, item.counts[0], GL_UNSIGNED_INT, item.offsets[0]);
    else if (!item.counts.empty())
        gl_->glMultiDrawElements(GL_TRIANGLES, item.counts.data(), GL_UNSIGNED_INT,
                                 item.offsets.data(), GLsizei(item.counts.size()));
}

// Draws image rows top up to but not including bottom, counted from the top of the image, and
// writes them top first into rows, which must hold 4 × width × (bottom − top) bytes. False means
// the contents of rows must not be used.
bool Pipeline::draw(const Frame& frame, int top, int bottom, unsigned char* rows) {
    // Errors left by earlier calls are dropped, so the check at the end reports only this draw.
    while (gl_->glGetError() != GL_NO_ERROR) {
    }
    if (!ensureTargets(frame.width, frame.height, frame.samples)) return false;
    const int w = frame.width, h = frame.height;
    // OpenGL counts rows from the bottom. With h = 100, top = 10 and bottom = 30, the band is 20
    // rows high and starts at row 70.
    const int glBottom = h - bottom, bandHeight = bottom - top;
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    // The viewport spans the whole frame so that every band uses the same projection; the scissor
    // alone limits clearing and drawing to the band.
    gl_->glViewport(0, 0, w, h);
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(0, glBottom, w, bandHeight);
    // Clearing obeys the write masks, so they must be open before glClear.
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_->glDepthMask(GL_TRUE);
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClearDepth(1);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gl_->glBindVertexArray(vertexArray_);
    for (GLuint a = 0; a < 3; ++a) gl_->glEnableVertexAttribArray(a);
    // Starts with nothing assumed about the context, since buffers and textures may have changed
    // since the last draw. The new frame number makes each program send its shared values again.
    boundVertexBuffer_ = 0;
    bound_ = nullptr;
    culling_ = frontFace_ = -1;
    boundTexture_.fill(0);
    boundSampler_.fill(0);
    depthModelSet_ = false;
    ++frameNumber_;
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LESS);
    gl_->glDisable(GL_BLEND);

    for (const DrawItem& item : frame.opaque) drawItem(frame, item, false, false);

    if (!frame.transparent.empty()) {
        gl_->glEnable(GL_BLEND);
        // Expects colours already multiplied by alpha. Half-transparent white is (0.5, 0.5, 0.5,
        // 0.5), and over black it gives 0.5.
        gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        depth_->bind();
        bound_ = nullptr;
        gl_->glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, frame.viewProjection.m.data());
        for (const DrawGroup& group : frame.transparent) {
            // The prepass writes only the group's nearest depths. In the colour pass GL_LEQUAL
            // then admits just that surface, so layers of the group behind it do not show through;
            // GL_LESS would reject the surface itself.
            if (group.depthPrepass) {
                depth_->bind();
                // The depth program was bound outside use, so the colour pass must bind its scene
                // program again.
                bound_ = nullptr;
                gl_->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                for (const DrawItem& item : group.items) drawItem(frame, item, true, true);
                gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                gl_->glDepthFunc(GL_LEQUAL);
            }
            for (const DrawItem& item : group.items) drawItem(frame, item, false, true);
            // Restored for the next group, which may have no prepass.
            gl_->glDepthFunc(GL_LESS);
        }
    }

    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_CULL_FACE);

    // Output row y reads source row h − 1 − y, so image row `top` lands on framebuffer row
    // `top` and glReadPixels returns the rows top first.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
    // Here the band starts at top itself: with the numbers above, output row 10 reads scene row 89
    // and output row 29 reads scene row 70.
    gl_->glScissor(0, top, w, bandHeight);
    const bool multisampled = samples_ > 1;
    QOpenGLShaderProgram& out = multisampled ? *outputMultisample_ : *output_;
    out.bind();
    bound_ = nullptr;
    gl_->glUniform1i(multisampled ? outputMultisampleTop_ : outputTop_, h - 1);
    if (multisampled) gl_->glUniform1i(outputSamples_, samples_);
    gl_->glActiveTexture(GL_TEXTURE0);
    // A sampler object left on unit 0 by a material would override the scene texture's own filter
    // settings.
    gl_->glBindSampler(0, 0);
    gl_->glBindTexture(multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, sceneColor_);
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    // Packs the rows without padding, so each one starts exactly 4 × width bytes after the one
    // before.
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl_->glReadPixels(0, top, w, bandHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    gl_->glBindTexture(multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, 0);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glBindVertexArray(0);
    out.release();
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLenum error = gl_->glGetError();
    if (error == GL_NO_ERROR) return true;
    // Any error may have left a draw out: the frame is not shown.
    qCWarning(qvRender, "OpenGL error 0x%x while drawing: the frame failed", error);
    // Several errors may be pending and glGetError returns one at a time, so the rest are drained
    // here.
    while (gl_->glGetError() != GL_NO_ERROR) {
    }
    return false;
}

}  // namespace qv::render
