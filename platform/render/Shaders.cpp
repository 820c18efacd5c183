/*
 * Holds the GLSL text of three programs: the lit scene, a depth-only pass and the final conversion
 * to sRGB. Scene vertices are taken to world space, then lit either per pixel in the fragment
 * stage or, with VERTEX_LIT, at the corners; both routes call the same lightSums and reflection
 * from the common block, so a formula changed there changes both. Colours stay linear and leave
 * the scene stage premultiplied, which the output stage relies on when it divides by alpha again.
 * Slot numbers 0 to 8 index uColor and uIntensity in the order of the Unit enum, so reordering one
 * means reordering all.
 */
#include "platform/render/Shaders.h"

namespace qv::render::shaders {

// Everything both stages of the scene program may need. Slots hold a straight (not
// premultiplied) linear colour, already scaled by the slot's intensity where that applies, or an
// image stored as linear premultiplied colour (colour slots) or as the raw bytes (normal,
// roughness, metalness). The program is compiled per combination of the features (see
// Pipeline), so the software rasteriser never pays for a slot, light or branch a material
// does not use.
const char* const sceneCommon = R"(
#ifndef LIGHTING
#define LIGHTING 1
#endif
#ifndef DIRECTIONAL_LIGHTS
#define DIRECTIONAL_LIGHTS 0
#define OMNI_LIGHTS 0
#define DIRECTIONAL_SLOTS 1
#define OMNI_SLOTS 1
#endif
#ifndef VERTEX_LIT
#define VERTEX_LIT 0
#endif
#ifndef CONSTANT_HALFWAY
#define CONSTANT_HALFWAY 0
#endif

const float PI = 3.14159265358979;

uniform float uAlpha;  // transparency × node opacity
uniform float uExponent;
uniform float uFresnelExponent;
uniform vec3 uEye;       // camera position
uniform vec3 uToViewer;  // unit direction towards an orthographic camera

uniform vec3 uAmbientLight;
uniform vec3 uDirectional[DIRECTIONAL_SLOTS];  // towards each light
// Seen by an orthographic camera, a directional light's half vector is the same everywhere.
uniform vec3 uHalfway[DIRECTIONAL_SLOTS];
uniform vec3 uDirectionalColor[DIRECTIONAL_SLOTS];
uniform vec3 uOmni[OMNI_SLOTS];  // positions
uniform vec3 uOmniColor[OMNI_SLOTS];

uniform vec4 uColor[9];
uniform float uIntensity[9];

uniform sampler2D uDiffuseImage;
uniform sampler2D uAmbientImage;
uniform sampler2D uSpecularImage;
uniform sampler2D uEmissionImage;
uniform sampler2D uReflectiveImage;
uniform sampler2D uMultiplyImage;
uniform sampler2D uNormalImage;
uniform sampler2D uRoughnessImage;
uniform sampler2D uMetalnessImage;

vec4 unpremultiplied(vec4 s) {
    return s.a > 0.0 ? vec4(s.rgb / s.a, s.a) : vec4(0.0);
}

vec3 safeNormalize(vec3 v, vec3 fallback) {
    float len = length(v);
    return len > 1e-20 ? v / len : fallback;
}

vec3 viewDirection(vec3 p) {
#if ORTHOGRAPHIC
    return uToViewer;
#else
    return safeNormalize(uEye - p, uToViewer);
#endif
}

#if HAS_REFLECTION && REFLECTIVE_IMAGE
// The studio image comes baked into an octahedral map of straight linear colour (GpuCache), so
// a direction finds its texel with a few additions instead of an arc tangent and an arc cosine,
// and no colour is decoded per pixel.
vec3 environment(vec3 r) {
    vec3 a = abs(r);
    float sum = a.x + a.y + a.z;
    vec2 p = sum > 0.0 ? r.xz / sum : vec2(0.0);
    if (r.y < 0.0) p = (1.0 - abs(p.yx)) * vec2(p.x >= 0.0 ? 1.0 : -1.0, p.y >= 0.0 ? 1.0 : -1.0);
    return textureLod(uReflectiveImage, p * 0.5 + 0.5, 0.0).rgb;
}
#endif

// The lights' sums at a point: what lights the diffuse colour, and what the specular colour
// reflects.
void lightSums(vec3 p, vec3 n, vec3 view, float exponent, out vec3 diffuse, out vec3 specular) {
    diffuse = vec3(0.0);
    specular = vec3(0.0);
#if DIRECTIONAL_LIGHTS > 0 || OMNI_LIGHTS > 0
    for (int i = 0; i < DIRECTIONAL_LIGHTS + OMNI_LIGHTS; ++i) {
        vec3 l, c;
        if (i < DIRECTIONAL_LIGHTS) {
            l = uDirectional[i];
            c = uDirectionalColor[i];
        } else {
            l = safeNormalize(uOmni[i - DIRECTIONAL_LIGHTS] - p, n);
            c = uOmniColor[i - DIRECTIONAL_LIGHTS];
        }
        float nl = dot(n, l);
        if (nl > 0.0) {
            diffuse += nl * c;
#if LIGHTING >= 2 && HAS_SPECULAR
#if LIGHTING == 3
            float s = pow(max(dot(reflect(-l, n), view), 0.0), exponent);
#elif CONSTANT_HALFWAY
            vec3 h = i < DIRECTIONAL_LIGHTS ? uHalfway[i] : safeNormalize(l + view, n);
            float s = pow(max(dot(n, h), 0.0), exponent);
#else
            float s = pow(max(dot(n, safeNormalize(l + view, n)), 0.0), exponent);
#endif
#if LIGHTING == 4
            s *= (exponent + 8.0) / 8.0 * nl;
#endif
            specular += s * c;
#endif
        }
    }
#endif
}

// The studio reflection weighted by the fresnel term.
vec3 reflection(vec3 n, vec3 view, float rough) {
#if HAS_REFLECTION
#if REFLECTIVE_IMAGE
    vec3 r = environment(reflect(-view, n)) * uIntensity[4];
#else
    vec3 r = uColor[4].rgb;
#endif
    float nv = max(dot(n, view), 0.0);
#if LIGHTING == 4
    float fresnel = (1.0 - rough) * (0.04 + 0.96 * pow(1.0 - nv, 5.0));
#elif FRESNEL
    float fresnel = pow(1.0 - nv, uFresnelExponent);
#else
    float fresnel = 1.0;
#endif
    return r * fresnel;
#else
    return vec3(0.0);
#endif
}
)";

