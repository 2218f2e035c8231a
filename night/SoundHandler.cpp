/*
 * Switches the ambience between background, settings music and siren in answer to events.
 * Initialize has to run first, since it makes the subscriptions: nightfall, and the settings
 * window's opening and closing if there is such a window. The handlers share the background
 * source, which the settings pair stops and restarts while nightfall fades its volume to zero.
 * Each sound is looked up when needed, and an absent one is skipped.
 */
#include "night/SoundHandler.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "night/TimeDay.h"

namespace hush {

void SoundHandler::Register(engine::ComponentType& type) {
    type.Field("_backgroundSound", &SoundHandler::_backgroundSound);
    type.Field("_musicSetting", &SoundHandler::_musicSetting);
    type.Field("_settingWindow", &SoundHandler::_settingWindow);
    type.Field("_siren", &SoundHandler::_siren);
}

void SoundHandler::Initialize(TimeDay& timeDay) {
    _timeDay = &timeDay;
    _night = timeDay.OnNight.Subscribe(this, &SoundHandler::OnNight);
    if (ISettingWindow* window = _settingWindow.Get()) {
        _settingOpened = window->OnEnableSetting().Subscribe(this, &SoundHandler::OnEnableSetting);
        _settingClosed = window->OnDisableSetting().Subscribe(this, &SoundHandler::OnDisableSetting);
    }
}

void SoundHandler::OnEnableSetting() {
    if (engine::AudioSource* background = _backgroundSound.Get()) background->Stop();
    if (engine::AudioSource* music = _musicSetting.Get()) music->Play();
}

void SoundHandler::OnDisableSetting() {
    // From the start of its clip, at whatever volume the night's fade has reached.
    if (engine::AudioSource* background = _backgroundSound.Get()) background->Play();
    if (engine::AudioSource* music = _musicSetting.Get()) music->Stop();
}

void SoundHandler::OnNight() {
    if (engine::AudioSource* background = _backgroundSound.Get()) {
        // The fade's callbacks hold a handle and not the raw pointer: they run long after this
        // method returns, when the source may be gone.
        const engine::Handle<engine::AudioSource> target = _backgroundSound;
        GetEngine().Tweens().To(
            background->Watch(), [target] { return target ? target->Volume() : 0.f; },
            [target](float volume) {
                if (target) target->SetVolume(volume);
            },
            0.f, TimeDay::NightFallSeconds);
    }
    if (engine::AudioSource* siren = _siren.Get()) siren->Play();
}

}  // namespace hush
