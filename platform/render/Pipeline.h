#pragma once

#include <QOpenGLShaderProgram>
#include <array>
#include <map>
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
    // `top`. False when the framebuffers cannot be made or OpenGL reported any error.
    bool draw(const Frame& frame, int top, int bottom, unsigned char* rows);

private:
    struct SceneProgram {
        std::unique_ptr<QOpenGLShaderProgram> program;
        int model, normalMatrix, viewProjection;
        int alpha, exponent, fresnelExponent;
        int eye, toViewer, ambientLight;
        int directional, directionalColor, omni, omniColor, halfway;
        int color, intensity;
        std::uint64_t frame = 0;  // the frame whose uniforms it holds
        // The per-draw values it holds in that frame, not set again while they stay.
        geo::Mat4f heldModel;
        geo::Mat3f heldNormalMatrix;
        float heldAlpha = -1;
        const MaterialUniforms* heldMaterial = nullptr;
    };

    explicit Pipeline(Gl* gl) : gl_(gl) {}
    bool ensureTargets(int width, int height, int samples);
    // The program for a material's features in this frame, compiled on first use.
    // `translucent`: the pass that blends, whose fragments below 1/512 alpha are discarded.
    SceneProgram* sceneProgram(const Frame& frame, std::uint32_t features, bool vertexLit,
                               bool translucent);
    void use(SceneProgram* p, const Frame& frame);
    void drawItem(const Frame& frame, const DrawItem& item, bool depthOnly, bool translucent);
    // Fixed-function state of a draw, set only when it differs from the last draw's.
    void setFaces(bool doubleSided, bool mirrored);

    Gl* gl_;
    std::map<std::uint64_t, SceneProgram> scene_;
    std::unique_ptr<QOpenGLShaderProgram> depth_, output_, outputMultisample_;
    int depthModelLocation_ = -1, depthViewProjection_ = -1;
    int outputTop_ = -1, outputMultisampleTop_ = -1, outputSamples_ = -1;
    GLuint vertexArray_ = 0;
    GLuint boundVertexBuffer_ = 0;
    SceneProgram* bound_ = nullptr;
    // What the context holds in this frame: culling and front face (-1 unknown), the textures
    // and samplers on the scene units (0 unknown), the depth program's model matrix.
    int culling_ = -1, frontFace_ = -1;
    std::array<GLuint, shaders::unitCount> boundTexture_{}, boundSampler_{};
    geo::Mat4f depthModel_;
    bool depthModelSet_ = false;
    std::uint64_t frameNumber_ = 0;

    void releaseTargets();
    int width_ = 0, height_ = 0, samples_ = -1;
    // Linear premultiplied half floats (multisampled when asked) with depth, then the bytes.
    GLuint sceneFramebuffer_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    GLuint outputFramebuffer_ = 0, outputColor_ = 0;
};

}  // namespace qv::render
