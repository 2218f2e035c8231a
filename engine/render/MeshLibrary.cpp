/*
 * Turns a mesh name into shared, read-only mesh data. Get looks among the meshes already made,
 * then among the shapes, and last takes the name as a glTF path under the content root.
 */
#include "engine/render/MeshLibrary.h"

#include <array>
#include <utility>

#include "engine/render/GltfMesh.h"

namespace hush::engine {

namespace {

using Maker = MeshData (*)();

// The lambdas are needed because default arguments are not part of a function's type:
// MakeSphereMesh itself does not convert to a Maker.
const std::array<std::pair<std::string_view, Maker>, 6> Primitives = {{
    {"Box", [] { return MakeBoxMesh(); }},
    {"Plane", [] { return MakePlaneMesh(); }},
    {"Quad", [] { return MakeQuadMesh(); }},
    {"Sphere", [] { return MakeSphereMesh(); }},
    {"Capsule", [] { return MakeCapsuleMesh(); }},
    {"Cylinder", [] { return MakeCylinderMesh(); }},
}};

std::string PrimitiveList() {
    std::string list;
    for (const auto& [name, make] : Primitives) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

}  // namespace

bool MeshLibrary::IsPrimitive(std::string_view name) {
    for (const auto& [primitive, make] : Primitives) {
        if (primitive == name) return true;
    }
    return false;
}

std::shared_ptr<const MeshData> MeshLibrary::Get(std::string_view name) {
    if (const auto made = _made.find(name); made != _made.end()) return made->second;
    std::shared_ptr<const MeshData> mesh;
    for (const auto& [primitive, make] : Primitives) {
        if (primitive != name) continue;
        MeshData made = make();
        made.Weld();
        mesh = std::make_shared<const MeshData>(std::move(made));
    }
    if (!mesh) {
        const std::filesystem::path relative(name);
        const std::string extension = relative.extension().string();
        if (extension != ".gltf" && extension != ".glb")
            throw MeshError("mesh '" + std::string(name) + "' is neither a shape (" + PrimitiveList() +
                            ") nor a glTF file (.gltf, .glb)");
        // Joining an absolute path would replace the content root altogether. Normalising first
        // also catches a climb further in: "meshes/../../a.gltf" becomes "../a.gltf".
        if (relative.is_absolute() || relative.lexically_normal().string().starts_with(".."))
            throw MeshError("mesh '" + std::string(name) + "' is not a file inside the content folder");
        mesh = std::make_shared<const MeshData>(ReadGltfMesh(_contentRoot / relative));
    }
    // Reached only on success, so a name that threw is not remembered and is tried afresh next
    // time.
    _made.emplace(std::string(name), mesh);
    return mesh;
}

}  // namespace hush::engine
