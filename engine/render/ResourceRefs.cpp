#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRef.h"
#include "engine/render/PictureFile.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/PictureRef.h"

namespace hush::engine {

PictureRef FieldTraits<PictureRef>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    if (value.is_null()) return {};
    if (!value.is_string()) ThrowFieldError("expects a picture's name, got " + DescribeJson(value));
    PictureRef picture{value.get<std::string>()};
    if (picture.Empty()) return picture;
    // A picture the game makes is there by its name (made when first drawn, so a headless run never makes it); a
    // file is read now, so that a broken one fails the load.
    if (PictureLibrary* pictures = context.Pictures(); pictures && !pictures->IsGenerated(picture.Name)) {
        try {
            (void)pictures->Get(picture.Name);
        } catch (const PictureError& error) {
            ThrowFieldError(std::string("cannot be shown: ") + error.what());
        }
    }
    return picture;
}

MeshRef FieldTraits<MeshRef>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        ThrowFieldError("expects a mesh's name, got " + DescribeJson(value));
    MeshRef mesh{value.get<std::string>()};
    if (MeshLibrary* meshes = context.Meshes()) {
        try {
            (void)meshes->Get(mesh.Name);
        } catch (const MeshError& error) {
            ThrowFieldError(std::string("cannot be drawn: ") + error.what());
        }
    }
    return mesh;
}

}  // namespace hush::engine
