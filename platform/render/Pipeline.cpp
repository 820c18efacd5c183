#include "platform/render/Pipeline.h"

#include <QOpenGLContext>
#include <QtDebug>

namespace qv::render {

namespace {

std::unique_ptr<QOpenGLShaderProgram> program(const char* vertex, const char* fragment) {
    auto p = std::make_unique<QOpenGLShaderProgram>();
    if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
        !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link()) {
        qWarning("render: shader program failed: %s", qPrintable(p->log()));
        return nullptr;
    }
    return p;
}

const char* const kUnitNames[shaders::unitCount] = {
    "uDiffuseImage",  "uAmbientImage", "uSpecularImage",  "uEmissionImage", "uReflectiveImage",
    "uMultiplyImage", "uNormalImage",  "uRoughnessImage", "uMetalnessImage"};

}  // namespace

std::unique_ptr<Pipeline> Pipeline::create(Gl* gl) {
    std::unique_ptr<Pipeline> p(new Pipeline(gl));
    p->scene_ = program(shaders::sceneVertex, shaders::sceneFragment);
    p->depth_ = program(shaders::sceneVertex, shaders::depthFragment);
    p->output_ = program(shaders::outputVertex, shaders::outputFragment);
    if (!p->scene_ || !p->depth_ || !p->output_) return nullptr;

    QOpenGLShaderProgram& s = *p->scene_;
    s.bind();
    for (int unit = 0; unit < shaders::unitCount; ++unit)
        s.setUniformValue(kUnitNames[unit], GLint(unit));
    SceneLocations& at = p->at_;
    at.model = s.uniformLocation("uModel");
    at.normalMatrix = s.uniformLocation("uNormalMatrix");
    at.viewProjection = s.uniformLocation("uViewProjection");
    at.lighting = s.uniformLocation("uLighting");
    at.alpha = s.uniformLocation("uAlpha");
    at.exponent = s.uniformLocation("uExponent");
    at.fresnelExponent = s.uniformLocation("uFresnelExponent");
    at.locksAmbient = s.uniformLocation("uLocksAmbient");
    at.orthographic = s.uniformLocation("uOrthographic");
    at.eye = s.uniformLocation("uEye");
    at.toViewer = s.uniformLocation("uToViewer");
    at.ambientLight = s.uniformLocation("uAmbientLight");
    at.lightCount = s.uniformLocation("uLightCount");
    at.lightType = s.uniformLocation("uLightType");
    at.lightVector = s.uniformLocation("uLightVector");
    at.lightColor = s.uniformLocation("uLightColor");
    at.color = s.uniformLocation("uColor");
    at.intensity = s.uniformLocation("uIntensity");
    at.hasImage = s.uniformLocation("uHasImage");
    s.release();

    p->depthModel_ = p->depth_->uniformLocation("uModel");
    p->depthViewProjection_ = p->depth_->uniformLocation("uViewProjection");
    p->output_->bind();
    p->output_->setUniformValue("uSource", GLint(0));
    p->outputTop_ = p->output_->uniformLocation("uTop");
    p->output_->release();

    gl->glGenVertexArrays(1, &p->vertexArray_);
    return p;
}

Pipeline::~Pipeline() {
    if (vertexArray_) gl_->glDeleteVertexArrays(1, &vertexArray_);
}

