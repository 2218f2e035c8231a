#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/input/Key.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The desktop's shortcut for an on-screen button: when one of its keys goes down, the Button on its object is
// pressed, as a click at its centre would press it (so not while the button is hidden, not interactable, or
// covered there by a popup). Content decides what each key does by where it puts one: C and Ctrl on the duck
// button, Escape on the settings button, E on the action button.
class ButtonKeys final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    // Key names as the input layer reads them ("C", "LeftControl", "Escape").
    std::vector<std::string> Keys;

    void Awake() override;
    void Update() override;

private:
    std::vector<engine::Key> _keys;
};

}  // namespace hush
