#pragma once

#include "engine/microphone/Microphone.h"
#include "screens/SettingSwitch.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The settings window's switch for echo cancellation: each press turns the engine's canceller on or off, for the
// rest of the run (the engine keeps it across reloads; the headphones popup may set it in its own start).
class EchoCancellationSwitch final : public SettingSwitch {
public:
    static constexpr const char* OnText = "Echo cancellation: on";
    static constexpr const char* OffText = "Echo cancellation: off";

    static void Register(engine::ComponentType& type);

    EchoCancellationSwitch() : SettingSwitch(OnText, OffText) {}
    void Initialize(engine::Microphone& microphone);

private:
    friend class SettingSwitch;
    [[nodiscard]] bool HasSetting() const override { return _microphone != nullptr; }
    [[nodiscard]] bool IsOn() const override { return _microphone->IsEchoCancellationOn(); }
    void SetOn(bool on) override { _microphone->SetEchoCancellation(on); }

    engine::Microphone* _microphone = nullptr;
};

}  // namespace hush
