#include "engine/render/gl/GlShaders.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace hush::engine::gl {

namespace {

// The screen as two triangles, from the vertex id alone: no buffer to bind. A software rasteriser sees the pair as
// a rectangle and copies through it along its fast path, where a single triangle larger than the screen has tiles
// that fall back to the shader (measured on llvmpipe: a 640 x 360 picture into a 1280 x 720 window in 1.2 ms against
// 1.6 ms).
constexpr std::string_view ScreenQuadVertex = R"(#version 330 core
out vec2 vUv;
const vec2 Corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 1.0));
void main() {
    vec2 corner = Corners[gl_VertexID];
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The closing touches, done where the 3D picture is drawn (at its reduced size) rather than in a pass over the whole
// window, which a software rasteriser pays for by the window's pixel: darker towards the edges, and a film grain that
// moves every frame (interleaved gradient noise: a few multiplies, where a sine-based hash costs milliseconds). What a
// pixel needs of the frame is worked out once a frame instead (see SetFinish): one over the picture's size, its width
// over its height, and where this frame's grain starts.
constexpr std::string_view Finish = R"(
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
// line of sight runs inside its cone. `fogAmount` is how much of that line is fog (0 to 1). uBeamCone: x, the cosine
// of the cone's half angle; y, one over the soft edge's width.
constexpr std::string_view Beam = R"(
vec3 Beam(vec3 ray, float fogAmount) {
    float inside = clamp((dot(ray, uBeamDirection) - uBeamCone.x) * uBeamCone.y, 0.0, 1.0);
    return uBeamColor * (inside * inside * fogAmount * 0.08);
}
)";

// A value the fragment stage reads that is the same over a whole draw: a uniform, read by its name; or an element of
// a uniform array, which the program declares whole and reads only where it is put together (a light's).
struct Constant {
    int Components;
    std::string Uniform;
    bool Element = false;
};

// The constants of Finish and Beam, which every program that draws the 3D picture ends with.
void AddFinishAndBeam(std::vector<Constant>& constants) {
    constants.insert(constants.end(), {{2, "uInverseTargetSize"},
                                       {1, "uAspect"},
                                       {2, "uGrainOffset"},
                                       {1, "uGrain"},
                                       {1, "uVignette"},
                                       {3, "uBeamDirection"},
                                       {3, "uBeamColor"},
                                       {2, "uBeamCone"}});
}

std::string TypeOf(int components) { return components == 1 ? "float" : "vec" + std::to_string(components); }

// The constants as a program declares them (see ConstantsFitThroughVertices). As uniforms of the fragment stage; or
// carried through the vertex stage: packed into flat vec4 varyings that each vertex fills from the uniforms (no value
// split across two), which the fragment stage reads under the constants' own names.
struct Carried {
    std::string VertexDeclarations;
    std::string VertexFill;
    std::string FragmentDeclarations;
    // How the fragment stage reads each constant, in the order given.
    std::vector<std::string> Reads;
    int Slots = 0;
};

Carried Carry(const std::vector<Constant>& constants, bool throughVertices) {
    Carried carried;
    if (!throughVertices) {
        for (const Constant& constant : constants) {
            if (!constant.Element)
                carried.FragmentDeclarations +=
                    "uniform " + TypeOf(constant.Components) + " " + constant.Uniform + ";\n";
            carried.Reads.push_back(constant.Uniform);
        }
        return carried;
    }
    // The largest first, each into the first slot with room for it.
    std::vector<std::size_t> order(constants.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&constants](std::size_t a, std::size_t b) {
        return constants[a].Components > constants[b].Components;
    });
    std::vector<std::vector<std::size_t>> slots;
    std::vector<int> used;
    carried.Reads.resize(constants.size());
    for (const std::size_t index : order) {
        const int components = constants[index].Components;
        std::size_t slot = 0;
        while (slot < slots.size() && used[slot] + components > 4) ++slot;
        if (slot == slots.size()) {
            slots.emplace_back();
            used.push_back(0);
        }
        carried.Reads[index] = "pConstants[" + std::to_string(slot) + "]." +
                               std::string("xyzw").substr(std::size_t(used[slot]), std::size_t(components));
        slots[slot].push_back(index);
        used[slot] += components;
    }
    carried.Slots = static_cast<int>(slots.size());
    if (slots.empty()) return carried;
    const std::string count = std::to_string(slots.size());
    for (const Constant& constant : constants) {
        if (!constant.Element)
            carried.VertexDeclarations += "uniform " + TypeOf(constant.Components) + " " + constant.Uniform + ";\n";
    }
    carried.VertexDeclarations += "flat out vec4 pConstants[" + count + "];\n";
    carried.FragmentDeclarations += "flat in vec4 pConstants[" + count + "];\n";
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        std::string parts;
        for (const std::size_t index : slots[slot]) parts += (parts.empty() ? "" : ", ") + constants[index].Uniform;
        for (int pad = used[slot]; pad < 4; ++pad) parts += ", 0.0";
        carried.VertexFill += "    pConstants[" + std::to_string(slot) + "] = vec4(" + parts + ");\n";
    }
    for (std::size_t i = 0; i < constants.size(); ++i) {
        if (!constants[i].Element)
            carried.FragmentDeclarations += "#define " + constants[i].Uniform + " " + carried.Reads[i] + "\n";
    }
    return carried;
}

