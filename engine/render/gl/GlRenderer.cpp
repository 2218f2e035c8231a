#include "engine/render/gl/GlRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NoisePicture.h"
#include "engine/render/Picture.h"
#include "engine/render/PictureFile.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlUi.h"

namespace hush::engine {

using gl::Program;

namespace {

constexpr int NoiseSize = 128;
// Metres: a mesh whose bounds are larger across than this is drawn in cells of about this size (see AddCells), at
// most MaxCells along each side.
constexpr float CellSize = 8.f;
constexpr float MaxCells = 16.f;
// Metres by which neighbouring cells reach into each other.
constexpr float CellOverlap = 0.01f;
constexpr float FilmGrain = 0.05f;
constexpr float Vignette = 0.85f;

struct GpuMesh {
    GLuint Vao = 0;
    GLuint Vertices = 0;
    GLuint Indices = 0;
    GLsizei Count = 0;
    glm::vec3 BoundsMin{0.f};
    glm::vec3 BoundsMax{0.f};
};

GpuMesh Upload(const MeshData& mesh) {
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.Vao);
    glBindVertexArray(gpu.Vao);
    glGenBuffers(1, &gpu.Vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(MeshVertex)),
                 mesh.Vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.Indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices.size() * sizeof(std::uint32_t)),
                 mesh.Indices.data(), GL_STATIC_DRAW);
    const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, Position));
    attribute(1, 3, offsetof(MeshVertex, Normal));
    attribute(2, 2, offsetof(MeshVertex, Uv));
    attribute(3, 4, offsetof(MeshVertex, Color));
    glBindVertexArray(0);
    gpu.Count = static_cast<GLsizei>(mesh.Indices.size());
    gpu.BoundsMin = mesh.BoundsMin;
    gpu.BoundsMax = mesh.BoundsMax;
    return gpu;
}

// A mesh as uploaded, with coarser levels of it for a shape whose triangles would be wasted where it is small on the
// screen: a software rasteriser transforms and sets up every triangle on the calling thread, and a creature's eye
// drawn a few pixels across with 720 of them cost more than the pixels it covers.
struct GpuShape {
    std::array<GpuMesh, 3> Levels;
    int LevelCount = 1;
    // The shape is round across x and z only, straight along y (a capsule); otherwise round every way (a sphere).
    bool StraightAlongY = false;

    // The level for a shape whose round outline is `across` pixels wide on the screen: the whole until a segment of
    // the outline would stand out (12 segments keep it within about half a pixel of a circle up to 40 pixels across,
    // 8 up to 14).
    [[nodiscard]] const GpuMesh& ForPixels(float across) const {
        const int level = across < 14.f ? 2 : across < 40.f ? 1 : 0;
        return Levels[std::size_t(std::min(level, LevelCount - 1))];
    }
};

// The coarser levels of the round shapes (MeshLibrary's are the whole: 24 segments around).
// Both are 1 m across their round outline before scaling.
struct CoarserShape {
    std::string_view Name;
    MeshData (*Medium)();
    MeshData (*Low)();
    bool StraightAlongY;
};
constexpr std::array<CoarserShape, 2> CoarserShapes = {{
    {"Sphere", [] { return MakeSphereMesh(12, 8); }, [] { return MakeSphereMesh(8, 6); }, false},
    {"Capsule", [] { return MakeCapsuleMesh(12, 4); }, [] { return MakeCapsuleMesh(8, 3); }, true},
}};

GpuShape UploadShape(std::string_view name, const MeshData& whole) {
    GpuShape shape;
    shape.Levels[0] = Upload(whole);
    for (const CoarserShape& coarser : CoarserShapes) {
        if (coarser.Name != name) continue;
        shape.StraightAlongY = coarser.StraightAlongY;
        for (MeshData (*make)() : {coarser.Medium, coarser.Low}) {
            MeshData level = make();
            level.Weld();
            shape.Levels[std::size_t(shape.LevelCount++)] = Upload(level);
        }
    }
    return shape;
}

// Half the picture's size (at least 1), each pixel the mean of the up to four it covers.
Picture HalfSize(const Picture& picture) {
    Picture half(std::max(picture.Width / 2, 1), std::max(picture.Height / 2, 1));
    for (int y = 0; y < half.Height; ++y) {
        for (int x = 0; x < half.Width; ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                int sum = 0;
                int count = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = std::min(x * 2 + dx, picture.Width - 1);
                        const int sy = std::min(y * 2 + dy, picture.Height - 1);
                        sum += picture.Pixels[(std::size_t(sy) * std::size_t(picture.Width) + std::size_t(sx)) * 4 +
                                              std::size_t(channel)];
                        ++count;
                    }
                }
                half.Pixels[(std::size_t(y) * std::size_t(half.Width) + std::size_t(x)) * 4 + std::size_t(channel)] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return half;
}

