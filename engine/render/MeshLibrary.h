#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/MeshData.h"

namespace hush::engine {

// Every mesh a run can draw, by name: the procedural shapes ("Box", "Plane", "Quad", "Sphere", "Capsule",
// "Cylinder") and glTF files under the content folder ("meshes/lantern.gltf", ".glb"). Each is made or read once,
// on first use, and kept for the run. Owned by the engine; main thread only.
class MeshLibrary {
public:
    explicit MeshLibrary(std::filesystem::path contentRoot) : _contentRoot(std::move(contentRoot)) {}

    [[nodiscard]] static bool IsPrimitive(std::string_view name);

    // Throws MeshError saying why there is no such mesh.
    [[nodiscard]] std::shared_ptr<const MeshData> Get(std::string_view name);

private:
    std::filesystem::path _contentRoot;
    std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> _made;
};

}  // namespace hush::engine