// The mesh program's constants: the frame's light and fog, the material's, each light's colour and cone, and the
// closing touches'.
std::vector<Constant> MeshConstants(int lights, unsigned features) {
    std::vector<Constant> constants{{3, "uAmbient"}, {3, "uFogColor"}, {1, "uFogDensity"}};
    if ((features & MeshGlows) != 0) constants.push_back({3, "uEmission"});
    if ((features & MeshGloss) != 0) constants.push_back({1, "uGloss"});
    if ((features & MeshNoise) != 0) constants.push_back({1, "uNoise"});
    AddFinishAndBeam(constants);
    for (int i = 0; i < lights; ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        constants.push_back({3, "uLightColor" + at, true});
        constants.push_back({4, "uLightSpot" + at, true});
    }
    return constants;
}

// The varyings that change across a triangle, one vec4 slot each: the normal, the colour, the way to the camera, the
// picture's place and the noise's where the material has them, and the way to each light.
int MeshSmoothSlots(int lights, unsigned features) {
    return 3 + ((features & MeshPicture) != 0 ? 1 : 0) + ((features & MeshNoise) != 0 ? 1 : 0) + lights;
}

constexpr std::string_view MeshVertexHead = R"(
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
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#if THROUGH_VERTICES
uniform vec3 uCamera;
uniform vec4 uColor;
uniform float uNoiseScale;
out vec3 vToCamera;
out vec3 vNoisePoint;
#if LIGHT_COUNT > 0
uniform vec4 uLightPlace[MaxLights];
uniform vec3 uLightColor[MaxLights];
uniform vec4 uLightSpot[MaxLights];
out vec3 vToLight[LIGHT_COUNT];
#endif
#else
out vec3 vWorld;
#endif
)";

constexpr std::string_view MeshVertexBody = R"(
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTiling;
    gl_Position = uViewProjection * world;
    for (int i = 0; i < 4; ++i) gl_ClipDistance[i] = dot(uClipPlanes[i], vec4(world.xyz, 1.0));
#if THROUGH_VERTICES
    // Each is linear across a triangle in the world, as a varying is interpolated: the same at every pixel as if it
    // were worked out there.
    vToCamera = uCamera - world.xyz;
    vNoisePoint = world.xyz / uNoiseScale;
    vColor = aColor * uColor;
#if LIGHT_COUNT > 0
    for (int i = 0; i < LIGHT_COUNT; ++i) vToLight[i] = (uLightPlace[i].xyz - world.xyz) * uLightPlace[i].w;
#endif
#else
    vWorld = world.xyz;
    vColor = aColor;
#endif
)";

// What the fragment stage has of the point and the draw, by where the constants are: TO_CAMERA (from the point to the
// camera), NOISE_POINT (the point in the noise's tiles), BASE_COLOR (the vertex colour times the material's).
constexpr std::string_view MeshFragmentUniforms = R"(
in vec3 vWorld;
uniform vec3 uCamera;
uniform vec4 uColor;
uniform float uNoiseScale;
uniform vec4 uLightPlace[MaxLights];
uniform vec3 uLightColor[MaxLights];
uniform vec4 uLightSpot[MaxLights];
#define TO_CAMERA (uCamera - vWorld)
#define NOISE_POINT (vWorld / uNoiseScale)
#define BASE_COLOR (uColor * vColor)
)";

constexpr std::string_view MeshFragmentThroughVertices = R"(
in vec3 vToCamera;
in vec3 vNoisePoint;
#if LIGHT_COUNT > 0
in vec3 vToLight[LIGHT_COUNT];
#endif
#define TO_CAMERA vToCamera
#define NOISE_POINT vNoisePoint
#define BASE_COLOR vColor
)";

