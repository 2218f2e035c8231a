#pragma once

#include "core/ISettingWindow.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class AudioSource;
class ComponentType;
}  // namespace hush::engine

namespace hush {

class TimeDay;

// The ambience: the background sound during play, music while the settings window is open, and at nightfall the
// background fading out over 15 s while a siren starts.
class SoundHandler final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Initialize(TimeDay& timeDay);

    void OnEnableSetting();
    void OnDisableSetting();
    void OnNight();

    engine::Handle<engine::AudioSource> _backgroundSound;
    engine::Handle<engine::AudioSource> _musicSetting;
    engine::Handle<ISettingWindow> _settingWindow;
    engine::Handle<engine::AudioSource> _siren;

private:
    TimeDay* _timeDay = nullptr;
    // Dropped with the component: a destroyed ambience is never called back.
    engine::Subscription _night;
    engine::Subscription _settingOpened;
    engine::Subscription _settingClosed;
};

}  // namespace hush
