/*
 * Drives the booted game scene through its hub: losses, wins, pauses, extra lives and restarts are
 * called directly, then checked against the hub's state, the player's death flag and the log. The
 * fixture notes hub events and analytics events in one list, so their order relative to each other
 * can be compared. The last test leaves the booted scene aside and builds a LoseHandler by hand
 * with two recording mortals, to show whom it kills and how often.
 */
#include <gtest/gtest.h>

#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "tests/support/CodeBuiltGame.h"

namespace hush {
namespace {

// The hub in a booted game scene, with a journal of its events beside the mortal's.
class GameHub : public testing::CodeBuiltGame {
protected:
    // Whatever booting sent or logged is dropped first, so the tests can compare whole lists
    // instead of searching them.
    void SetUp() override {
        BootIntoGame();
        analytics.Sent.clear();
        log.Lines.clear();
        Game& game = TheGame();
        _subscriptions.push_back(game.OnWinGame().Subscribe([this] { Note("OnWinGame"); }));
        _subscriptions.push_back(game.OnLoseGame().Subscribe([this] { Note("OnLoseGame"); }));
        _subscriptions.push_back(game.OnRestarGameWithSetting().Subscribe([this] { Note("OnRestarGameWithSetting"); }));
        _subscriptions.push_back(
            game.OnRestartGame().Subscribe([this](bool isWin) { Note(isWin ? "OnRestartGame(true)" : "OnRestartGame(false)"); }));
        // The "sdk:" prefix tells an analytics event from a hub event in the shared list. A loss
        // therefore reads "sdk:lose_game", "OnLoseGame": sent first, raised second.
        analytics.OnSent = [this](std::string_view name) { Note("sdk:" + std::string(name)); };
    }

    void Note(const std::string& what) { events.push_back(what); }

    std::vector<std::string> events;

private:
    std::vector<engine::Subscription> _subscriptions;
};

TEST_F(GameHub, ALossAnExtraLifeAndASecondLossKillThePlayerOncePerLoss) {
    TheGame().LoseGame();
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_TRUE(ThePlayer().IsDead());
    TheGame().ExtraLife();
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_FALSE(ThePlayer().IsDead());
    // This loss kills again because the extra life ended the first one; without it the player
    // would not die a second time.
    TheGame().LoseGame();
    EXPECT_TRUE(ThePlayer().IsDead());

    EXPECT_EQ(events, (std::vector<std::string>{"sdk:lose_game", "OnLoseGame", "sdk:lose_game", "OnLoseGame"}))
        << "an extra life raises nothing and sends nothing";
}

TEST_F(GameHub, TwoLossesInARowKillOnceButReportTwice) {
    TheGame().LoseGame();
    TheGame().LoseGame();
    EXPECT_TRUE(ThePlayer().IsDead());
    EXPECT_EQ(events, (std::vector<std::string>{"sdk:lose_game", "OnLoseGame", "sdk:lose_game", "OnLoseGame"}));
    // Each loss logs its analytics event and a pause, the second one too, although the game is
    // already paused. Only the death is held back on a repeat.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Event ::: lose_game", "PauseGame", "Event ::: lose_game",
                                                 "PauseGame"}));
}

TEST_F(GameHub, AnExtraLifeWhileNotLostOnlyUnpauses) {
    TheGame().ExtraLife();
    EXPECT_FALSE(ThePlayer().IsDead());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"UnPauseGame"}));
}

TEST_F(GameHub, PauseIsAFlagNotACounterAndLeavesTheClocksAlone) {
    const float timeScale = engine.GetTime().TimeScale();
    TheGame().PauseGame();
    TheGame().PauseGame();
    EXPECT_TRUE(TheGame().IsPause());
    const double before = engine.GetTime().TimeSinceStart();
    Frames(3);
    EXPECT_GT(engine.GetTime().TimeSinceStart(), before) << "game time runs on while paused";
    EXPECT_EQ(engine.GetTime().TimeScale(), timeScale);
    // One unpause undoes two pauses; a counter would still stand at one here.
    TheGame().UnPauseGame();
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"PauseGame", "PauseGame", "UnPauseGame"}));
}

