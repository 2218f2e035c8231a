#pragma once

namespace hush::engine {

class Scene;

// Draws a composed scene at the end of a frame. Headless runs and tests use the null renderer.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void Render(Scene& scene) = 0;
};

class NullRenderer final : public IRenderer {
public:
    void Render(Scene& /*scene*/) override {}
};

}  // namespace hush::engine
