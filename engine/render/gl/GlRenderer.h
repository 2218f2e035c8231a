#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/IRenderer.h"
#include "engine/render/gl/GlError.h"

namespace hush::engine {

class Engine;

struct GlRendererOptions {
    // The share of the window's pixels the 3D picture is drawn at, 0.25..1; the closing pass scales it up. 0 picks
    // by the driver: a half for a software rasteriser (llvmpipe, softpipe), the whole otherwise.
    float RenderScale = 0.f;
    // DejaVu Sans from fonts-dejavu-core; a missing file falls back to ImGui's own small font, with a warning.
    std::filesystem::path FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // A mesh program's constants reach its fragment stage through the vertices where they fit the driver's
    // varyings, else as uniforms; false keeps them uniforms everywhere (the same picture, slower on a software
    // rasteriser).
    bool ConstantsThroughVertices = true;
};

// Our forward renderer over OpenGL 3.3 core: the scene's meshes lit by its lights (a spot light for the torch,
// point lights) through exponential fog, the sky dome tinted by the sky material, the closing touches (vignette,
// darker edges, film grain), then the UI model and the overlay labels through Dear ImGui's draw lists. It needs the
// window's context current for its whole life; it reads the picture's size from the engine's Screen.
class GlRenderer final : public IRenderer {
public:
    // Throws GlError when a shader does not compile or link.
    GlRenderer(Engine& engine, GlRendererOptions options = {});
    ~GlRenderer() override;

    void Render(Scene& scene) override;
    void PrepareUi(Scene& scene, const Gui& gui) override;
    void RenderUi() override;
    [[nodiscard]] bool Capture(Picture& picture) override;

    // The scale the 3D picture is drawn at.
    [[nodiscard]] float RenderScale() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Compiles and links every program of the renderer (ImGui's included) in the current context; one line for each
// that fails, naming it and quoting the driver's log. Empty when all are good.
[[nodiscard]] std::vector<std::string> CompileEveryShader();
// Compiles and links one program from its GLSL sources in the current context: "" when it builds, otherwise the line
// CompileEveryShader would give for it.
[[nodiscard]] std::string ShaderError(std::string_view name, std::string_view vertex, std::string_view fragment);

}  // namespace hush::engine
