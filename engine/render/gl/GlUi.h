#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace hush::engine {

class Gui;
class Scene;

namespace gl {

// Draws the UI model (Images and Texts in draw order) and the overlay's labels through a Dear ImGui context of its
// own, over whatever the framebuffer holds. Text is DejaVu Sans at the sizes asked for (drawn from the nearest of a
// few sizes baked at the start), wrapped at its rectangle's width. Pictures come as GL textures
// from `texture`, which returns 0 for a picture it cannot have (the image then shows its plain colour).
class GlUi {
public:
    using TextureLookup = std::function<unsigned int(std::string_view picture)>;

    GlUi(std::filesystem::path fontFile, TextureLookup texture);
    GlUi(const GlUi&) = delete;
    GlUi& operator=(const GlUi&) = delete;
    ~GlUi();

    // False, with the log in `error`, when ImGui's own shaders do not build.
    [[nodiscard]] bool Start(std::string& error);
    // Whether the font file was found (ImGui's small built-in font stands in otherwise).
    [[nodiscard]] bool HasFont() const;

    // Makes the UI's draw lists for a `width` x `height` screen, for Submit to draw: while the driver may still be
    // busy with earlier work (a software rasteriser's threads on the 3D picture), so that making them does not wait.
    void Prepare(const Scene& scene, const Gui& gui, int width, int height, float deltaSeconds);
    // Draws the lists the last Prepare made. `underneath` is called first: what the UI lies over is drawn there.
    void Submit(const std::function<void()>& underneath = {});

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace gl
}  // namespace hush::engine
