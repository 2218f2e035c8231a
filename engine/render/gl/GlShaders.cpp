#include "engine/render/gl/GlShaders.h"

#include <array>
#include <string>

namespace hush::engine::gl {

namespace {

// A triangle that covers the screen, from the vertex id alone: no buffer to bind. Its depth is the far plane.
constexpr std::string_view FullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The closing touches, done where the 3D picture is drawn (at its reduced size) rather than in a pass over the whole
// window, which a software rasteriser pays for by the window's pixel: darker towards the edges, and a film grain that
// moves every frame (interleaved gradient noise: a few multiplies, where a sine-based hash costs milliseconds).
constexpr std::string_view Finish = R"(
// What a pixel needs of the frame, worked out once a frame instead (see SetFinish): one over the picture's size, its
// width over its height, and where this frame's grain starts.
uniform vec2 uInverseTargetSize;
uniform float uAspect;
uniform vec2 uGrainOffset;
uniform float uGrain;
uniform float uVignette;
vec3 Finish(vec3 color) {
    vec2 q = gl_FragCoord.xy * uInverseTargetSize - 0.5;
    q.x *= uAspect;
    // By the squared distance from the centre: no square root a pixel.
    color *= 1.0 - uVignette * smoothstep(0.08, 1.2, dot(q, q));
    vec2 cell = gl_FragCoord.xy + uGrainOffset;
    float grain = fract(52.9829189 * fract(dot(cell, vec2(0.06711056, 0.00583715)))) - 0.5;
    return color + grain * uGrain * (0.6 + 0.4 * (1.0 - color.g));
}
)";

// The torch's beam seen in the fog: the fog between the eye and what it sees glows with the torch's light where the
// line of sight runs inside its cone. `fogAmount` is how much of that line is fog (0 to 1).
constexpr std::string_view Beam = R"(
uniform vec3 uBeamDirection;
uniform vec3 uBeamColor;
// x: the cosine of the cone's half angle; y: 1 / the soft edge's width.
uniform vec2 uBeamCone;
vec3 Beam(vec3 ray, float fogAmount) {
    float inside = clamp((dot(ray, uBeamDirection) - uBeamCone.x) * uBeamCone.y, 0.0, 1.0);
    return uBeamColor * (inside * inside * fogAmount * 0.08);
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
// The part of the world this draw is kept to (see the renderer's cells): four planes, a point kept where all four
// are positive.
uniform vec4 uClipPlanes[4];
out float gl_ClipDistance[4];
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
    for (int i = 0; i < 4; ++i) gl_ClipDistance[i] = dot(uClipPlanes[i], vec4(world.xyz, 1.0));
}
)";

// Lambert and a Blinn highlight from LIGHT_COUNT point and spot lights over the ambient light, a material's picture
// and world-space noise, emission, then exponential fog by the distance from the camera. LIGHT_COUNT is a constant
// of each compiled variant (see MeshProgramSource): a software rasteriser runs a loop of a uniform length many times
// slower than an unrolled one, even when it runs no times at all (measured on llvmpipe: 13 ms of a frame). So are the
// material's features (HAS_PICTURE, HAS_NOISE, HAS_GLOSS, GLOWS): llvmpipe runs both sides of a branch on a uniform,
// and a plain floor paid for the highlight it never shows (measured: a third of its 4 to 9 ms).
constexpr std::string_view MeshFragment = R"(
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
uniform sampler2D uPicture;
uniform sampler2D uNoiseTexture;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uLightPosition[MaxLights];
uniform vec3 uLightColor[MaxLights];
uniform vec3 uLightDirection[MaxLights];
// x: 1 / range squared; y: the cosine of the cone's half angle (below -1 for a point light); z: 1 / the soft edge's
// width.
uniform vec3 uLightShape[MaxLights];
out vec4 fColor;

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 albedo = uColor * vColor;
#if HAS_PICTURE
    albedo *= texture(uPicture, vUv);
#endif
#if HAS_NOISE
    {
        vec3 a = abs(n);
        vec2 p = a.y > max(a.x, a.z) ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy);
        // One sample: broad blotches, fine grain and streaks from its three channels.
        vec4 noise = texture(uNoiseTexture, p / uNoiseScale);
        float grime = noise.r * 0.5 + noise.g * 0.3 + noise.b * 0.2;
        albedo.rgb *= mix(1.0, 0.45 + grime * 1.1, uNoise);
    }
#endif
    // Lengths by one reciprocal square root each (a software rasteriser pays dearly for a square root and a division
    // a pixel); the guards keep a point on the camera or a lamp finite, as a distance of at least 1e-4 m.
    vec3 toCamera = uCamera - vWorld;
    float distanceSquared = max(dot(toCamera, toCamera), 1e-8);
    float inverseDistance = inversesqrt(distanceSquared);
    float distance = distanceSquared * inverseDistance;
    vec3 view = toCamera * inverseDistance;
    vec3 diffuse = uAmbient;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 l = uLightPosition[i] - vWorld;
        float dSquared = max(dot(l, l), 1e-8);
        l *= inversesqrt(dSquared);
        // The squared share of the light's range this point lies at, up to the whole of it.
        float xx = min(dSquared * uLightShape[i].x, 1.0);
        float edge = 1.0 - xx;
        float fall = edge * edge / (1.0 + 25.0 * xx);
        float cone = clamp((dot(-l, uLightDirection[i]) - uLightShape[i].y) * uLightShape[i].z, 0.0, 1.0);
        float facing = max(dot(n, l), 0.0);
        vec3 light = uLightColor[i] * (fall * cone * cone);
        diffuse += light * facing;
