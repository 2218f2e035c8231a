#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/microphone/Microphone.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The settings window's switch for echo cancellation: each press turns the engine's canceller on or off, for the
// rest of the run (the engine keeps it across reloads), and the label says which it is now.
class EchoCancellationSwitch final : public engine::Component {
public:
    static constexpr const char* OnText = "Echo cancellation: on";
    static constexpr const char* OffText = "Echo cancellation: off";

    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _button;
    engine::Handle<engine::Text> _label;

    void Initialize(engine::Microphone& microphone);
    void Toggle();

    void Start() override;

private:
    void ShowState();

    engine::Microphone* _microphone = nullptr;
    engine::Subscription _clicked;
};

}  // namespace hush
