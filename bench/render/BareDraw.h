#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Node.h"

namespace qv::bench {

// The plainest OpenGL draw of a scene's triangles, to hold the renderer against: every visible
// triangle in world space in one vertex buffer, one draw call, back faces culled, one light and a
// grey colour in the shader, an 8-bit (multisampled) framebuffer resolved by a blit and read
// back. What the renderer spends beyond this is its own: materials, finishes, the studio
// reflection, per-part draws, half-float targets. Needs a running QGuiApplication and a display.
class BareDraw {
public:
    static std::unique_ptr<BareDraw> create();
    ~BareDraw();

    // Takes the triangles of `root` as `camera` sees them at width × height.
    void load(const scene::Node& root, const scene::Node& camera, int width, int height);
    // One frame into `pixels` (RGBA, bottom row first); false when OpenGL failed.
    bool draw(int samples, std::vector<unsigned char>& pixels);
    std::size_t triangles() const { return triangles_; }

private:
    struct Impl;
    explicit BareDraw(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::size_t triangles_ = 0;
};

}  // namespace qv::bench