#if HAS_GLOSS
        vec3 h = normalize(l + view);
        highlight += light * pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * facing;
#endif
    }
    vec3 color = albedo.rgb * diffuse + highlight + uEmission;
    float fog = exp(-uFogDensity * distance);
    color = mix(uFogColor, color, fog);
    // What glows is seen through the fog for longer than what is lit: as if the fog were thinner for it.
#if GLOWS
    color += uEmission * max(exp(-uFogDensity * distance * 0.4) - fog, 0.0) * 0.6;
#endif
    color += Beam(-view, 1.0 - fog);
    fColor = vec4(Finish(color), 1.0);
}
)";

// The sky dome: a gradient from the horizon up, tinted by the sky material, stars where it is dark, haze from the
// fog towards the horizon. The view ray is interpolated from the screen's corners (it is linear across the screen),
// which spares every pixel an inverse projection.
constexpr std::string_view SkyVertex = R"(#version 330 core
// The camera's forward, and its right and up scaled to the view's half width and half height at distance 1.
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vDirection;
void main() {
    vec2 ndc = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vDirection = uForward + ndc.x * uRight + ndc.y * uUp;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

constexpr std::string_view SkyFragment = R"(
in vec3 vDirection;
uniform vec3 uTint;
uniform vec3 uFogColor;
uniform float uHaze;
// 0 for a thin fog that only hazes the horizon, 1 for one so thick that nothing of the sky shows through.
uniform float uSkyHidden;
out vec4 fColor;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    vec3 direction = normalize(vDirection);
#ifdef SKY_HIDDEN
    // The fog hides the sky whole: all that shows is the fog and the torch's beam in it.
    fColor = vec4(Finish(uFogColor + Beam(direction, uHaze)), 1.0);
#else
    float up = direction.y;
    vec3 zenith = vec3(0.19, 0.21, 0.30);
    vec3 horizon = vec3(0.50, 0.48, 0.50);
    vec3 ground = vec3(0.06, 0.06, 0.07);
    vec3 sky = up > 0.0 ? mix(horizon, zenith, sqrt(up)) : mix(horizon, ground, sqrt(-up));
    // A tint of one half leaves the sky as it is (the sky material's convention): day greys and blues, night near black.
    sky *= uTint * 2.0;
    float darkness = 1.0 - clamp(dot(sky, vec3(0.3, 0.59, 0.11)) * 4.0, 0.0, 1.0);
    float star = step(0.9985, Hash(floor(direction * 280.0))) * clamp(up * 3.0 - 0.15, 0.0, 1.0);
    sky += vec3(0.75, 0.8, 0.9) * star * darkness;
    float haze = mix(exp(-max(up, 0.0) * 5.0), 1.0, uSkyHidden) * uHaze;
    fColor = vec4(Finish(mix(sky, uFogColor, haze) + Beam(direction, haze)), 1.0);
#endif
}
)";

// The 3D picture copied into the window, scaled to it. A plain copy, alpha too (the picture's is 1 throughout): a
// software rasteriser runs this along its fast path for copies, where it swapped red and blue of a picture whose
// alpha was set to 1 here instead (Mesa 22's llvmpipe).
constexpr std::string_view PostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fColor;
void main() { fColor = texture(uScene, vUv); }
)";

constexpr std::string_view Version = "#version 330 core\n";

}  // namespace

ShaderSource MeshShader(int lights, unsigned features) {
    const auto define = [features](const char* name, unsigned feature) {
        return std::string("#define ") + name + ((features & feature) != 0 ? " 1\n" : " 0\n");
    };
    return {"mesh with " + std::to_string(lights) + " lights and features " + std::to_string(features),
            std::string(MeshVertex),
            std::string(Version) + "#define LIGHT_COUNT " + std::to_string(lights) + "\n" +
                define("HAS_PICTURE", MeshPicture) + define("HAS_NOISE", MeshNoise) + define("HAS_GLOSS", MeshGloss) +
                define("GLOWS", MeshGlows) + std::string(Finish) + std::string(Beam) + std::string(MeshFragment)};
}

ShaderSource SkyShader(bool hidden) {
    return {hidden ? "sky hidden by the fog" : "sky", std::string(SkyVertex),
            std::string(Version) + (hidden ? "#define SKY_HIDDEN\n" : "") + std::string(Finish) + std::string(Beam) +
                std::string(SkyFragment)};
}

ShaderSource PostShader() { return {"post", std::string(FullScreenVertex), std::string(PostFragment)}; }

std::vector<ShaderSource> AllShaders() {
    std::vector<ShaderSource> all;
    // Every light count with every feature, and every set of features (each is the same source with parts left out).
    for (int lights = 0; lights <= MaxLights; ++lights) all.push_back(MeshShader(lights, MeshAllFeatures));
    for (unsigned features = 0; features < MeshAllFeatures; ++features) all.push_back(MeshShader(1, features));
    all.push_back(SkyShader(false));
    all.push_back(SkyShader(true));
    all.push_back(PostShader());
    return all;
}

}  // namespace hush::engine::gl
