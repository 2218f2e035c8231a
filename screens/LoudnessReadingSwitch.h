#pragma once

#include "core/ILoudnessReading.h"
#include "screens/SettingSwitch.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The settings window's switch for the reading with no blind spot (off for a new player, kept between runs): on,
// the loudness of a step is the loudest window of everything heard since the step before, so a clap between two
// steps is never missed.
class LoudnessReadingSwitch final : public SettingSwitch {
public:
    static constexpr const char* OnText = "Catch short sounds: on";
    static constexpr const char* OffText = "Catch short sounds: off";

    static void Register(engine::ComponentType& type);

    LoudnessReadingSwitch() : SettingSwitch(OnText, OffText) {}
    void Initialize(ILoudnessReading& reading);

private:
    friend class SettingSwitch;
    [[nodiscard]] bool HasSetting() const override { return _reading != nullptr; }
    [[nodiscard]] bool IsOn() const override { return _reading->IsPeakReading(); }
    void SetOn(bool on) override { _reading->SetPeakReading(on); }

    ILoudnessReading* _reading = nullptr;
};

}  // namespace hush
