#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/scene/Node.h"

namespace qv::scene {
class Animator;
}

namespace qv::render {

// The specular exponent a material's shininess stands for: max(1, 128 · shininess). NaN and
// negative shininess give 1.
float specularExponent(double shininess);

// Draws a scene tree seen from a camera node into an image, with OpenGL 3.3 in an offscreen
// context (Mesa's llvmpipe where there is no GPU).
//
// Output: premultiplied RGBA in sRGB, exactly width × height, row 0 at the top, alpha 0 where
// nothing is drawn. Shading happens in linear light: colours are decoded by their colour-space
// tag (scene::Color::linear), colour images (diffuse, ambient, specular, emission, reflective,
// multiply) as sRGB, normal, roughness and metalness images as they are.
//
// Shading, in world space:
//   constant  diffuse + emission (unlit)
//   lambert   ambient·La + diffuse·Σ(N·L)·Lc + emission (+ reflection)
//   blinn     lambert + specular·Σ(N·H)^e·Lc, e = specularExponent(shininess)
//   phong     the same with (R·V)^e
//   physicallyBased  an approximation: metalness splits diffuse and specular, roughness sets
//             a normalised Blinn lobe and dims the reflection
// all times multiply (fading towards white by its intensity). Ambient is the diffuse colour
// when locksAmbientWithDiffuse is set. La sums the ambient lights; Lc is a light's colour
// times intensity / 1000; at most 8 directional and omni lights count (tree order), and omni
// lights do not fall off. reflection = the reflective slot (an image is read as a
// latitude-longitude panorama of world directions, top row up, centre column along +z) ×
// intensity × (1 − N·V)^fresnelExponent (no weighting for exponent 0). An empty slot
// contributes nothing (multiply: white). Back faces of double-sided materials are lit with the
// normal turned towards them; single-sided ones are culled. Transparent draws (alpha below 1
// from transparency, node opacity, a diffuse colour's alpha or a translucent diffuse image)
// follow the opaque ones, farthest first; a subtree under a node with opacity < 1 first
// fills the depth buffer with itself, so only its nearest surface shows.
//
// Needs a running QGuiApplication (see GuiApplication.h) and, on this platform, a reachable X
// display (Xvfb is enough): Qt's "offscreen" and "xcb" platforms both reach Mesa through GLX;
// without a display (EGL only) no context can be made. Destroy renderers before the
// application object. A renderer belongs to the thread that created it. It keeps the
// geometry and images it uploaded, keyed by identity (a shared scene::Geometry, an image's
// pixels), for as long as they are alive and shown; scenes themselves stay plain data.
class Renderer {
public:
    // Nothing when no OpenGL 3.3 context can be made (no application, no display, old driver).
    // `threads` > 1 splits every frame into that many horizontal bands drawn at once by as many
    // contexts: the software rasteriser sets up triangles on one thread per context, so this is
    // what makes large meshes fast there. 0 picks a count from the cores the process may use (at most 4). When none
    // is made, `unavailable` (if given) gets the reason as a sentence.
    static std::unique_ptr<Renderer> create(int threads = 1, std::string* unavailable = nullptr);
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // `root` and everything below it that is not hidden, seen from `cameraNode` (its camera, or
    // a default perspective camera when it has none; it need not be inside `root`). `samples`
    // is the multisampling count (clamped to what the driver offers; ≤ 1 turns it off).
    // Nothing for a size that is not positive or exceeds the driver's limits, or when OpenGL
    // fails. A camera node whose transform cannot be inverted sees nothing. With an `animator`,
    // the tree's nodes show its presented values (where running animations have carried them);
    // without one, their model values.
    std::optional<gfx::Image> render(const scene::Node& root, const scene::Node& cameraNode,
                                     int width, int height, int samples = 4,
                                     const scene::Animator* animator = nullptr);

    // Uploads the geometry and images of the visible tree now, so the first frame that shows
    // them does not pay for it.
    void prepare(const scene::Node& root);

    // Forgets everything uploaded.
    void releaseCaches();

    // Draws whose triangles cover fewer than this many pixels each on screen (on average) and
    // whose material allows it are lit at their vertices, with only their images sampled per
    // pixel: at that size it looks the same and costs the software rasteriser far less. 0 lights
    // everything per pixel. Default 4.
    void setVertexLightingArea(double pixels);

    // The OpenGL renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;
    int threadCount() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::render
