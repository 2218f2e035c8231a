/*
 * Prepares an engine to run the game, before its app container is started and a scene is loaded.
 * RegisterGame fills the engine's component registry, picture library and mixer, partly through
 * the player, night, level and screens modules' own functions, then queues two app-wide
 * installers. Those do nothing until the engine runs them: the session installer then binds the
 * launch options and the objects that must outlive a scene, and the services installer follows.
 * What belongs to a single scene is left to GameInstaller and LevelInstaller, which are registered
 * here as components.
 */
#include "composition/GameRegistration.h"

#include <memory>

#include "audio_input/EchoCanceler.h"
#include "audio_input/LoudnessTraceFile.h"
#include "audio_input/MicrophoneCalibration.h"
#include "audio_input/MicrophoneDevicePicker.h"
#include "audio_input/MicrophoneLostPopup.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/MicrophoneLoudnessInfo.h"
#include "audio_input/SensetiveMicro.h"
#include "audio_input/SessionFlags.h"
#include "audio_input/SliderMicrophone.h"
#include "audio_input/UseHeadphonesPopup.h"
#include "audio_input/UseMicrophonePopup.h"
#include "composition/GameInstaller.h"
#include "composition/LevelInstaller.h"
#include "composition/ServicesInstaller.h"
#include "core/BootWatchdog.h"
#include "core/DebugOnly.h"
#include "core/FactoryGameObject.h"
#include "core/Game.h"
#include "core/IAdsService.h"
#include "core/IAnalyticService.h"
#include "core/IDie.h"
#include "core/LaunchOptions.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/PictureLibrary.h"
#include "levels/LevelRegistration.h"
#include "night/NightPictures.h"
#include "night/NightRegistration.h"
#include "outcome/IncreaseSpeedBonus.h"
#include "outcome/InterstitialEveryTime.h"
#include "outcome/LoseScreen.h"
#include "outcome/LoudnessChartView.h"
#include "outcome/NotAvailableRewardHandler.h"
#include "outcome/TimerHandler.h"
#include "outcome/Win.h"
#include "outcome/WinScreen.h"
#include "player/Player.h"
#include "player/PlayerPictures.h"
#include "player/PlayerRegistration.h"
#include "screens/EchoCancellationSwitch.h"
#include "screens/LoudnessReadingSwitch.h"
#include "screens/ScreensPictures.h"
#include "screens/Setting.h"
#include "screens/SettingWindow.h"
#include "screens/Settings.h"
#include "services/Banner.h"

namespace hush {

namespace {

// What the whole run shares, whatever scene is loaded: made once, kept across reloads of the game scene.
class SessionInstaller final : public engine::IInstaller {
public:
    // Takes a copy, because the installer is handed to the engine and outlives the call that made
    // it; the caller's options may be a temporary, as in the short RegisterGame.
    explicit SessionInstaller(const LaunchOptions& launch) : _launch(launch) {}
    void InstallBindings(engine::Container& container) override {
        container.Bind<LaunchOptions>().FromInstance(_launch);
        // Bound here and not in GameInstaller, whose container belongs to one scene: there the
        // flags would start afresh with every reload.
        container.Bind<MicrophoneSessionFlags>().FromNew();
        container.Bind<HeadphonesSessionFlag>().FromNew();
        container.Bind<EchoCanceler>().FromNew();
        // The run's loudness trace file, written by every game of the run.
        container.Bind<LoudnessTraceFile>().FromNew();
    }

private:
    LaunchOptions _launch;
};

}  // namespace

// For callers with no launch options of their own, such as the render benchmark: the run gets a
// default-constructed LaunchOptions.
void RegisterGame(engine::Engine& engine) { RegisterGame(engine, LaunchOptions{}); }

// Call it after the platform's installer has been added and before StartAppContainer, the order
// the render benchmark follows.
void RegisterGame(engine::Engine& engine, const LaunchOptions& launch) {
    engine::ComponentRegistry& registry = engine.Components();
    registry.Register<BootWatchdog>("BootWatchdog");
    registry.Register<DebugOnly>("DebugOnly");
    registry.Register<GameInstaller>("GameInstaller");
    registry.Register<Game>("Game");
    registry.Register<Banner>("Banner");
    RegisterPlayerComponents(registry);
    RegisterNightComponents(registry);
    registry.Register<MicrophoneLoudnessHandler>("MicrophoneLoudnessHandler");
    registry.Register<SliderMicrophone>("SliderMicrophone");
    registry.Register<SensetiveMicro>("SensetiveMicro");
    registry.Register<UseMicrophonePopup>("UseMicrophonePopup");
    registry.Register<UseHeadphonesPopup>("UseHeadphonesPopup");
    registry.Register<MicrophoneLostPopup>("MicrophoneLostPopup");
    registry.Register<MicrophoneDevicePicker>("MicrophoneDevicePicker");
    registry.Register<MicrophoneCalibration>("MicrophoneCalibration");
    registry.Register<SettingWindow>("SettingWindow");
    registry.Register<Setting>("Setting");
    registry.Register<Settings>("Settings");
    registry.Register<TimerHandler>("TimerHandler");
    registry.Register<Win>("Win");
    registry.Register<WinScreen>("WinScreen");
    registry.Register<LoseScreen>("LoseScreen");
    registry.Register<NotAvailableRewardHandler>("NotAvailableRewardHandler");
    registry.Register<IncreaseSpeedBonus>("IncreaseSpeedBonus");
    registry.Register<InterstitialEveryTime>("InterstitialEveryTime");
    registry.Register<EchoCancellationSwitch>("EchoCancellationSwitch");
    registry.Register<LoudnessReadingSwitch>("LoudnessReadingSwitch");
    registry.Register<LoudnessChartView>("LoudnessChartView");
    registry.Register<LevelInstaller>("LevelInstaller");
    RegisterLevelComponents(registry);
    RegisterPlayerPictures(engine.Pictures());
    RegisterScreensPictures(engine.Pictures());
    RegisterNightPictures(engine.Pictures());

    // The game's mix: the effects under the master, each with its volume exposed in decibels.
    engine::AudioMixer& mixer = engine.Mixer();
    // The group's presence marks the mix as already set up, so a mixer that has "Effects" gets
    // neither a second group nor its volumes exposed again. The check covers the mixer only; the
    // registrations above run on every call.
    if (!mixer.FindGroup("Effects")) {
        // Added before its volume is exposed, since ExposeVolume refers to the group by name.
        // "Master" is not added here, so the mixer has to have it already.
        mixer.AddGroup("Effects");
        mixer.ExposeVolume(Settings::MasterVolumeParameter, "Master");
        mixer.ExposeVolume(Settings::EffectsVolumeParameter, "Effects");
    }
    // Assets, not components: GameInstaller holds its FactoryGameEntity as a shared pointer and
    // not as a handle to something in the scene.
    registry.RegisterAsset<FactoryGameEntity>("FactoryGameEntity");
    registry.RegisterAsset<FactoryWindow>("FactoryWindow");

    // The session's bindings go in ahead of the services', the order the header promises.
    engine.AddAppInstaller(std::make_unique<SessionInstaller>(launch));
    engine.AddAppInstaller(std::make_unique<ServicesInstaller>());
}

}  // namespace hush
