/*
 * Tests the random player that watches the game's invariants, first inside this process and then
 * in the real binary. MonkeyWorld builds a small engine with one scene, a hub that breaks a rule
 * on purpose and a desktop ads SDK, and its Frames method runs a frame and then Monkey::Check, as
 * the app does. A test breaks one rule, runs a further frame and reads Error and the log. The
 * process tests expect clean exits for three seeds and exit code 3 for an overfull scene.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Monkey.h"
#include "core/IGameHandler.h"
#include "core/IPauseProvider.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

using ::testing::HasSubstr;

// A hub whose lose, unlike the game's, leaves the game running: the fault the monkey must see.
class CarelessHub final : public engine::Component, public IGameHandler, public IPauseProvider {
public:
    using Interfaces = engine::Implements<IGameHandler, IPauseProvider>;

    void WinGame() override {}
    // Raises the event without setting _paused. A test that wants a proper loss has to call
    // PauseGame itself.
    void LoseGame() override { _onLoseGame.Raise(); }
    void RestartGame(bool) override {}
    [[nodiscard]] engine::Sink<> OnWinGame() override { return engine::Sink<>(_onWinGame); }
    [[nodiscard]] engine::Sink<> OnLoseGame() override { return engine::Sink<>(_onLoseGame); }
    [[nodiscard]] engine::Sink<> OnRestarGameWithSetting() override { return engine::Sink<>(_onRestart); }
    void RestartGameWithSetting(bool) override {}
    void ExtraLife() override {}
    void PauseGame() override { _paused = true; }
    void UnPauseGame() override { _paused = false; }
    [[nodiscard]] bool IsPause() const override { return _paused; }

private:
    engine::Event<> _onWinGame;
    engine::Event<> _onLoseGame;
    engine::Event<> _onRestart;
    bool _paused = false;
};

// Binds both of the hub's interfaces to the one component in the scene, so whoever resolves either
// of them reaches the object that the tests drive through Hub().
class HubInstaller final : public engine::Component, public engine::IInstaller {
public:
    void InstallBindings(engine::Container& container) override {
        container.BindInterfacesTo<CarelessHub>().FromComponentInHierarchy();
    }
};

// The house ads of a desktop run, app-wide, where the monkey looks for the ad on screen.
class AdsInstaller final : public engine::IInstaller {
public:
    // Keeps a reference to the owner's pointer, not a copy, so the SDK made during installation
    // ends up in MonkeyWorld. That pointer must outlive this installer.
    explicit AdsInstaller(std::unique_ptr<platform::DesktopAdsSdk>& sdk) : _sdk(sdk) {}
    void InstallBindings(engine::Container& container) override {
        // The SDK needs the engine, which is resolved from the container here, so it cannot be
        // made before the bindings are installed.
        _sdk = std::make_unique<platform::DesktopAdsSdk>(container.Resolve<engine::Engine>(),
                                                         platform::DesktopAdsOptions{});
        // The container gets a reference to an existing object, while ownership stays with the
        // unique_ptr.
        container.BindInterfacesTo<platform::DesktopAdsSdk>().FromInstance(*_sdk);
    }

private:
    std::unique_ptr<platform::DesktopAdsSdk>& _sdk;
};

// One scene with the careless hub, the monkey watching it.
struct MonkeyWorld {
    MonkeyWorld() {
        engine.Log().AddSink(log);
        // Installer and scene have to be registered before the scene is loaded, and the monkey
        // comes last, when there is a hub to watch.
        engine.AddAppInstaller(std::make_unique<AdsInstaller>(ads));
        engine.Scenes().Register("World", [](engine::Scene& scene) {
            scene.CreateObject("Installer").AddComponent<HubInstaller>();
            scene.CreateObject("Hub").AddComponent<CarelessHub>();
        });
        engine.Scenes().LoadSceneNow("World");
        monkey = std::make_unique<Monkey>(engine, 7);
    }
    // The monkey refers to the engine and goes first. The sink is taken out while both the engine
    // and the sink still exist.
    ~MonkeyWorld() {
        monkey.reset();
        engine.Log().RemoveSink(log);
    }
    CarelessHub& Hub() const { return *engine.ActiveScene()->FindComponent<CarelessHub>(); }
    // Frames as the app runs them, until `until` holds or `most` frames have run.
    void Frames(int most, const std::function<bool()>& until = {}) {
        // The condition is tested before each frame, so one that already holds runs none. Without
        // a condition the loop runs exactly `most` frames.
        for (int i = 0; i < most && !(until && until()); ++i) {
            engine.Frame(0.02f);
            monkey->Check();
        }
    }

    // Members are destroyed in reverse order, so the engine goes before the log it writes to and
    // the SDK its container refers to. Moving `engine` up would leave it with dangling references.
    std::unique_ptr<platform::DesktopAdsSdk> ads;
    engine::MemoryLogSink log;
    engine::Engine engine;
    std::unique_ptr<Monkey> monkey;
};

TEST(Monkey, ABrokenInvariantIsAnErrorLineNamingTheSeed) {
    // Each case breaks a single rule in a fresh world and names a part of the message that must
    // follow.
    const struct {
        const char* Name;
        std::function<void(MonkeyWorld&)> Break;
        const char* Error;
    } cases[] = {
        {"a lose that does not pause", [](MonkeyWorld& world) { world.Hub().LoseGame(); },
         "a lose was not followed by the pause"},
        {"an unpause under an ad",
         [](MonkeyWorld& world) {
             auto manager = world.ads->BuildManager(platform::AdsProjectSettings{}, [] {});
             // Loading an ad takes time, so frames are run until it is ready, for at most 200 ×
             // 0.02 = 4 s.
             world.Frames(200, [&] { return manager->IsReady(platform::AdFormat::Rewarded); });
             // The game is paused before the ad is shown, so the later unpause is the one fault in
             // this case. The ASSERT below confirms that nothing was reported up to then.
             world.Hub().PauseGame();
             manager->Show(platform::AdFormat::Rewarded);
             world.Frames(10, [&] { return world.ads->CurrentAd().has_value(); });
             ASSERT_FALSE(world.monkey->Error()) << *world.monkey->Error();
             world.Hub().UnPauseGame();
             world.Frames(1);
         },
         "the game was unpaused while an ad (rewarded) was on screen"},
        {"a scene that fills up",
         [](MonkeyWorld& world) {
             // The scene already holds the installer and the hub, so 20000 more make the 20002 of
             // the message.
             for (std::size_t i = 0; i < Monkey::MaxObjects; ++i) world.engine.ActiveScene()->CreateObject("Leak");
         },
         "the scene 'World' holds 20002 objects, more than 20000"},
        {"time that stands still",
         [](MonkeyWorld& world) {
             world.engine.GetTime().SetTimeScale(0.f);
             // Frames still pass 0.02 s of real time while game time stands still. The bound of
             // 2000 frames is 40 s, enough to cross the 30 s limit, and the loop ends as soon as
             // the error appears.
             world.Frames(2000, [&] { return world.monkey->Error().has_value(); });
         },
         "game time has stood still for 30.0"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        MonkeyWorld world;
        world.Frames(5);
        ASSERT_FALSE(world.monkey->Error()) << "a healthy world breaks nothing";
        each.Break(world);
        // The check comes after a frame, so a rule broken between frames is noticed in this one.
        world.Frames(1);
        ASSERT_TRUE(world.monkey->Error());
        EXPECT_THAT(*world.monkey->Error(), HasSubstr("Monkey (seed 7): at game time "));
        EXPECT_THAT(*world.monkey->Error(), HasSubstr(each.Error));
        ASSERT_FALSE(world.log.Lines.empty());
        EXPECT_EQ(world.log.Lines.back().Level, engine::LogLevel::Error);
        // The log has to end with the same text that Error returns, so a reader of the log alone
        // learns the seed needed to repeat the run.
        EXPECT_EQ(world.log.Lines.back().Text, *world.monkey->Error());
    }
}

TEST(Monkey, ThePausedLoseAndAnUnpauseWithoutAnAdAreFine) {
    MonkeyWorld world;
    // The pause comes before the loss because this hub does not pause on its own. With the game
    // already paused, the monkey has nothing to object to.
    world.Hub().PauseGame();
    world.Hub().LoseGame();
    world.Frames(3);
    world.Hub().UnPauseGame();
    world.Frames(3);
    EXPECT_FALSE(world.monkey->Error());
}

TEST(Monkey, TheMicrophoneBurstsFollowTheSeedAndStayInTheRun) {
    const auto bursts = Monkey::MicrophoneBursts(3, 120.0);
    // Equal seeds must give equal bursts, or a failure could not be replayed from the seed in its
    // message.
    EXPECT_EQ(bursts, Monkey::MicrophoneBursts(3, 120.0));
    EXPECT_NE(bursts, Monkey::MicrophoneBursts(4, 120.0));
    ASSERT_GT(bursts.size(), 6u) << "a burst every few seconds";
    for (std::size_t i = 1; i < bursts.size(); ++i) {
        EXPECT_GE(bursts[i].StartSeconds, bursts[i - 1].StartSeconds);
        EXPECT_LE(bursts[i].Amplitude, 1.f);
    }
    // The bursts are in order, so bounding the next to last bounds those before it as well. The
    // last entry is left free. The size asserted above keeps the index valid.
    EXPECT_LT(bursts[bursts.size() - 2].StartSeconds, 120.0);
}

// The real binary played by the monkey: a minute of game time per seed, every invariant holding.
class MonkeyRun : public testing::HushProcess {};

TEST_F(MonkeyRun, AMinuteOfCarelessPlayBreaksNothing) {
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const std::string prefix = "Monkey (seed " + std::to_string(seed) + "): ";
        EXPECT_EQ(Run("--seconds 60 --monkey " + std::to_string(seed)), 0) << Stderr();
        // Sixty seconds of game time complete one minute, so the progress line appears once. The
        // summary of interstitials is also expected once per run.
        EXPECT_EQ(Lines("log:" + prefix + "minute 1 of game time").size(), 1u);
        EXPECT_EQ(Lines("log:" + prefix + "interstitials ").size(), 1u);
        for (const auto& event : _events) {
            // Events other than log lines may lack a level. value() supplies an empty string for
            // them, where at() would throw.
            EXPECT_NE(event.value("level", ""), "error") << event.dump();
        }
        EXPECT_GE(Lines("scene:Game").size(), 1u);
        EXPECT_GE(Lines("log:PauseGame").size(), 1u) << "the monkey got the game going";
    }
}

TEST_F(MonkeyRun, ABrokenInvariantEndsTheRunAsAFailedScriptDoes) {
    // The scene is changed in a copy of the content, so the files that other tests use stay as
    // they were.
    const auto content = CopyContent();
    nlohmann::json sandbox = nlohmann::json::parse(std::ifstream(content / "scenes" / "joystick_sandbox.json"));
    // A name is enough to make an object. Adding as many as the limit allows, on top of the
    // scene's own, takes the total over it.
    for (std::size_t i = 0; i < Monkey::MaxObjects; ++i) sandbox["objects"].push_back({{"name", "Clutter"}});
    std::ofstream(content / "scenes" / "joystick_sandbox.json", std::ios::trunc) << sandbox.dump();
    EXPECT_EQ(Run("--seconds 5 --monkey 1 --scene JoystickSandbox --content " + content.string()), 3);
    // Game time 0.02 is the first step: the scene is too full from the start, so the run ends long
    // before its 5 seconds.
    EXPECT_THAT(Stderr(), HasSubstr("[error] Monkey (seed 1): at game time 0.02 s: the scene 'JoystickSandbox' holds"));
    EXPECT_EQ(Run("--monkey 1", "[]"), 2) << "the monkey plays alone, without a script";
}

}  // namespace
}  // namespace hush::app
