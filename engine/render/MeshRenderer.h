#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRef.h"

namespace hush::engine {

class ComponentType;

// Draws a mesh at its object's placement: a procedural shape or a glTF file, sized and offset in the object's own
// space (so a box can match its collider without scaling the object), painted with a material tinted by Color.
class MeshRenderer final : public Component {
public:
    static void Register(ComponentType& type);

    engine::MeshRef Mesh;
    // Null draws a plain grey surface.
    std::shared_ptr<engine::Material> Material;
    // Multiplies the material's colour: one material, many shades.
    engine::Color Color = engine::Color::White();
    // The mesh's scale and offset in the object's space, before the object's own placement.
    glm::vec3 Size{1.f, 1.f, 1.f};
    glm::vec3 Center{0.f, 0.f, 0.f};

    // Mesh space to world space.
    [[nodiscard]] glm::mat4 LocalToWorld() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorldEntry<MeshRenderer> _entry;
};

}  // namespace hush::engine