TEST_F(GameHub, WinIsNotGuarded) {
    TheGame().WinGame();
    TheGame().WinGame();
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_EQ(events, (std::vector<std::string>{"sdk:win_game", "OnWinGame", "sdk:win_game", "OnWinGame"}));
    EXPECT_FALSE(ThePlayer().IsDead());
}

TEST_F(GameHub, RestartWithSettingRaisesItsEventThenRestartsInOrder) {
    TheGame().RestartGameWithSetting(true);
    EXPECT_EQ(events, (std::vector<std::string>{"OnRestarGameWithSetting", "sdk:restart_game", "OnRestartGame(true)"}));
    EXPECT_TRUE(engine.Scenes().IsLoadPending());
    // The restart only requests the load, and this frame carries it out. The new hub has none of
    // this fixture's subscriptions, so its start is heard through the analytics hook.
    Frames(1);
    EXPECT_EQ(events.back(), "sdk:start_game") << "the reloaded scene's hub starts a new game";
}

TEST_F(GameHub, UnpausingWhileLostClearsOnlyThePause) {
    TheGame().LoseGame();
    TheGame().UnPauseGame();
    auto* loseHandler = engine.ActiveScene()->GetContainer().TryResolve<LoseHandler>();
    ASSERT_NE(loseHandler, nullptr);
    EXPECT_TRUE(loseHandler->IsLose());
}

TEST_F(GameHub, RestartGivesTheNewSceneItsOwnPauseAndLoseHandler) {
    engine::Container& first = engine.ActiveScene()->GetContainer();
    // These addresses are kept for comparison only and must not be dereferenced after the restart,
    // when the scene they came from has been replaced.
    Pause* firstPause = &first.Resolve<Pause>();
    LoseHandler* firstLoseHandler = &first.Resolve<LoseHandler>();
    TheGame().LoseGame();
    TheGame().RestartGame(false);
    Frames(1);

    engine::Container& second = engine.ActiveScene()->GetContainer();
    EXPECT_NE(&second.Resolve<Pause>(), firstPause);
    EXPECT_NE(&second.Resolve<LoseHandler>(), firstLoseHandler);
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_FALSE(second.Resolve<LoseHandler>().IsLose());
}

// A mortal that notes what happens to it.
class Mortal final : public IDie {
public:
    explicit Mortal(std::vector<std::string>& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void Die() override { _journal.push_back(_name + ".Die"); }
    void ExtraLife() override { _journal.push_back(_name + ".ExtraLife"); }

private:
    // Shared by reference between mortals, so that one list shows the order across them; the
    // journal has to outlive them.
    std::vector<std::string>& _journal;
    std::string _name;
};

TEST(LoseHandler, MortalsDieOncePerLossInListOrder) {
    std::vector<std::string> journal;
    Mortal first(journal, "first");
    Mortal second(journal, "second");
    const std::vector<IDie*> mortals{&first, &second};
    engine::Engine engine;
    engine::Scene scene(engine, "Game", &engine.AppContainer());
    Game& hub = scene.CreateObject("Game").AddComponent<Game>();
    auto& microphone = scene.CreateObject("Microphone").AddComponent<MicrophoneLoudnessHandler>();
    LoseHandler handler(microphone, hub, hub);

    handler.LoseGame(mortals);
    handler.LoseGame(mortals);
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Die", "second.Die"})) << "no second death for one loss";
    handler.ExtraLife();
    handler.LoseGame(mortals);
    // No ".ExtraLife" entry appears: the handler's extra life ends the loss without calling the
    // mortals of the list.
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Die", "second.Die", "first.Die", "second.Die"}));
}

}  // namespace
}  // namespace hush
