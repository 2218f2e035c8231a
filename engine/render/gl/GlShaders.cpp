#include "engine/render/gl/GlShaders.h"

#include <array>

namespace hush::engine::gl {

namespace {

// A triangle that covers the screen, from the vertex id alone: no buffer to bind. Its depth is the far plane.
constexpr std::string_view FullScreenVertex = R"(#version 330 core
out vec2 vNdc;
out vec2 vUv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vNdc = corner * 2.0 - 1.0;
    vUv = corner;
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

constexpr std::string_view MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTiling;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Lambert and a Blinn highlight from up to MaxLights point and spot lights over the ambient light, a material's
// picture and world-space noise, emission, then exponential fog by the distance from the camera.
constexpr std::string_view MeshFragment = R"(#version 330 core
const int MaxLights = 8;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uGloss;
uniform float uNoise;
uniform float uNoiseScale;
uniform int uHasPicture;
uniform sampler2D uPicture;
uniform sampler2D uNoiseTexture;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLightCount;
uniform vec3 uLightPosition[MaxLights];
uniform vec3 uLightColor[MaxLights];
uniform vec3 uLightDirection[MaxLights];
// x: 1 / range; y: the cosine of the cone's half angle (below -1 for a point light); z: 1 / the soft edge's width.
uniform vec3 uLightShape[MaxLights];
out vec4 fColor;

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 albedo = uColor * vColor;
    if (uHasPicture != 0) albedo *= texture(uPicture, vUv);
    if (uNoise > 0.0) {
        vec3 a = abs(n);
        vec2 p = a.y > max(a.x, a.z) ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy);
        // Two scales of the same tile, so that its repeat does not show.
        vec4 near = texture(uNoiseTexture, p / uNoiseScale);
        vec4 far = texture(uNoiseTexture, p / (uNoiseScale * 3.7) + 0.37);
        float grime = near.r * 0.35 + near.g * 0.25 + far.r * 0.25 + far.b * 0.15;
        albedo.rgb *= mix(1.0, 0.45 + grime * 1.1, uNoise);
    }
    vec3 toCamera = uCamera - vWorld;
    float distance = length(toCamera);
    vec3 view = toCamera / max(distance, 1e-4);
    vec3 diffuse = uAmbient;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = uLightPosition[i] - vWorld;
        float d = length(l);
        l /= max(d, 1e-4);
        float x = clamp(d * uLightShape[i].x, 0.0, 1.0);
        float edge = 1.0 - x * x;
        float fall = edge * edge / (1.0 + 25.0 * x * x);
        float cone = clamp((dot(-l, uLightDirection[i]) - uLightShape[i].y) * uLightShape[i].z, 0.0, 1.0);
        float facing = max(dot(n, l), 0.0);
        vec3 light = uLightColor[i] * (fall * cone * cone);
        diffuse += light * facing;
        if (uGloss > 0.0) {
            vec3 h = normalize(l + view);
            highlight += light * pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * facing;
        }
    }
    vec3 color = albedo.rgb * diffuse + highlight + uEmission;
    float fog = exp(-uFogDensity * distance);
    color = mix(uFogColor, color, fog);
    // What glows is seen through the fog for longer than what is lit: as if the fog were thinner for it.
    float glow = exp(-uFogDensity * distance * 0.4);
    color += uEmission * max(glow - fog, 0.0) * 0.6;
    fColor = vec4(color, 1.0);
}
)";

// The sky dome: a gradient from the horizon up, tinted by the sky material, stars where it is dark, haze from the
// fog towards the horizon.
constexpr std::string_view SkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTint;
uniform vec3 uFogColor;
uniform float uHaze;
out vec4 fColor;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = direction.y;
    vec3 zenith = vec3(0.16, 0.20, 0.34);
    vec3 horizon = vec3(0.52, 0.46, 0.50);
    vec3 ground = vec3(0.08, 0.08, 0.09);
    vec3 sky = up > 0.0 ? mix(horizon, zenith, pow(up, 0.55)) : mix(horizon, ground, pow(-up, 0.4));
    sky *= uTint;
    float darkness = 1.0 - clamp(dot(sky, vec3(0.3, 0.59, 0.11)) * 4.0, 0.0, 1.0);
    float star = step(0.9985, Hash(floor(direction * 280.0))) * smoothstep(0.05, 0.35, up);
    sky += vec3(0.75, 0.8, 0.9) * star * darkness;
    float haze = exp(-max(up, 0.0) * 5.0) * uHaze;
    fColor = vec4(mix(sky, uFogColor, haze), 1.0);
}
)";

// The closing pass: the scene's picture scaled to the window, darker towards the edges, and a film grain that
// moves every frame.
constexpr std::string_view PostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uResolution;
uniform float uTime;
uniform float uGrain;
uniform float uVignette;
out vec4 fColor;

void main() {
    vec3 color = texture(uScene, vUv).rgb;
    vec2 q = vUv - 0.5;
    q.x *= uResolution.x / max(uResolution.y, 1.0);
    float r = length(q);
    color *= mix(1.0, smoothstep(1.1, 0.3, r), uVignette);
    vec2 cell = floor(gl_FragCoord.xy) + vec2(fract(uTime * 7.31) * 419.0, fract(uTime * 3.17) * 283.0);
    float grain = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    color += grain * uGrain * (0.6 + 0.4 * (1.0 - color.g));
    fColor = vec4(color, 1.0);
}
)";

constexpr std::array<ShaderSource, 3> All = {{
    {"mesh", MeshVertex, MeshFragment},
    {"sky", FullScreenVertex, SkyFragment},
    {"post", FullScreenVertex, PostFragment},
}};

}  // namespace

std::span<const ShaderSource> Shaders() { return All; }

}  // namespace hush::engine::gl
