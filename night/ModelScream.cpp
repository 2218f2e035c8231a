#include "night/ModelScream.h"

#include "engine/ComponentRegistry.h"

namespace hush {

void ModelScream::Register(engine::AssetType& type) {
    type.Field("IsScreamWithEntity", &ModelScream::IsScreamWithEntity);
    type.Field("GameEntityTemplate", &ModelScream::GameEntityTemplate);
    type.Field("IsScreamWithWindow", &ModelScream::IsScreamWithWindow);
    type.Field("GameEntityWindowScream", &ModelScream::GameEntityWindowScream);
    // A scare that asks for a part it does not name would do nothing at its release: refused at load instead.
    type.Validate<ModelScream>([](const ModelScream& model) {
        if (model.IsScreamWithEntity && !model.GameEntityTemplate)
            engine::ThrowFieldError("field 'GameEntityTemplate' must name a creature template while "
                                    "'IsScreamWithEntity' is set");
        if (model.IsScreamWithWindow && !model.GameEntityWindowScream)
            engine::ThrowFieldError("field 'GameEntityWindowScream' must name a window template while "
                                    "'IsScreamWithWindow' is set");
    });
}

}  // namespace hush