GLuint UploadTexture(const Picture& picture, bool repeat) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of a picture is its top: texture coordinate (0, 0) is the picture's top-left corner.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width, picture.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (repeat) {
        // The smaller levels are made here: a software rasteriser's glGenerateMipmap compiles a shader for it, which
        // took a tenth of a second of the start measured on llvmpipe.
        Picture level = picture;
        for (int index = 1; level.Width > 1 || level.Height > 1; ++index) {
            level = HalfSize(level);
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, level.Width, level.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level.Pixels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return texture;
}

// The six planes of a view, from its view-projection matrix (OpenGL's clip space): a sphere is seen unless it
// lies wholly behind one of them.
struct Frustum {
    std::array<glm::vec4, 6> Planes;

    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        Planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
        for (glm::vec4& plane : Planes) plane /= glm::length(glm::vec3(plane));
    }

    [[nodiscard]] bool Sees(glm::vec3 centre, float radius) const {
        for (const glm::vec4& plane : Planes) {
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
        }
        return true;
    }
};

// Metres beyond which the fog leaves less than one part in 255 of what is there, so nothing of it can be seen
// (infinite without fog). What glows is seen through the fog for longer (see the mesh shader's glow).
float FogHorizon(const RenderSettings& settings, bool glows) {
    const float density = settings.Fog ? std::max(settings.FogDensity, 0.f) : 0.f;
    if (density <= 0.f) return std::numeric_limits<float>::infinity();
    return 5.55f / (density * (glows ? 0.4f : 1.f));
}

// The current context's room for varyings, in vec4s (what GL 3.3 promises where the driver does not say).
gl::VaryingLimits QueryVaryingLimits() {
    GLint varyings = 0, vertexOutputs = 0, fragmentInputs = 0;
    glGetIntegerv(GL_MAX_VARYING_COMPONENTS, &varyings);
    glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &vertexOutputs);
    glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &fragmentInputs);
    gl::VaryingLimits limits;
    const auto slots = [](GLint a, GLint b, int promised) {
        const GLint least = std::min(a, b);
        return least > 0 ? static_cast<int>(least / 4) : promised;
    };
    limits.VertexOutputs = slots(varyings, vertexOutputs, limits.VertexOutputs);
    limits.FragmentInputs = slots(varyings, fragmentInputs, limits.FragmentInputs);
    return limits;
}

bool IsSoftwareRasteriser(const std::string& name) {
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("Software") != std::string::npos;
}

}  // namespace

struct GlRenderer::State {
    Engine& Owner;
    GlRendererOptions Options;
    float Scale = 1.f;
    gl::VaryingLimits Limits;
    // The mesh program for each light count and set of material features, made the first time a draw needs it.
    template <typename T>
    using ByProgram = std::array<std::array<T, gl::MeshAllFeatures + 1>, gl::MaxLights + 1>;
    ByProgram<std::optional<Program>> MeshPrograms;
    Program* Mesh = nullptr;
    // The frame each mesh program's frame uniforms were last set for.
    ByProgram<std::uint64_t> ProgramFrame{};
    std::uint64_t FrameNumber = 0;
    // Frames whose UI was drawn.
    std::uint64_t UiFrames = 0;
    glm::mat4 ViewProjection{1.f};
    glm::vec3 CameraPosition{0.f};
    // This frame's lights, as the mesh shader takes them; `Reach` is the range. `Spot`: the cone's axis over the width
    // of its soft edge, and the cosine of its half angle over the same (a point light's takes in every way).
    struct FrameLight {
        glm::vec3 Position;
        float Reach;
        glm::vec3 Color;
        glm::vec4 Spot;
    };
    std::array<FrameLight, gl::MaxLights> Lights{};
    int LightCount = 0;
    struct Candidate {
        const Light* Which;
        float Rank;
    };
    // The lights that could light this frame; kept between frames for its capacity.
    std::vector<Candidate> Candidates;
    Program Sky;
    Program HiddenSky;
    Program Post;
    GLuint Empty = 0;
    GLuint Noise = 0;
    GLuint White = 0;
    std::map<std::string, GpuShape, std::less<>> Meshes;
    struct Drawn {
        const MeshRenderer* Renderer;
        const GpuMesh* Mesh;
        glm::mat4 Model;
        float Distance;
        // Bits of this frame's lights whose reach touches it.
        std::uint32_t Lights;
        // The part of the world this draw is kept to (x from, x to, z from, z to; see Cells), or all of it.
        glm::vec4 Cell{-Unbounded, Unbounded, -Unbounded, Unbounded};
    };
    static constexpr float Unbounded = 1e30f;
    // This frame's meshes to draw; kept between frames for its capacity.
    std::vector<Drawn> Visible;
    std::map<std::string, GLuint, std::less<>> SurfaceTextures;
    std::map<std::string, GLuint, std::less<>> UiTextures;
    // Names that failed once: logged then, skipped after.
    std::set<std::string, std::less<>> Failed;
    GLuint Framebuffer = 0;
    GLuint SceneColor = 0;
    GLuint SceneDepth = 0;
    glm::ivec2 TargetSize{0, 0};
    // Render drew the 3D picture into its framebuffer; it is yet to be scaled into the window.
    bool PostPending = false;
    // The torch whose beam shows in the fog this frame: the first spot light lit by, or none (a black colour).
    glm::vec3 BeamDirection{0.f, 0.f, 1.f};
    glm::vec3 BeamColor{0.f};
    glm::vec2 BeamCone{1.f, 1.f};
    std::unique_ptr<gl::GlUi> Ui;
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point LastUi = Started;

