#pragma once

#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <memory>

#include "platform/render/Frame.h"

namespace qv::render {

// What one OpenGL context needs to draw frames: its own programs (uniform values live in the
// program object, so contexts drawing at once cannot share them), a vertex array and the
// framebuffers. Created and used with its context current.
class Pipeline {
public:
    static std::unique_ptr<Pipeline> create(Gl* gl);
    ~Pipeline();  // the context must be current

    // Draws the image rows [top, bottom) of `frame` (row 0 at the top) and writes them as
    // premultiplied sRGB bytes to `rows`, which holds 4 · width bytes per row starting at row
    // `top`. False when the framebuffers cannot be made.
    bool draw(const Frame& frame, int top, int bottom, unsigned char* rows);

private:
    explicit Pipeline(Gl* gl) : gl_(gl) {}
    bool ensureTargets(int width, int height, int samples);
    void drawItem(const DrawItem& item, bool depthOnly);
    void setFrameUniforms(const Frame& frame);

    struct SceneLocations {
        int model, normalMatrix, viewProjection;
        int lighting, alpha, exponent, fresnelExponent, locksAmbient;
        int orthographic, eye, toViewer, ambientLight, lightCount;
        int lightType, lightVector, lightColor;
        int color, intensity, hasImage;
    };

    Gl* gl_;
    std::unique_ptr<QOpenGLShaderProgram> scene_, depth_, output_;
    SceneLocations at_{};
    int depthModel_ = -1, depthViewProjection_ = -1;
    int outputTop_ = -1;
    GLuint vertexArray_ = 0;
    GLuint boundVertexBuffer_ = 0;
    const MaterialUniforms* boundMaterial_ = nullptr;

    int width_ = 0, height_ = 0, samples_ = -1;
    std::unique_ptr<QOpenGLFramebufferObject> multisampled_, resolved_, output_target_;
};

}  // namespace qv::render
