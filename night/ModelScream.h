#pragma once

#include "engine/DataAsset.h"
#include "engine/FieldValue.h"

namespace hush::engine {
class AssetType;
}

namespace hush {

// One kind of scare (a data asset, content/assets/<name>.json, type "ModelScream"): a creature that runs from a
// spawn point to its target, a scream window over the view, or the creature followed by its window.
class ModelScream final : public engine::DataAsset {
public:
    static void Register(engine::AssetType& type);

    bool IsScreamWithEntity = true;
    // A creature template (its root carries a GameEntity).
    engine::TemplateRef GameEntityTemplate;
    // Whether a release by the scare sequence shows the window; trigger releases show it whenever it is set.
    bool IsScreamWithWindow = false;
    // A window template (its root carries a Window).
    engine::TemplateRef GameEntityWindowScream;
};

}  // namespace hush