    explicit State(Engine& engine, GlRendererOptions options) : Owner(engine), Options(std::move(options)) {}

    ~State() {
        for (auto& [name, shape] : Meshes) {
            for (int level = 0; level < shape.LevelCount; ++level) {
                GpuMesh& mesh = shape.Levels[std::size_t(level)];
                glDeleteVertexArrays(1, &mesh.Vao);
                glDeleteBuffers(1, &mesh.Vertices);
                glDeleteBuffers(1, &mesh.Indices);
            }
        }
        for (auto* textures : {&SurfaceTextures, &UiTextures}) {
            for (auto& [name, texture] : *textures) glDeleteTextures(1, &texture);
        }
        glDeleteTextures(1, &Noise);
        glDeleteTextures(1, &White);
        glDeleteVertexArrays(1, &Empty);
        DeleteTarget();
    }

    void Warn(std::string_view name, const std::string& message) {
        if (Failed.contains(name)) return;
        Failed.emplace(name);
        Owner.Log().LogWarning(message);
    }

    const GpuShape* MeshFor(const std::string& name) {
        if (const auto found = Meshes.find(name); found != Meshes.end()) return &found->second;
        if (Failed.contains(name)) return nullptr;
        try {
            const auto data = Owner.Meshes().Get(name);
            return &Meshes.emplace(name, UploadShape(name, *data)).first->second;
        } catch (const std::exception& error) {
            Warn(name, std::string("renderer: ") + error.what() + "; it is not drawn");
            return nullptr;
        }
    }

    GLuint TextureFor(std::string_view name, bool surface) {
        auto& textures = surface ? SurfaceTextures : UiTextures;
        if (const auto found = textures.find(name); found != textures.end()) return found->second;
        if (Failed.contains(name)) return 0;
        try {
            const auto picture = Owner.Pictures().Get(name);
            return textures.emplace(std::string(name), UploadTexture(*picture, surface)).first->second;
        } catch (const std::exception& error) {
            Warn(name, std::string("renderer: ") + error.what() + "; its plain colour is shown");
            return 0;
        }
    }

    void DeleteTarget() {
        if (Framebuffer) glDeleteFramebuffers(1, &Framebuffer);
        if (SceneColor) glDeleteTextures(1, &SceneColor);
        if (SceneDepth) glDeleteRenderbuffers(1, &SceneDepth);
        Framebuffer = SceneColor = SceneDepth = 0;
    }

    // The 3D picture's own framebuffer, at the render scale of the window's size.
    void EnsureTarget(glm::ivec2 size) {
        if (size == TargetSize && Framebuffer) return;
        DeleteTarget();
        TargetSize = size;
        glGenTextures(1, &SceneColor);
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        // Blue, green, red, alpha in memory, as the window's pixels are: a software rasteriser copies such a picture
        // into the window along its fast path (an unsized format with the order given is the only way to ask for it).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &SceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, SceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, SceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, SceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw GlError("the 3D picture's framebuffer is incomplete");
    }

