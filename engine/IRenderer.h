#pragma once

namespace hush::engine {

class Gui;
class Scene;
struct Picture;

// Draws a composed scene at the end of a frame. Headless runs and tests use the null renderer, which does
// nothing and costs nothing.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    // The scene's picture, after the frame's late updates and deferred destruction.
    virtual void Render(Scene& scene) = 0;
    // The UI over it made ready, after the frame's GUI pass: the scene's UI model and the pass's overlay labels.
    virtual void PrepareUi(Scene& /*scene*/, const Gui& /*gui*/) {}
    // The UI PrepareUi made ready, drawn over the picture (a window shows the last frame between the two).
    virtual void RenderUi() {}
    // The last frame drawn, as it is shown; false when this renderer draws nothing.
    [[nodiscard]] virtual bool Capture(Picture& /*picture*/) { return false; }
    // Whether anything is drawn at all: what only moves for the picture (see Animator::OnlyWhileDrawn) waits if not.
    [[nodiscard]] virtual bool DrawsPicture() const { return true; }
};

class NullRenderer final : public IRenderer {
public:
    void Render(Scene& /*scene*/) override {}
    [[nodiscard]] bool DrawsPicture() const override { return false; }
};

}  // namespace hush::engine