// Splits the corner lighting into two outputs because the fragment stage multiplies only the first
// by the diffuse colour or image; specular and reflection must not be tinted by it. With
// LOCKS_AMBIENT the ambient light joins that first part, as it too is reflected by the diffuse
// colour. Ambient and specular come from uColor[1] and uColor[2] here, so images in those slots
// have no effect on this route. A normal of zero length falls back to the view direction. The
// roughness of 0.5 handed to reflection counts only when LIGHTING is 4. Without VERTEX_LIT the
// normal goes out unnormalised and is normalised per pixel.
const char* const sceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexcoord;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;

out vec2 vTexcoord;
#if VERTEX_LIT
// Triangles of a pixel or two: lit at their corners, which looks the same and spares the
// rasteriser the per-pixel work. Only the images are sampled per pixel.
out vec3 vDiffuseLight;  // multiplies the diffuse colour
out vec3 vAddedLight;    // ambient slot, specular and reflection
#else
out vec3 vPosition;
out vec3 vNormal;
#endif

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vTexcoord = aTexcoord;
    gl_Position = uViewProjection * world;
#if VERTEX_LIT
    vec3 p = world.xyz;
    vec3 view = viewDirection(p);
    vec3 n = safeNormalize(uNormalMatrix * aNormal, view);
    vec3 diffuse, specular;
    lightSums(p, n, view, uExponent, diffuse, specular);
#if LOCKS_AMBIENT
    vDiffuseLight = diffuse + uAmbientLight;
    vAddedLight = vec3(0.0);
#else
    vDiffuseLight = diffuse;
    vAddedLight = uColor[1].rgb * uAmbientLight;
#endif
    vAddedLight += uColor[2].rgb * specular + reflection(n, view, 0.5);
#else
    vPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
#endif
}
)";

// Alpha below 1/512 is less than half an 8-bit step, so it is discarded. EMISSION_IS_DIFFUSE saves
// a texture read by dividing the diffuse intensity back out of the sample. The normal is turned
// towards the viewer before the normal map bends it, and the negated test on m also catches NaN.
// For LIGHTING 4, specular must be mixed from base before metalness darkens base: at metalness 1
// the specular is the full base colour and the diffuse part is black. Roughness 0.5 gives the
// exponent 2 / 0.0625 − 2 = 30; roughness 1 gives 0, raised to 1.
const char* const sceneFragment = R"(
in vec2 vTexcoord;
#if VERTEX_LIT
in vec3 vDiffuseLight;
in vec3 vAddedLight;
#else
in vec3 vPosition;
in vec3 vNormal;
#endif
out vec4 fragColor;

vec4 imageSlot(int i, sampler2D image) {
    vec4 s = unpremultiplied(texture(image, vTexcoord));
    return vec4(s.rgb * uIntensity[i], s.a);
}

#if NORMAL_IMAGE && !VERTEX_LIT
// Tangent frame from screen-space derivatives, so that meshes need no tangents.
vec3 perturbed(vec3 n, vec3 p) {
    vec3 dp1 = dFdx(p), dp2 = dFdy(p);
    vec2 duv1 = dFdx(vTexcoord), duv2 = dFdy(vTexcoord);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float m = max(dot(t, t), dot(b, b));
    if (!(m > 1e-30)) return n;
    float k = inversesqrt(m);
    // Texture v grows downwards, so the map's green (up) runs against it.
    vec3 m3 = texture(uNormalImage, vTexcoord).rgb * 2.0 - 1.0;
    m3.xy *= uIntensity[6];
    return safeNormalize(mat3(t * k, -b * k, n) * m3, n);
}
#endif

float scalar(int i, sampler2D image, bool hasImage) {
    return hasImage ? texture(image, vTexcoord).r * uIntensity[i] : uColor[i].r;
}