    // The lights this frame is lit by: the spot lights (the torch) first, then the others by how near their reach
    // comes, leaving out those whose reach ends inside the fog's horizon's far side or outside the view.
    void ChooseLights(glm::vec3 camera, const Frustum& frustum) {
        const float horizon = FogHorizon(Owner.GetRenderSettings(), false);
        Candidates.clear();
        for (const Light* light : Owner.Rendering().Lights()) {
            // A light of no reach lights nothing.
            if (light->Intensity <= 0.f || !(light->Range > 0.f)) continue;
            const glm::vec3 position = light->GetTransform().Position();
            const float distance = glm::length(position - camera) - light->Range;
            if (light->Type != LightType::Spot && (distance > horizon || !frustum.Sees(position, light->Range))) continue;
            Candidates.push_back({light, light->Type == LightType::Spot ? -1e9f + distance : distance});
        }
        std::sort(Candidates.begin(), Candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.Rank < b.Rank; });
        LightCount = std::min<int>(static_cast<int>(Candidates.size()), gl::MaxLights);
        BeamColor = glm::vec3(0.f);
        for (int i = 0; i < LightCount; ++i) {
            const Light& light = *Candidates[std::size_t(i)].Which;
            const Transform& transform = light.GetTransform();
            FrameLight& lit = Lights[std::size_t(i)];
            lit.Position = transform.Position();
            lit.Reach = light.Range;
            lit.Color = glm::vec3(light.Color.r, light.Color.g, light.Color.b) * light.Intensity;
            const glm::vec3 direction = transform.Forward();
            if (light.Type == LightType::Spot) {
                const float outer = std::cos(glm::radians(light.SpotAngle * 0.5f));
                // The beam fades over its outer half, as a torch's does, rather than ending on a hard rim.
                const float inner = std::cos(glm::radians(light.SpotAngle * 0.5f * 0.5f));
                const float sharpness = 1.f / std::max(inner - outer, 1e-4f);
                lit.Spot = glm::vec4(direction * sharpness, outer * sharpness);
                // Spot lights rank first: the first is the torch.
                if (i == 0) {
                    BeamDirection = direction;
                    BeamColor = lit.Color;
                    BeamCone = {outer, sharpness};
                }
            } else {
                // Past a cosine of -2, no way is outside the cone.
                lit.Spot = glm::vec4(direction, -2.f);
            }
        }
    }

    // The mesh program with `features` lit by the lights of `mask` (bits of this frame's lights), in use with those
    // lights. A light adds nothing beyond its range, so an object is lit only by those whose reach touches its
    // bounds: a creature in the yard pays for the torch alone, not for the six lamps along the walls.
    void UseProgram(std::uint32_t mask, unsigned features) {
        const int count = std::popcount(mask);
        auto& program = MeshPrograms[std::size_t(count)][features];
        if (!program) program.emplace(MeshProgram(count, features));
        Mesh = &*program;
        Mesh->Use();
        if (ProgramFrame[std::size_t(count)][features] != FrameNumber) {
            ProgramFrame[std::size_t(count)][features] = FrameNumber;
            SetFrameUniforms(*Mesh);
        }
        if (count == 0) return;
        // Where each light is with one over its reach, its colour, its cone.
        std::array<glm::vec4, gl::MaxLights> places{}, spots{};
        std::array<glm::vec3, gl::MaxLights> colors{};
        int slot = 0;
        for (int i = 0; i < LightCount; ++i) {
            if ((mask & (1u << i)) == 0) continue;
            const FrameLight& lit = Lights[std::size_t(i)];
            places[std::size_t(slot)] = glm::vec4(lit.Position, 1.f / lit.Reach);
            colors[std::size_t(slot)] = lit.Color;
            spots[std::size_t(slot)] = lit.Spot;
            ++slot;
        }
        glUniform4fv((*Mesh)["uLightPlace"], count, glm::value_ptr(places[0]));
        glUniform3fv((*Mesh)["uLightColor"], count, glm::value_ptr(colors[0]));
        glUniform4fv((*Mesh)["uLightSpot"], count, glm::value_ptr(spots[0]));
    }

    // The mesh program for `lights` and `features`, its constants through the vertices where they fit (see
    // gl::ConstantsFitThroughVertices), else as uniforms. On a driver that packs varyings less tightly than counted,
    // they stay uniforms, with a warning.
    Program MeshProgram(int lights, unsigned features) {
        if (Options.ConstantsThroughVertices && gl::ConstantsFitThroughVertices(lights, features, Limits)) {
            try {
                return Program(gl::MeshShader(lights, features, true));
            } catch (const GlError& error) {
                Owner.Log().LogWarning(std::string("renderer: ") + error.what() + "; its constants stay uniforms");
            }
        }
        return Program(gl::MeshShader(lights, features, false));
    }

    // What every mesh program needs once a frame, set the first time the frame uses it.
    void SetFrameUniforms(Program& mesh) {
        const RenderSettings& settings = Owner.GetRenderSettings();
        glUniformMatrix4fv(mesh["uViewProjection"], 1, GL_FALSE, glm::value_ptr(ViewProjection));
        glUniform3fv(mesh["uCamera"], 1, glm::value_ptr(CameraPosition));
        glUniform3f(mesh["uAmbient"], settings.AmbientLight.r, settings.AmbientLight.g, settings.AmbientLight.b);
        glUniform3f(mesh["uFogColor"], settings.FogColor.r, settings.FogColor.g, settings.FogColor.b);
        glUniform1f(mesh["uFogDensity"], settings.Fog ? std::max(settings.FogDensity, 0.f) : 0.f);
        glUniform1i(mesh["uPicture"], 0);
        glUniform1i(mesh["uNoiseTexture"], 1);
        SetFinish(mesh);
    }

    // Bits of this frame's lights whose reach touches a sphere.
    [[nodiscard]] std::uint32_t LightsReaching(glm::vec3 centre, float radius) const {
        std::uint32_t lights = 0;
        for (int i = 0; i < LightCount; ++i) {
            const FrameLight& lit = Lights[std::size_t(i)];
            if (glm::length(lit.Position - centre) < lit.Reach + radius) lights |= 1u << i;
        }
        return lights;
    }

    // A mesh larger than a cell (the ground, a long wall) is drawn as the columns of a grid over the ground that it
    // spans, each kept to its column by clip planes: a column is lit only by the lights that reach it, left out where
    // the view or the fog does not reach, and drawn nearest first among the rest. One draw of the whole would pay at
    // every pixel for every lamp along it, and shade the ground before what stands on it. Neighbouring columns
    // overlap by CellOverlap: clipping along a shared plane leaves slivers between the two sides that can lose a
    // pixel, and where they overlap the depth test keeps the first.
    void AddCells(const MeshRenderer* renderer, const GpuMesh* mesh, const glm::mat4& model, const Frustum& frustum,
                  glm::vec3 camera, float horizon) {
        glm::vec3 low(Unbounded);
        glm::vec3 high(-Unbounded);
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) ? mesh->BoundsMax.x : mesh->BoundsMin.x,
                                  (corner & 2) ? mesh->BoundsMax.y : mesh->BoundsMin.y,
                                  (corner & 4) ? mesh->BoundsMax.z : mesh->BoundsMin.z);
            const glm::vec3 world(model * glm::vec4(local, 1.f));
            low = glm::min(low, world);
            high = glm::max(high, world);
        }
        const glm::vec3 extent = high - low;
        // Cells of CellSize, more where the mesh is huge, at most MaxCells a side.
        const float size = std::max({CellSize, extent.x / MaxCells, extent.z / MaxCells});
        const int columns = std::max(1, static_cast<int>(std::ceil(extent.x / size)));
        const int rows = std::max(1, static_cast<int>(std::ceil(extent.z / size)));
        const float width = extent.x / static_cast<float>(columns);
        const float depth = extent.z / static_cast<float>(rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const float x0 = low.x + width * static_cast<float>(column);
                const float z0 = low.z + depth * static_cast<float>(row);
                const glm::vec3 from(x0, low.y, z0);
                const glm::vec3 to(column + 1 == columns ? high.x : x0 + width, high.y,
                                   row + 1 == rows ? high.z : z0 + depth);
                const glm::vec3 centre = (from + to) * 0.5f;
                const float radius = glm::length(to - from) * 0.5f;
                if (!frustum.Sees(centre, radius)) continue;
                const float distance = glm::length(centre - camera) - radius;
                if (distance > horizon) continue;
                // The grid's outer edges are left open: only the planes between cells cut the mesh.
                const glm::vec4 cell(column == 0 ? -Unbounded : from.x - CellOverlap,
                                     column + 1 == columns ? Unbounded : to.x + CellOverlap,
                                     row == 0 ? -Unbounded : from.z - CellOverlap,
                                     row + 1 == rows ? Unbounded : to.z + CellOverlap);
                Visible.push_back({renderer, mesh, model, distance, LightsReaching(centre, radius), cell});
            }
        }
    }

    // `focal`: the projection's vertical focal length (1 / tan of half the field of view).
    void DrawMeshes(const glm::mat4& viewProjection, glm::vec3 camera, float focal) {
        const RenderSettings& settings = Owner.GetRenderSettings();
        const Frustum frustum(viewProjection);
        ++FrameNumber;
        ViewProjection = viewProjection;
        CameraPosition = camera;
        ChooseLights(camera, frustum);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, Noise);
        // A picture uploaded on first use binds itself to unit 0, where the material's picture goes anyway.
        glActiveTexture(GL_TEXTURE0);

        // What can be seen this frame, nearest first so that the depth test spares the pixels hidden behind it.
        Visible.clear();
        const float horizon = FogHorizon(settings, false);
        const float glowHorizon = FogHorizon(settings, true);
        // Pixels of the 3D picture a metre spans at a distance of one metre.
        const float pixelsPerMetre = focal * static_cast<float>(TargetSize.y) * 0.5f;
        for (const MeshRenderer* renderer : Owner.Rendering().Meshes()) {
            const GpuShape* shape = MeshFor(renderer->Mesh.Name);
            if (!shape) continue;
            const GpuMesh* mesh = &shape->Levels[0];
            const glm::mat4 model = renderer->LocalToWorld();
            const glm::vec3 centre = glm::vec3(model * glm::vec4((mesh->BoundsMin + mesh->BoundsMax) * 0.5f, 1.f));
            const glm::vec3 scale(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2])));
            const float stretch = std::max({scale.x, scale.y, scale.z});
            const float radius = glm::length(mesh->BoundsMax - mesh->BoundsMin) * 0.5f * stretch;
            if (!frustum.Sees(centre, radius)) continue;
            const float distance = glm::length(centre - camera) - radius;
            const Material* material = renderer->Material.get();
            const bool glows = material && material->Emission.r + material->Emission.g + material->Emission.b > 0.f;
            if (distance > (glows ? glowHorizon : horizon)) continue;
            // The round outline's width on the screen, where the levels differ (a thin arm is a few pixels across
            // however long it is); a shape with one level takes its only one.
            const float outline = shape->StraightAlongY ? std::max(scale.x, scale.z) : stretch;
            const float across = outline * pixelsPerMetre / std::max(distance + radius, 1e-3f);
            const GpuMesh* level = &shape->ForPixels(across);
            if (radius > CellSize) {
                AddCells(renderer, level, model, frustum, camera, glows ? glowHorizon : horizon);
                continue;
            }
            Visible.push_back({renderer, level, model, distance, LightsReaching(centre, radius)});
        }
        std::sort(Visible.begin(), Visible.end(), [](const Drawn& a, const Drawn& b) { return a.Distance < b.Distance; });

        const Material plain;
        for (int plane = 0; plane < 4; ++plane) glEnable(GL_CLIP_DISTANCE0 + plane);
        // The program in use: its lights and features (none yet this frame).
        std::optional<std::pair<std::uint32_t, unsigned>> current;
        for (const Drawn& drawn : Visible) {
            const MeshRenderer* renderer = drawn.Renderer;
            const GpuMesh* mesh = drawn.Mesh;
            const glm::mat4& model = drawn.Model;
            const Material& material = renderer->Material ? *renderer->Material : plain;
            const Color tint = renderer->Color;
            const GLuint picture = material.Picture.Empty() ? 0 : TextureFor(material.Picture.Name, true);
            const bool glows = material.Emission.r + material.Emission.g + material.Emission.b > 0.f;
            const unsigned features = (picture != 0 ? gl::MeshPicture : 0u) | (material.Noise > 0.f ? gl::MeshNoise : 0u) |
                                      (material.Glossiness > 0.f ? gl::MeshGloss : 0u) | (glows ? gl::MeshGlows : 0u);
            if (!current || current->first != drawn.Lights || current->second != features) {
                UseProgram(drawn.Lights, features);
                current.emplace(drawn.Lights, features);
            }
            Program& Mesh = *this->Mesh;
            glUniformMatrix4fv(Mesh["uModel"], 1, GL_FALSE, glm::value_ptr(model));
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix3fv(Mesh["uNormalMatrix"], 1, GL_FALSE, glm::value_ptr(normal));
            glUniform4f(Mesh["uColor"], material.Color.r * tint.r, material.Color.g * tint.g, material.Color.b * tint.b,
                        material.Color.a * tint.a);
            glUniform3f(Mesh["uEmission"], material.Emission.r, material.Emission.g, material.Emission.b);
            glUniform1f(Mesh["uGloss"], material.Glossiness);
            glUniform1f(Mesh["uNoise"], material.Noise);
            glUniform1f(Mesh["uNoiseScale"], material.NoiseScale);
            glUniform2f(Mesh["uTiling"], material.Tiling.x, material.Tiling.y);
            // Kept to x0 <= x <= x1 and z0 <= z <= z1: each plane's distance is positive inside.
            const glm::vec4& cell = drawn.Cell;
            const std::array<glm::vec4, 4> planes{glm::vec4(1.f, 0.f, 0.f, -cell.x), glm::vec4(-1.f, 0.f, 0.f, cell.y),
                                                  glm::vec4(0.f, 0.f, 1.f, -cell.z), glm::vec4(0.f, 0.f, -1.f, cell.w)};
            glUniform4fv(Mesh["uClipPlanes"], 4, glm::value_ptr(planes[0]));
            glBindTexture(GL_TEXTURE_2D, picture != 0 ? picture : White);
            if (material.DoubleSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
            }
            glBindVertexArray(mesh->Vao);
            glDrawElements(GL_TRIANGLES, mesh->Count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glEnable(GL_CULL_FACE);
        for (int plane = 0; plane < 4; ++plane) glDisable(GL_CLIP_DISTANCE0 + plane);
    }

    void DrawSky(const Camera& camera, float aspect) {
        const RenderSettings& settings = Owner.GetRenderSettings();
        const Color tint = settings.Skybox.GetColor(RenderSettings::SkyTint);
        // Thick fog swallows the horizon; thin fog only hazes it.
        const float density = settings.Fog ? std::max(settings.FogDensity, 0.f) : 0.f;
        const float haze = 1.f - std::exp(-density * 60.f);
        // Past a density of 0.2 (five metres to see through) the fog hides the sky whole.
        const float skyHidden = std::clamp((density - 0.08f) / 0.12f, 0.f, 1.f);
        // Hidden whole and hazed to within a part in ten thousand, the sky's own colour cannot change a pixel.
        Program& Sky = skyHidden >= 1.f && haze > 0.9999f ? HiddenSky : this->Sky;
        Sky.Use();
        const Transform& transform = camera.GetTransform();
        const float halfHeight = std::tan(glm::radians(camera.FieldOfView) * 0.5f);
        const glm::vec3 forward = transform.Forward();
        const glm::vec3 right = transform.Right() * halfHeight * aspect;
        const glm::vec3 up = transform.Up() * halfHeight;
        glUniform3fv(Sky["uForward"], 1, glm::value_ptr(forward));
        glUniform3fv(Sky["uRight"], 1, glm::value_ptr(right));
        glUniform3fv(Sky["uUp"], 1, glm::value_ptr(up));
        glUniform3f(Sky["uTint"], tint.r, tint.g, tint.b);
        glUniform3f(Sky["uFogColor"], settings.FogColor.r, settings.FogColor.g, settings.FogColor.b);
        glUniform1f(Sky["uHaze"], haze);
        glUniform1f(Sky["uSkyHidden"], skyHidden);
        SetFinish(Sky);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glBindVertexArray(Empty);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    // The closing touches' uniforms (see the shaders' Finish and Beam), for a program in use.
    void SetFinish(Program& program) {
        glUniform3fv(program["uBeamDirection"], 1, glm::value_ptr(BeamDirection));
        glUniform3fv(program["uBeamColor"], 1, glm::value_ptr(BeamColor));
        glUniform2fv(program["uBeamCone"], 1, glm::value_ptr(BeamCone));
        const float seconds = std::fmod(
            std::chrono::duration<float>(std::chrono::steady_clock::now() - Started).count(), 1000.f);
        const glm::vec2 size(static_cast<float>(TargetSize.x), static_cast<float>(TargetSize.y));
        glUniform2f(program["uInverseTargetSize"], 1.f / size.x, 1.f / size.y);
        glUniform1f(program["uAspect"], size.x / size.y);
        // The grain moves every frame: its pattern starts elsewhere.
        const auto fraction = [](float value) { return value - std::floor(value); };
        glUniform2f(program["uGrainOffset"], fraction(seconds * 7.31f) * 419.f, fraction(seconds * 3.17f) * 283.f);
        glUniform1f(program["uGrain"], FilmGrain);
        glUniform1f(program["uVignette"], Vignette);
    }

    // The 3D picture scaled into the window, if the last Render left that to do.
    void FinishPicture() {
        if (!PostPending) return;
        PostPending = false;
        const Screen& screen = Owner.GetScreen();
        DrawPost({screen.Width(), screen.Height()});
    }

    void DrawPost(glm::ivec2 window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window.x, window.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        Post.Use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        // A window a whole number of times the picture's size is filled by repeating each of its pixels (2 x 2 at half
        // size): as sharp as the picture is and, on a software rasteriser, about 2 ms a frame cheaper than blending
        // four of them, which also blurs every edge. Any other ratio is scaled smoothly.
        const bool whole = window.x % TargetSize.x == 0 && window.y % TargetSize.y == 0 &&
                           window.x / TargetSize.x == window.y / TargetSize.y;
        const GLint filter = whole ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glUniform1i(Post["uScene"], 0);
        glBindVertexArray(Empty);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
    }
};

GlRenderer::GlRenderer(Engine& engine, GlRendererOptions options)
    : _state(std::make_unique<State>(engine, std::move(options))) {
    State& state = *_state;
    state.Limits = QueryVaryingLimits();
    state.Sky = Program(gl::SkyShader(false));
    state.HiddenSky = Program(gl::SkyShader(true));
    state.Post = Program(gl::PostShader());
    glGenVertexArrays(1, &state.Empty);
    state.Noise = UploadTexture(MakeNoisePicture(NoiseSize), true);
    // The noise is sampled by nearly every pixel of the 3D picture: from the nearer of two sizes, not a blend of both
    // (half the reads; the grime has no edges for the step between sizes to show on).
    glBindTexture(GL_TEXTURE_2D, state.Noise);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    state.White = UploadTexture(Picture(1, 1, Color::White()), true);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const float scale = state.Options.RenderScale > 0.f          ? state.Options.RenderScale
                        : IsSoftwareRasteriser(name ? name : "") ? 0.5f
                                                                 : 1.f;
    state.Scale = std::clamp(scale, 0.25f, 1.f);
    state.Ui = std::make_unique<gl::GlUi>(
        state.Options.FontFile, [&state](std::string_view picture) { return state.TextureFor(picture, false); });
    std::string error;
    if (!state.Ui->Start(error)) throw GlError(error);
    if (!state.Ui->HasFont())
        engine.Log().LogWarning("renderer: the font " + state.Options.FontFile.string() +
                                " is missing (install fonts-dejavu-core); texts use ImGui's small built-in font");
}

GlRenderer::~GlRenderer() = default;

float GlRenderer::RenderScale() const { return _state->Scale; }

void GlRenderer::Render(Scene& /*scene*/) {
    State& state = *_state;
    const Screen& screen = state.Owner.GetScreen();
    const glm::ivec2 window(screen.Width(), screen.Height());
    // The picture is drawn into a framebuffer of its own, at the render scale of the window's size, and copied into
    // the window after (the window has no depth buffer).
    const glm::ivec2 target = glm::max(glm::ivec2(glm::vec2(window) * state.Scale + 0.5f), glm::ivec2(1));
    state.EnsureTarget(target);
    glBindFramebuffer(GL_FRAMEBUFFER, state.Framebuffer);
    glViewport(0, 0, target.x, target.y);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (const Camera* camera = state.Owner.Rendering().MainCamera()) {
        const float aspect = static_cast<float>(window.x) / static_cast<float>(window.y);
        const glm::mat4 projection = camera->ProjectionMatrix(aspect);
        const glm::mat4 viewProjection = projection * camera->ViewMatrix();
        state.DrawMeshes(viewProjection, camera->GetTransform().Position(), projection[1][1]);
        state.DrawSky(*camera, aspect);
    }
    // The 3D picture goes to the driver now; it is scaled into the window under the UI (see RenderUi), once the UI's
    // lists are made and the last frame shown, so that on a software rasteriser that work runs beside the drawing of
    // the picture.
    glFlush();
    state.PostPending = true;
}

void GlRenderer::PrepareUi(Scene& scene, const Gui& gui) {
    State& state = *_state;
    const Screen& screen = state.Owner.GetScreen();
    const auto now = std::chrono::steady_clock::now();
    const float delta = std::chrono::duration<float>(now - state.LastUi).count();
    state.LastUi = now;
    state.Ui->Prepare(scene, gui, screen.Width(), screen.Height(), delta);
}

void GlRenderer::RenderUi() {
    State& state = *_state;
    const Screen& screen = state.Owner.GetScreen();
    state.Ui->Submit([&state, &screen] {
        state.FinishPicture();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen.Width(), screen.Height());
    });
    // What the frame drew goes to the driver at once: a window shows it only after the next frame's update and 3D
    // picture (see Window::RunFrame), which a software rasteriser's threads spend drawing it.
    glFlush();
    // From the second frame on (the first is shown as soon as it can be), each frame makes one of the pictures the
    // game paints in code, while the driver draws: none is painted in the frame that first shows it.
    if (++state.UiFrames > 1) (void)state.Owner.Pictures().MakeNext();
}

