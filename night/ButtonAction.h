#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Button;
class ComponentType;
}  // namespace hush::engine

namespace hush {

// The on-screen action button: a click runs whatever action the zone the player stands in set last.
class ButtonAction final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    // Replaces the stored action; an empty one makes clicks do nothing.
    void SetCurrentAction(std::function<void()> onClick);

    void OnEnable() override;
    void OnDisable() override;

    engine::Handle<engine::Button> _button;

private:
    void OnClick();

    std::function<void()> _onClick;
    engine::Subscription _clicked;
};

}  // namespace hush