// One light's share. `toLight`: from the point to the light, in units of the light's range. `spot`: the cone's axis
// over the width of its soft edge, and the cosine of its half angle over the same (a point light's takes in every
// way). Lengths by one reciprocal square root (a software rasteriser pays dearly for a square root and a division a
// pixel); the guard keeps a point on the lamp finite.
constexpr std::string_view MeshLight = R"(
void AddLight(vec3 toLight, vec3 color, vec4 spot, vec3 n, vec3 view, inout vec3 diffuse, inout vec3 highlight) {
    float xx = max(dot(toLight, toLight), 1e-12);
    vec3 l = toLight * inversesqrt(xx);
    // The squared share of the light's range this point lies at, up to the whole of it.
    xx = min(xx, 1.0);
    float edge = 1.0 - xx;
    float fall = edge * edge / (1.0 + 25.0 * xx);
    float cone = clamp(dot(-l, spot.xyz) - spot.w, 0.0, 1.0);
    float facing = max(dot(n, l), 0.0);
    vec3 light = color * (fall * cone * cone);
    diffuse += light * facing;
#if HAS_GLOSS
    vec3 h = normalize(l + view);
    highlight += light * pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * facing;
#endif
}
)";

// Lambert and a Blinn highlight from LIGHT_COUNT point and spot lights over the ambient light, a material's picture
// and world-space noise, emission, then exponential fog by the distance from the camera. LIGHT_COUNT is a constant
// of each compiled variant, its lights' calls written out (see MeshShader): a software rasteriser runs a loop of a
// uniform length many times slower than an unrolled one, even when it runs no times at all (measured on llvmpipe: 13
// ms of a frame). So are the material's features (HAS_PICTURE, HAS_NOISE, HAS_GLOSS, GLOWS): llvmpipe runs both sides
// of a branch on a uniform, and a plain floor paid for the highlight it never shows (measured: a third of its 4 to 9
// ms).
constexpr std::string_view MeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uPicture;
uniform sampler2D uNoiseTexture;
out vec4 fColor;

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 albedo = BASE_COLOR;
#if HAS_PICTURE
    albedo *= texture(uPicture, vUv);
#endif
#if HAS_NOISE
    {
        vec3 a = abs(n);
        vec3 p = NOISE_POINT;
        // One sample: broad blotches, fine grain and streaks from its three channels.
        vec4 noise = texture(uNoiseTexture, a.y > max(a.x, a.z) ? p.xz : (a.x > a.z ? p.zy : p.xy));
        float grime = noise.r * 0.5 + noise.g * 0.3 + noise.b * 0.2;
        albedo.rgb *= mix(1.0, 0.45 + grime * 1.1, uNoise);
    }
#endif
    // The distance by one reciprocal square root; the guard keeps a point on the camera finite.
    vec3 toCamera = TO_CAMERA;
    float distanceSquared = max(dot(toCamera, toCamera), 1e-8);
    float inverseDistance = inversesqrt(distanceSquared);
    float distance = distanceSquared * inverseDistance;
    vec3 view = toCamera * inverseDistance;
    vec3 diffuse = uAmbient;
    vec3 highlight = vec3(0.0);
    AddLights(n, view, diffuse, highlight);
    vec3 color = albedo.rgb * diffuse + highlight;
    float fog = exp(-uFogDensity * distance);
#if GLOWS
    color += uEmission;
#endif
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
// which spares every pixel an inverse projection. uSkyHidden is 0 for a thin fog that only hazes the horizon, 1 for
// one so thick that nothing of the sky shows through.
constexpr std::string_view SkyVertexHead = R"(
// The camera's forward, and its right and up scaled to the view's half width and half height at distance 1.
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vDirection;
)";

constexpr std::string_view SkyVertexBody = R"(
    vec2 ndc = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vDirection = uForward + ndc.x * uRight + ndc.y * uUp;
    gl_Position = vec4(ndc, 1.0, 1.0);
)";

constexpr std::string_view SkyFragment = R"(
in vec3 vDirection;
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

// The UI's triangles (Dear ImGui's lists) in pixels from the top left: a vertex colour, times a picture where there
// is one.
constexpr std::string_view UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
// Pixels to clip space: two over the size, the y axis turned over, and where the top left corner goes.
uniform vec2 uScale;
uniform vec2 uOffset;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uScale + uOffset, 0.0, 1.0);
}
)";

constexpr std::string_view UiTexturedFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uPicture;
out vec4 fColor;
void main() { fColor = vColor * texture(uPicture, vUv); }
)";

constexpr std::string_view UiFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fColor;
void main() { fColor = vColor; }
)";

constexpr std::string_view Version = "#version 330 core\n";

}  // namespace