void main() {
#if DIFFUSE_IMAGE
    vec4 diffuse = imageSlot(0, uDiffuseImage);
#else
    vec4 diffuse = uColor[0];
#endif
    float alpha = clamp(diffuse.a * uAlpha, 0.0, 1.0);
#if TRANSLUCENT
    if (alpha < 1.0 / 512.0) discard;
#endif

#if HAS_EMISSION
#if EMISSION_IS_DIFFUSE
    vec3 emission = diffuse.rgb * (uIntensity[3] / max(uIntensity[0], 1e-30));
#elif EMISSION_IMAGE
    vec3 emission = imageSlot(3, uEmissionImage).rgb;
#else
    vec3 emission = uColor[3].rgb;
#endif
#else
    vec3 emission = vec3(0.0);
#endif

#if LIGHTING == 0
    vec3 color = diffuse.rgb + emission;
#elif VERTEX_LIT
    vec3 color = diffuse.rgb * vDiffuseLight + vAddedLight + emission;
#else
    vec3 p = vPosition;
    vec3 view = viewDirection(p);
    vec3 n = safeNormalize(vNormal, view);
    if (!gl_FrontFacing) n = -n;
#if NORMAL_IMAGE
    n = perturbed(n, p);
#endif

#if LOCKS_AMBIENT
    vec3 ambient = diffuse.rgb;
#elif AMBIENT_IMAGE
    vec3 ambient = imageSlot(1, uAmbientImage).rgb;
#else
    vec3 ambient = uColor[1].rgb;
#endif
#if SPECULAR_IMAGE
    vec3 specular = imageSlot(2, uSpecularImage).rgb;
#else
    vec3 specular = uColor[2].rgb;
#endif
    vec3 base = diffuse.rgb;
    float exponent = uExponent;
    float rough = 0.5;
#if LIGHTING == 4
    float metal = clamp(scalar(8, uMetalnessImage, bool(METALNESS_IMAGE)), 0.0, 1.0);
    rough = clamp(scalar(7, uRoughnessImage, bool(ROUGHNESS_IMAGE)), 0.03, 1.0);
    specular = mix(vec3(0.04), base, metal);
    base *= 1.0 - metal;
    ambient *= 1.0 - metal;
    exponent = clamp(2.0 / pow(rough, 4.0) - 2.0, 1.0, 4096.0);
#endif
    vec3 diffuseLight, specularLight;
    lightSums(p, n, view, exponent, diffuseLight, specularLight);
    vec3 color = ambient * uAmbientLight + base * diffuseLight + specular * specularLight +
                 emission + reflection(n, view, rough);
#endif

#if HAS_MULTIPLY
#if MULTIPLY_IMAGE
    // Intensity fades the multiply image towards white; a colour comes prepared that way.
    color *= mix(vec3(1.0), unpremultiplied(texture(uMultiplyImage, vTexcoord)).rgb, uIntensity[5]);
#else
    color *= uColor[5].rgb;
#endif
#endif
    color = max(color, vec3(0.0));
    fragColor = vec4(color * alpha, alpha);
}
)";

// The empty main is enough, because the rasteriser writes the interpolated depth by itself and no
// colour output is declared. Paired with sceneVertex, it gets depth from the same position
// expression as the lit pass, so both passes describe the same surface. The vertex outputs it
// doesn't declare are simply ignored, which GLSL linking permits. There is no discard here, so
// even pixels that the scene stage would drop for their low alpha fill the depth buffer. This
// source carries its own version line, unlike sceneFragment, and must not be given a second one.
const char* const depthFragment = R"(#version 330 core
void main() {}
)";

// Positions come from gl_VertexID alone, so the draw needs three vertices and no attributes: ids
// 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence clip corners (−1,−1), (3,−1) and (−1,3), which
// cover the viewport without an inner edge. No texture coordinate is passed on, as the fragment
// stage finds its texel from gl_FragCoord: with uTop = 99, framebuffer row 0 reads source row 99.
// That stage averages samples while they are linear and premultiplied, and only then divides by
// alpha, encodes and multiplies by alpha again, since the sRGB curve applies to straight colour.
const char* const outputVertex = R"(#version 330 core
void main() {
    // One triangle over the whole viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Resolves the samples itself (MULTISAMPLE), which saves a full-size pass over the frame.
const char* const outputFragment = R"(
#if MULTISAMPLE
uniform sampler2DMS uSource;
uniform int uSamples;
#else
uniform sampler2D uSource;
#endif
uniform int uTop;  // the last source row
out vec4 fragColor;

vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    at.y = uTop - at.y;
#if MULTISAMPLE
    vec4 s = vec4(0.0);
    for (int i = 0; i < uSamples; ++i) s += texelFetch(uSource, at, i);
    s /= float(uSamples);
#else
    vec4 s = texelFetch(uSource, at, 0);
#endif
    float a = clamp(s.a, 0.0, 1.0);
    vec3 c = a > 0.0 ? clamp(s.rgb / a, 0.0, 1.0) : vec3(0.0);
    fragColor = vec4(encode(c) * a, a);
}
)";

}  // namespace qv::render::shaders
