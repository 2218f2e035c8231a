/*
 * Checks how night falls and what the sky, the fog and the sounds do then. Walking time outside
 * the pause adds up until night falls, once; from then on the look turns over 15 s, even while the
 * player stands or the game is paused. The render settings belong to the engine and not to a
 * scene, so a new day has to overwrite what they held. The sound tests wire a handler to three
 * sources and a fake settings window, raise that window's events and let night fall, then check
 * which source plays and how loud.
 */
#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderSettings.h"
#include "night/SoundHandler.h"
#include "tests/game/night/NightScene.h"

namespace hush {
namespace {

using testing::NightScene;
using testing::NightWorld;

class TimeDayTest : public NightScene {};

TEST_F(TimeDayTest, OnlyWalkingOutsideThePauseBringsTheNight) {
    struct Case {
        const char* Name;
        int SecondToNight;
        std::function<void(NightWorld&)> Play;
        bool Night;
    };
    const Case cases[] = {
        {"standing still for ten minutes", 30, [](NightWorld& t) { t.Walk(600.f, false); }, false},
        {"walking while paused", 30,
         [](NightWorld& t) {
             // Twice the 30 s the day needs, so a pause that merely slowed the clock would be
             // caught as well.
             t.Walker->Paused = true;
             t.Walk(60.f);
         },
         false},
        {"29.9 s of walking", 30, [](NightWorld& t) { t.Walk(29.9f); }, false},
        {"20 s, a minute's stand, 10 s", 30,
         [](NightWorld& t) {
             // 20 + 10 s of walking reach 30 exactly; the minute between them must neither add to
             // the count nor reset it.
             t.Walk(20.f);
             t.Walk(60.f, false);
             t.Walk(10.f);
         },
         true},
        {"night at 0 comes with the first walking step", 0, [](NightWorld& t) { t.Walk(0.02f); }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        // Each case gets its own world, because night falls once and the clock keeps what it has
        // counted.
        NightWorld scene;
        scene.Load();
        // The length of the day is changed after Load but before the first step, so no time has
        // been counted yet.
        testing::SetField(*scene.Day, "_secondToNight", each.SecondToNight);
        each.Play(scene);
        EXPECT_EQ(scene.Day->IsNight(), each.Night);
        // Night is checked both as a state and as a message, so a nightfall that sets one without
        // the other fails.
        EXPECT_EQ(scene.Count("OnNight"), each.Night ? 1 : 0);
    }
}

TEST_F(TimeDayTest, NightFallsOnceAndTurnsTheLookOverFifteenSeconds) {
    Load();
    int raised = 0;
    const engine::Subscription counted = Day->OnNight.Subscribe([&] { ++raised; });
    // One step short of 30 s. The sum of many float steps is compared with a tolerance, while the
    // 0 after nightfall is an assignment and compared exactly.
    Walk(29.98f);
    EXPECT_FALSE(Day->IsNight());
    EXPECT_NEAR(Day->FixedTime(), 29.98f, 1e-3f);
    Walk(0.02f);
    EXPECT_TRUE(Day->IsNight());
    EXPECT_EQ(Day->FixedTime(), 0.f);
    // Twice the day's length and four times the 15 s turn, so a second nightfall or an unfinished
    // look would show.
    Walk(60.f);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Count("OnNight"), 1);
    const engine::RenderSettings& look = engine.GetRenderSettings();
    EXPECT_EQ(look.Skybox.GetColor(engine::RenderSettings::SkyTint), TimeDay::NightSkyTint);
    EXPECT_EQ(look.FogColor, TimeDay::NightFogColor);
    EXPECT_FLOAT_EQ(look.FogDensity, 0.25f);
}

TEST_F(TimeDayTest, TheLookDarkensWhilePausedAndStandingToo) {
    Load();
    Walk(30.f);
    ASSERT_TRUE(Day->IsNight());
    Walker->Paused = true;
    // Half of the 15 s turn, spent both paused and standing.
    Walk(7.5f, false);
    // OutQuad at one half is 1 - 0.5 * 0.5 = 0.75, which gives a density of about 0.2. A straight
    // line would give 0.15, well outside the tolerance.
    const float density = engine.GetRenderSettings().FogDensity;
    // OutQuad half way: three quarters of the way from 0.05 to 0.25.
    EXPECT_NEAR(density, 0.05f + 0.75f * 0.2f, 0.01f);
}

TEST_F(TimeDayTest, ItsCreationBringsTheDayBackWhateverTheSharedSkyHeld) {
    // Set before Load, this plays the part of an earlier night that left its tint in the shared
    // settings.
    engine.GetRenderSettings().Skybox.SetColor(engine::RenderSettings::SkyTint, TimeDay::NightSkyTint);
    Load();
    const engine::RenderSettings& look = engine.GetRenderSettings();
    EXPECT_EQ(look.Skybox.GetColor(engine::RenderSettings::SkyTint), TimeDay::DaySkyTint);
    EXPECT_EQ(look.FogColor, TimeDay::DayFogColor);
    EXPECT_FLOAT_EQ(look.FogDensity, 0.05f);
    EXPECT_EQ(Count("Time day"), 1);
}

// The settings window's two events, raised by the test.
class FakeSettingWindow final : public engine::Component, public ISettingWindow {
public:
    [[nodiscard]] engine::Sink<> OnEnableSetting() override { return engine::Sink(Opened); }
    [[nodiscard]] engine::Sink<> OnDisableSetting() override { return engine::Sink(Closed); }
    engine::Event<> Opened;
    engine::Event<> Closed;
};

class SoundHandlerTest : public NightScene {
protected:
    // Load runs Configure at once, inside this constructor. The pointers below already hold their
    // null initial values by then, so what Configure stores in them stays.
    SoundHandlerTest() {
        Configure = [this](engine::Scene& scene) {
            auto source = [&](const char* name, bool loop) {
                auto& audio = scene.CreateObject(name).AddComponent<engine::AudioSource>();
                // A looping clip does not run out by itself, and with play on awake turned off a
                // source is heard only once something starts it.
                audio.SetClip(engine::AudioClip::Create(name, 20.f));
                audio.SetLoop(loop);
                audio.SetPlayOnAwake(false);
                return &audio;
            };
            Background = source("Background", true);
            Music = source("Music", true);
            Siren = source("Siren", true);
            Window = &scene.CreateObject("Settings").AddComponent<FakeSettingWindow>();
            // The handler is added after the sources and the window, because its handles are made
            // from them.
            auto& handler = scene.CreateObject("SoundHandler").AddComponent<SoundHandler>();
            handler._backgroundSound = engine::MakeHandle(Background);
            handler._musicSetting = engine::MakeHandle(Music);
            handler._siren = engine::MakeHandle(Siren);
            handler._settingWindow = Window->HandleAs<ISettingWindow>();
        };
        Load();
    }
    engine::AudioSource* Background = nullptr;
    engine::AudioSource* Music = nullptr;
    engine::AudioSource* Siren = nullptr;
    FakeSettingWindow* Window = nullptr;
};

TEST_F(SoundHandlerTest, TheSettingsWindowSwapsTheBackgroundForMusic) {
    Window->Opened.Raise();
    EXPECT_FALSE(Background->IsPlaying());
    EXPECT_TRUE(Music->IsPlaying());
    // One second passes with the window open. A background that had gone on running silently would
    // be past 0 when it is heard again.
    Steps(50);
    Window->Closed.Raise();
    EXPECT_TRUE(Background->IsPlaying());
    EXPECT_EQ(Background->Time(), 0.f) << "from the start of its clip";
    EXPECT_FALSE(Music->IsPlaying());
}

TEST_F(SoundHandlerTest, NightFadesTheBackgroundAndTheSirenOutlastsTheSettingsWindow) {
    // Closing a window that was never opened starts the background, so there is a playing sound
    // for the night to fade.
    Window->Closed.Raise();
    Walk(30.f);
    EXPECT_TRUE(Siren->IsPlaying()) << "the siren starts at once";
    Walk(5.f, false);
    Window->Opened.Raise();
    EXPECT_FALSE(Background->IsPlaying());
    Window->Closed.Raise();
    EXPECT_TRUE(Background->IsPlaying());
    // Reopening and closing restarts the clip but must not touch the fade: 5 s after nightfall the
    // volume lies strictly between full and silent.
    const float halfway = Background->Volume();
    EXPECT_GT(halfway, 0.f);
    EXPECT_LT(halfway, 1.f);
    // 20 s have now passed since nightfall, all of the last 15 of them standing, so the fade does
    // not depend on walking.
    Walk(15.f, false);
    Window->Opened.Raise();
    Window->Closed.Raise();
    EXPECT_EQ(Background->Volume(), 0.f) << "silent once the fade is over, playing or not";
    EXPECT_TRUE(Siren->IsPlaying());
}

}  // namespace
}  // namespace hush