bool ConstantsFitThroughVertices(int lights, unsigned features, const VaryingLimits& limits) {
    const int slots = MeshSmoothSlots(lights, features) + Carry(MeshConstants(lights, features), true).Slots;
    // The vertex stage also writes the position and the clip distances.
    return slots <= limits.FragmentInputs && slots + 2 <= limits.VertexOutputs;
}

ShaderSource MeshShader(int lights, unsigned features, bool throughVertices) {
    const auto define = [features](const char* name, unsigned feature) {
        return std::string("#define ") + name + ((features & feature) != 0 ? " 1\n" : " 0\n");
    };
    const std::string head = std::string(Version) + "const int MaxLights = " + std::to_string(MaxLights) + ";\n" +
                             "#define LIGHT_COUNT " + std::to_string(lights) + "\n" +
                             define("HAS_PICTURE", MeshPicture) + define("HAS_NOISE", MeshNoise) +
                             define("HAS_GLOSS", MeshGloss) + define("GLOWS", MeshGlows) + "#define THROUGH_VERTICES " +
                             (throughVertices ? "1\n" : "0\n");
    const std::vector<Constant> constants = MeshConstants(lights, features);
    const Carried carried = Carry(constants, throughVertices);
    // Each light's call written out: its colour and cone are the constants after the draw's own, two a light.
    std::string calls;
    const std::size_t first = constants.size() - std::size_t(lights) * 2;
    for (int i = 0; i < lights; ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        const std::string toLight =
            throughVertices ? "vToLight" + at : "(uLightPlace" + at + ".xyz - vWorld) * uLightPlace" + at + ".w";
        calls += "    AddLight(" + toLight + ", " + carried.Reads[first + std::size_t(i) * 2] + ", " +
                 carried.Reads[first + std::size_t(i) * 2 + 1] + ", n, view, diffuse, highlight);\n";
    }
    const std::string addLights =
        "void AddLights(vec3 n, vec3 view, inout vec3 diffuse, inout vec3 highlight) {\n" + calls + "}\n";
    return {"mesh with " + std::to_string(lights) + " lights and features " + std::to_string(features) +
                (throughVertices ? ", constants through the vertices" : ""),
            head + std::string(MeshVertexHead) + carried.VertexDeclarations + "void main() {" +
                std::string(MeshVertexBody) + carried.VertexFill + "}\n",
            head + carried.FragmentDeclarations +
                std::string(throughVertices ? MeshFragmentThroughVertices : MeshFragmentUniforms) +
                std::string(Finish) + std::string(Beam) + std::string(MeshLight) + addLights +
                std::string(MeshFragment)};
}

ShaderSource SkyShader(bool hidden) {
    // Three vertices a frame: its constants always come through them.
    std::vector<Constant> constants{{3, "uTint"}, {3, "uFogColor"}, {1, "uHaze"}, {1, "uSkyHidden"}};
    AddFinishAndBeam(constants);
    const Carried carried = Carry(constants, true);
    const std::string head = std::string(Version) + (hidden ? "#define SKY_HIDDEN\n" : "");
    return {hidden ? "sky hidden by the fog" : "sky",
            head + std::string(SkyVertexHead) + carried.VertexDeclarations + "void main() {" +
                std::string(SkyVertexBody) + carried.VertexFill + "}\n",
            head + carried.FragmentDeclarations + std::string(Finish) + std::string(Beam) + std::string(SkyFragment)};
}

ShaderSource UiShader(bool textured) {
    return {textured ? "ui" : "ui flat", std::string(UiVertex),
            std::string(textured ? UiTexturedFragment : UiFlatFragment)};
}

ShaderSource PostShader() { return {"post", std::string(ScreenQuadVertex), std::string(PostFragment)}; }

std::vector<ShaderSource> AllShaders(const VaryingLimits& limits) {
    std::vector<ShaderSource> all;
    // Every light count with every feature, and every set of features (each is the same source with parts left out),
    // with the constants as uniforms and, where they fit, through the vertices.
    const auto add = [&](int lights, unsigned features) {
        all.push_back(MeshShader(lights, features, false));
        if (ConstantsFitThroughVertices(lights, features, limits)) all.push_back(MeshShader(lights, features, true));
    };
    for (int lights = 0; lights <= MaxLights; ++lights) add(lights, MeshAllFeatures);
    for (unsigned features = 0; features < MeshAllFeatures; ++features) add(1, features);
    all.push_back(SkyShader(false));
    all.push_back(SkyShader(true));
    all.push_back(PostShader());
    all.push_back(UiShader(true));
    all.push_back(UiShader(false));
    return all;
}

}  // namespace hush::engine::gl
