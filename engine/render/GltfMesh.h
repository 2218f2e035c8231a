#pragma once

#include <filesystem>

#include "engine/render/MeshData.h"

namespace hush::engine {

// Reads every triangle of a glTF file (.gltf with its buffers, or .glb) into one mesh: the default scene's nodes
// with their transforms (all meshes when the file names no scene), positions and, where the file has them,
// normals (worked out per face otherwise), the first texture coordinates, vertex colours and each material's base
// colour. glTF's right-handed space is mirrored into the engine's left-handed one (X negated). Throws MeshError
// naming the file and what is wrong with it.
[[nodiscard]] MeshData ReadGltfMesh(const std::filesystem::path& file);

}  // namespace hush::engine
