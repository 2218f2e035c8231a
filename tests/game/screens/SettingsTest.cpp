/*
 * Checks the Settings panel of a level on a real engine with fake SDKs: volume and music are read
 * back as mixer parameters in decibels, and the panel's visibility as the time scale. The scene
 * holds one inactive panel, and the tests call its methods directly or switch the object on and
 * off. The cursor lock is static and works on the engine alone.
 */
#include <gtest/gtest.h>

#include "composition/GameRegistration.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioMixer.h"
#include "screens/Settings.h"
#include "tests/support/FakeSdks.h"

namespace hush {
namespace {

class LevelSettings : public ::testing::Test {
protected:
    LevelSettings() {
        engine.AddAppInstaller(std::make_unique<testing::FakePlatformInstaller>(analytics, ads));
        RegisterGame(engine);
        engine.Scenes().Register("Level", [](engine::Scene& scene) {
            engine::SceneObject& panel = scene.CreateObject("SettingsPanel");
            // The panel starts hidden, so time runs normally until a test shows it. Its methods
            // are still called through Panel() while it is inactive.
            panel.SetActive(false);
            panel.AddComponent<Settings>().Mixer = "Effects";
        });
        engine.Scenes().LoadSceneNow("Level");
    }
    Settings& Panel() { return *engine.ActiveScene()->FindComponent<Settings>(); }
    float Parameter(const char* name) {
        // The starting value lies far outside the expected range, so a lookup that writes nothing
        // cannot pass for a real reading.
        float decibels = 1234.f;
        EXPECT_TRUE(engine.Mixer().GetFloat(name, decibels)) << name;
        return decibels;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the fakes handed to
    // its installer still exist.
    testing::FakeAnalyticsSdk analytics;
    testing::FakeAdsSdk ads;
    engine::Engine engine;
};

TEST_F(LevelSettings, TheEffectsVolumeRunsFromSilenceToFullLinearlyInDecibels) {
    // The volume is clamped to 0..1 and mapped as -80 + 80 * volume: 0.25 gives -60, while 3
    // counts as 1 and gives 0.
    const struct {
        float Volume;
        float Decibels;
    } cases[] = {{0.25f, -60.f}, {0.f, -80.f}, {0.5f, -40.f}, {1.f, 0.f}, {3.f, 0.f}, {-1.f, -80.f}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Volume);
        Panel().ChangeVolume(each.Volume);
        EXPECT_FLOAT_EQ(Parameter(Settings::EffectsVolumeParameter), each.Decibels);
    }
}

TEST_F(LevelSettings, MusicIsTheMasterVolumeOnOrOff) {
    Panel().ToggleMusic(false);
    EXPECT_FLOAT_EQ(Parameter(Settings::MasterVolumeParameter), -80.f);
    // As an amplitude -80 dB would be 0.0001, yet the gain has to be exactly 0: the bottom of the
    // range counts as silence.
    EXPECT_FLOAT_EQ(engine.Mixer().Master().Gain(), 0.f);
    Panel().ToggleMusic(true);
    EXPECT_FLOAT_EQ(Parameter(Settings::MasterVolumeParameter), 0.f);
}

TEST_F(LevelSettings, TimeStandsStillWhileThePanelShowsAndTheCursorLocks) {
    Panel().Object().SetActive(true);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.f);
    Panel().Object().SetActive(false);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1.f);

    Settings::SetLockCursor(engine, true);
    EXPECT_FALSE(engine.GetCursor().Visible());
    EXPECT_TRUE(engine.GetCursor().Locked());
    Settings::SetLockCursor(engine, false);
    EXPECT_TRUE(engine.GetCursor().Visible());
    EXPECT_FALSE(engine.GetCursor().Locked());
}

}  // namespace
}  // namespace hush
