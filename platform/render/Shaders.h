#pragma once

namespace qv::render::shaders {

// Scene pass: world-space lighting of one element with one material. The sources have no
// #version line: the pipeline puts it, the feature #defines and sceneCommon in front.
extern const char* const sceneCommon;
extern const char* const sceneVertex;
extern const char* const sceneFragment;
// Depth-only pass for fading figures (with sceneVertex).
extern const char* const depthFragment;
// Linear premultiplied float image → sRGB premultiplied bytes, flipped so that row 0 of the
// framebuffer is the image's top row. Without #version, like the scene fragment source.
extern const char* const outputVertex;
extern const char* const outputFragment;

// Texture units of the scene pass.
enum Unit {
    diffuse,
    ambient,
    specular,
    emission,
    reflective,
    multiply,
    normal,
    roughness,
    metalness,
    unitCount
};

}  // namespace qv::render::shaders