bool GlRenderer::Capture(Picture& picture) {
    _state->FinishPicture();
    const Screen& screen = _state->Owner.GetScreen();
    const int width = screen.Width();
    const int height = screen.Height();
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(rows.size());
    // OpenGL's rows run from the bottom up; a picture's from the top down. What is shown is opaque.
    const std::size_t stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(&rows[std::size_t(height - 1 - y) * stride], stride, &picture.Pixels[std::size_t(y) * stride]);
    }
    for (std::size_t i = 3; i < picture.Pixels.size(); i += 4) picture.Pixels[i] = 255;
    return true;
}

std::string ShaderError(std::string_view name, std::string_view vertex, std::string_view fragment) {
    try {
        const Program program(gl::ShaderSource{std::string(name), std::string(vertex), std::string(fragment)});
    } catch (const GlError& error) {
        return error.what();
    }
    return "";
}

std::vector<std::string> CompileEveryShader() {
    std::vector<std::string> failures;
    for (const gl::ShaderSource& source : gl::AllShaders(QueryVaryingLimits())) {
        if (std::string error = ShaderError(source.Name, source.Vertex, source.Fragment); !error.empty())
            failures.push_back(std::move(error));
    }
    gl::GlUi ui("", [](std::string_view) { return 0u; });
    std::string error;
    if (!ui.Start(error)) failures.push_back(error);
    return failures;
}

}  // namespace hush::engine
