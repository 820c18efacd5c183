#include "platform/render/Shaders.h"

namespace qv::render::shaders {

const char* const sceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexcoord;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;

out vec3 vPosition;
out vec3 vNormal;
out vec2 vTexcoord;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTexcoord = aTexcoord;
    gl_Position = uViewProjection * world;
}
)";

// Slots hold a straight (not premultiplied) linear colour, already scaled by the slot's
// intensity where that applies, or an image stored as linear premultiplied half floats
// (colour slots) or as the raw bytes (normal, roughness, metalness).
const char* const sceneFragment = R"(#version 330 core
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexcoord;
out vec4 fragColor;

const int MAX_LIGHTS = 8;
const float PI = 3.14159265358979;

uniform int uLighting;  // 0 constant, 1 lambert, 2 blinn, 3 phong, 4 physically based
uniform float uAlpha;   // transparency × node opacity
uniform float uExponent;
uniform float uFresnelExponent;
uniform bool uLocksAmbient;

uniform bool uOrthographic;
uniform vec3 uEye;        // camera position (perspective)
uniform vec3 uToViewer;   // unit direction towards the camera (orthographic)

uniform vec3 uAmbientLight;
uniform int uLightCount;
uniform int uLightType[MAX_LIGHTS];     // 1 directional, 2 omni
uniform vec3 uLightVector[MAX_LIGHTS];  // towards the light, or its position
uniform vec3 uLightColor[MAX_LIGHTS];

uniform vec4 uColor[9];
uniform float uIntensity[9];
uniform bool uHasImage[9];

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

// A colour slot: the image scaled by the intensity, or the prepared colour.
vec4 colorSlot(int i, sampler2D image) {
    if (!uHasImage[i]) return uColor[i];
    vec4 s = unpremultiplied(texture(image, vTexcoord));
    return vec4(s.rgb * uIntensity[i], s.a);
}

float scalarSlot(int i, sampler2D image) {
    return uHasImage[i] ? texture(image, vTexcoord).r * uIntensity[i] : uColor[i].r;
}

vec3 safeNormalize(vec3 v, vec3 fallback) {
    float len = length(v);
    return len > 1e-20 ? v / len : fallback;
}

// The studio image is a latitude-longitude panorama: its top row straight up, its centre
// column along +z.
vec3 environment(vec3 r) {
    float u = 0.5 + atan(r.x, r.z) / (2.0 * PI);
    float v = acos(clamp(r.y, -1.0, 1.0)) / PI;
    return unpremultiplied(textureLod(uReflectiveImage, vec2(u, v), 0.0)).rgb;
}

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

void main() {
    vec4 diffuse = colorSlot(0, uDiffuseImage);
    float alpha = clamp(diffuse.a * uAlpha, 0.0, 1.0);
    if (alpha < 1.0 / 512.0) discard;

    vec3 p = vPosition;
    vec3 view = uOrthographic ? uToViewer : safeNormalize(uEye - p, uToViewer);
    vec3 faceted = cross(dFdx(p), dFdy(p));
    vec3 n = safeNormalize(vNormal, safeNormalize(faceted, view));
    if (!gl_FrontFacing) n = -n;
    if (uHasImage[6]) n = perturbed(n, p);

    vec3 emission = colorSlot(3, uEmissionImage).rgb;
    // Intensity fades the multiply image towards white; a colour comes prepared that way.
    vec3 multiply = uColor[5].rgb;
    if (uHasImage[5])
        multiply = mix(vec3(1.0), unpremultiplied(texture(uMultiplyImage, vTexcoord)).rgb, uIntensity[5]);
    float nv = max(dot(n, view), 0.0);

    vec3 color;
    if (uLighting == 0) {
        color = diffuse.rgb + emission;
    } else {
        vec3 ambient = uLocksAmbient ? diffuse.rgb : colorSlot(1, uAmbientImage).rgb;
        vec3 specular = colorSlot(2, uSpecularImage).rgb;
        float metal = 0.0, rough = 0.5;
        vec3 base = diffuse.rgb;
        if (uLighting == 4) {
            metal = clamp(scalarSlot(8, uMetalnessImage), 0.0, 1.0);
            rough = clamp(scalarSlot(7, uRoughnessImage), 0.03, 1.0);
            specular = mix(vec3(0.04), base, metal);
            base *= 1.0 - metal;
            ambient *= 1.0 - metal;
        }
        float exponent = uLighting == 4 ? clamp(2.0 / pow(rough, 4.0) - 2.0, 1.0, 4096.0) : uExponent;
        vec3 lit = ambient * uAmbientLight;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l = uLightType[i] == 1 ? uLightVector[i] : safeNormalize(uLightVector[i] - p, n);
            float nl = dot(n, l);
            if (nl <= 0.0) continue;
            lit += base * nl * uLightColor[i];
            if (uLighting >= 2) {
                float s;
                if (uLighting == 3) {
                    s = pow(max(dot(reflect(-l, n), view), 0.0), exponent);
                } else {
                    s = pow(max(dot(n, safeNormalize(l + view, n)), 0.0), exponent);
                    if (uLighting == 4) s *= (exponent + 8.0) / 8.0 * nl;
                }
                lit += specular * s * uLightColor[i];
            }
        }
        color = lit + emission;
        vec3 reflection = colorSlot(4, uReflectiveImage).rgb;
        if (uHasImage[4]) reflection = environment(reflect(-view, n)) * uIntensity[4];
        float fresnel = uFresnelExponent > 0.0 ? pow(1.0 - nv, uFresnelExponent) : 1.0;
        if (uLighting == 4) fresnel = (1.0 - rough) * (0.04 + 0.96 * pow(1.0 - nv, 5.0));
        color += reflection * fresnel;
    }
    color = max(color * multiply, vec3(0.0));
    fragColor = vec4(color * alpha, alpha);
}
)";

const char* const depthFragment = R"(#version 330 core
void main() {}
)";

const char* const outputVertex = R"(#version 330 core
void main() {
    // One triangle over the whole viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const outputFragment = R"(#version 330 core
uniform sampler2D uSource;
uniform int uTop;  // the last source row
out vec4 fragColor;

vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 s = texelFetch(uSource, ivec2(at.x, uTop - at.y), 0);
    float a = clamp(s.a, 0.0, 1.0);
    vec3 c = a > 0.0 ? clamp(s.rgb / a, 0.0, 1.0) : vec3(0.0);
    fragColor = vec4(encode(c) * a, a);
}
)";

}  // namespace qv::render::shaders
