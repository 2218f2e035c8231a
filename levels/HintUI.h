#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class Image;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush {

class GlobalValue;

// The distance tag at the key. When enabled it takes the current key and moves its parent there once; then every
// frame the parent faces a point one unit behind the camera, and the tag shows the distance from the camera in whole
// units, picture and text shown only beyond 5 units.
class HintUI final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    [[nodiscard]] engine::SceneObject* Target() const { return target.Get(); }

    engine::Handle<engine::SceneObject> camera;
    engine::Handle<GlobalValue> globalValue;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Image> img;

private:
    engine::Handle<engine::SceneObject> target;
};

}  // namespace hush
