#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class Button;
class ComponentType;
class Image;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// The hint button's three looks: first (its `Hint` shown, picture on), arrow (the `Arrow` to the key shown, picture
// off) and hidden (neither; picture and button as they were). The level manager switches them; the first look also
// comes when the button starts.
class ButtonHint final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void ResetUI();
    void ShowArrow();
    void Hide();

    void Start() override;

    engine::Handle<engine::Button> btn;
    engine::Handle<engine::Image> img;
    engine::Handle<engine::SceneObject> Hint;
    engine::Handle<engine::SceneObject> Arrow;
};

}  // namespace hush