bool Pipeline::ensureTargets(int width, int height, int samples) {
    if (width == width_ && height == height_ && samples == samples_ && resolved_) return true;
    multisampled_.reset();
    resolved_.reset();
    output_target_.reset();
    width_ = height_ = 0;
    samples_ = -1;

    // Half floats keep dark linear values apart; 8 bits would band after the sRGB encoding.
    if (samples > 1) {
        QOpenGLFramebufferObjectFormat ms;
        ms.setSamples(samples);
        ms.setAttachment(QOpenGLFramebufferObject::Depth);
        ms.setInternalTextureFormat(GL_RGBA16F);
        multisampled_ = std::make_unique<QOpenGLFramebufferObject>(width, height, ms);
        if (!multisampled_->isValid()) return false;
    }
    QOpenGLFramebufferObjectFormat single;
    single.setAttachment(samples > 1 ? QOpenGLFramebufferObject::NoAttachment
                                     : QOpenGLFramebufferObject::Depth);
    single.setInternalTextureFormat(GL_RGBA16F);
    resolved_ = std::make_unique<QOpenGLFramebufferObject>(width, height, single);
    QOpenGLFramebufferObjectFormat bytes;
    bytes.setInternalTextureFormat(GL_RGBA8);
    output_target_ = std::make_unique<QOpenGLFramebufferObject>(width, height, bytes);
    if (!resolved_->isValid() || !output_target_->isValid()) {
        multisampled_.reset();
        resolved_.reset();
        output_target_.reset();
        return false;
    }
    gl_->glBindTexture(GL_TEXTURE_2D, resolved_->texture());
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

void Pipeline::setFrameUniforms(const Frame& frame) {
    gl_->glUniformMatrix4fv(at_.viewProjection, 1, GL_FALSE, frame.viewProjection.m.data());
    gl_->glUniform1i(at_.orthographic, frame.orthographic);
    gl_->glUniform3f(at_.eye, frame.eye.x, frame.eye.y, frame.eye.z);
    gl_->glUniform3f(at_.toViewer, frame.toViewer.x, frame.toViewer.y, frame.toViewer.z);
    gl_->glUniform3f(at_.ambientLight, frame.ambientLight.x, frame.ambientLight.y,
                     frame.ambientLight.z);
    int n = int(std::min<std::size_t>(frame.lights.size(), kMaxLights));
    GLint types[kMaxLights] = {};
    GLfloat vectors[kMaxLights * 3] = {}, colors[kMaxLights * 3] = {};
    for (int i = 0; i < n; ++i) {
        const Light& l = frame.lights[i];
        types[i] = l.type;
        vectors[3 * i] = l.vector.x, vectors[3 * i + 1] = l.vector.y,
                    vectors[3 * i + 2] = l.vector.z;
        colors[3 * i] = l.color.x, colors[3 * i + 1] = l.color.y, colors[3 * i + 2] = l.color.z;
    }
    gl_->glUniform1i(at_.lightCount, n);
    gl_->glUniform1iv(at_.lightType, kMaxLights, types);
    gl_->glUniform3fv(at_.lightVector, kMaxLights, vectors);
    gl_->glUniform3fv(at_.lightColor, kMaxLights, colors);
}

void Pipeline::drawItem(const DrawItem& item, bool depthOnly) {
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
    if (item.doubleSided) {
        gl_->glDisable(GL_CULL_FACE);
    } else {
        gl_->glEnable(GL_CULL_FACE);
        gl_->glCullFace(GL_BACK);
    }
    gl_->glFrontFace(item.mirrored ? GL_CW : GL_CCW);

    if (depthOnly) {
        gl_->glUniformMatrix4fv(depthModel_, 1, GL_FALSE, item.model.m.data());
    } else {
        gl_->glUniformMatrix4fv(at_.model, 1, GL_FALSE, item.model.m.data());
        gl_->glUniformMatrix3fv(at_.normalMatrix, 1, GL_FALSE, item.normalMatrix.m.data());
        gl_->glUniform1f(at_.alpha, item.alpha);
        const MaterialUniforms* m = item.material.get();
        if (m != boundMaterial_) {
            gl_->glUniform1i(at_.lighting, m->lighting);
            gl_->glUniform1f(at_.exponent, m->exponent);
            gl_->glUniform1f(at_.fresnelExponent, m->fresnelExponent);
            gl_->glUniform1i(at_.locksAmbient, m->locksAmbient);
            gl_->glUniform4fv(at_.color, shaders::unitCount, &m->color[0].x);
            gl_->glUniform1fv(at_.intensity, shaders::unitCount, m->intensity.data());
            GLint has[shaders::unitCount];
            for (int u = 0; u < shaders::unitCount; ++u) {
                has[u] = m->texture[u] != 0;
                gl_->glActiveTexture(GL_TEXTURE0 + u);
                gl_->glBindTexture(GL_TEXTURE_2D, m->texture[u]);
                gl_->glBindSampler(GLuint(u), m->sampler[u]);
            }
            gl_->glUniform1iv(at_.hasImage, shaders::unitCount, has);
            boundMaterial_ = m;
        }
    }
    gl_->glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(item.offset));
}

bool Pipeline::draw(const Frame& frame, int top, int bottom, unsigned char* rows) {
    while (gl_->glGetError() != GL_NO_ERROR) {
    }
    if (!ensureTargets(frame.width, frame.height, frame.samples)) return false;
    const int w = frame.width, h = frame.height;
    const int glBottom = h - bottom, bandHeight = bottom - top;
    QOpenGLFramebufferObject* target = multisampled_ ? multisampled_.get() : resolved_.get();

    target->bind();
    gl_->glViewport(0, 0, w, h);
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(0, glBottom, w, bandHeight);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_->glDepthMask(GL_TRUE);
    gl_->glClearColor(0, 0, 0, 0);
    gl_->glClearDepth(1);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gl_->glBindVertexArray(vertexArray_);
    for (GLuint a = 0; a < 3; ++a) gl_->glEnableVertexAttribArray(a);
    boundVertexBuffer_ = 0;
    boundMaterial_ = nullptr;
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LESS);
    gl_->glDisable(GL_BLEND);

    scene_->bind();
    setFrameUniforms(frame);
    for (const DrawItem& item : frame.opaque) drawItem(item, false);

    if (!frame.transparent.empty()) {
        gl_->glEnable(GL_BLEND);
        gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        depth_->bind();
        gl_->glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, frame.viewProjection.m.data());
        for (const DrawGroup& group : frame.transparent) {
            if (group.depthPrepass) {
                depth_->bind();
                gl_->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                for (const DrawItem& item : group.items) drawItem(item, true);
                gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                gl_->glDepthFunc(GL_LEQUAL);
            }
            scene_->bind();
            for (const DrawItem& item : group.items) drawItem(item, false);
            gl_->glDepthFunc(GL_LESS);
        }
    }

    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_CULL_FACE);
    if (multisampled_) {
        QRect band(0, glBottom, w, bandHeight);
        QOpenGLFramebufferObject::blitFramebuffer(resolved_.get(), band, multisampled_.get(), band,
                                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // Output row y reads source row h − 1 − y, so image row `top` lands on framebuffer row
    // `top` and glReadPixels returns the rows top first.
    output_target_->bind();
    gl_->glScissor(0, top, w, bandHeight);
    output_->bind();
    gl_->glUniform1i(outputTop_, h - 1);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindSampler(0, 0);
    gl_->glBindTexture(GL_TEXTURE_2D, resolved_->texture());
    gl_->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl_->glReadPixels(0, top, w, bandHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glBindVertexArray(0);
    output_->release();
    QOpenGLFramebufferObject::bindDefault();
    GLenum error = gl_->glGetError();
    if (error == GL_NO_ERROR) return true;
    qWarning("render: OpenGL error 0x%x while drawing", error);
    // Only these leave the image unusable; others are a setting the driver refused.
    return error != GL_OUT_OF_MEMORY && error != GL_INVALID_FRAMEBUFFER_OPERATION;
}

}  // namespace qv::render
