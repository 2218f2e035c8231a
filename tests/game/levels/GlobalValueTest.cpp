/*
 * Runs the level content in simulated time and checks how GlobalValue opens a saved level,
 * switches to the next one and recovers from a loss. A switch has three moments: the finish event
 * at once, the new level after one second, and the save with the end of the fade after two. The
 * tests bracket these moments by stepping to just before and just after them. Parameter tables
 * cover the saved values and the choices on the lose screen, while the remaining tests cover
 * interrupted, repeated and paused switches.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/input/Touch.h"
#include "engine/navigation/Navigation.h"
#include "engine/ui/Slider.h"
#include "levels/ButtonHint.h"
#include "levels/GlobalValue.h"
#include "levels/MurkwellCharacterController.h"
#include "player/CameraController.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

using Strings = std::vector<std::string>;

// One row of the start test: how the save is prepared, and which level, location and label must
// come out of it.
struct SavedLevel {
    const char* Name;
    // Stores the value (or nothing) under "SaveLevel" before the mode starts.
    void (*Store)(engine::Preferences&);
    int Level;
    const char* Location;
    const char* Label;
    bool Warned;
    // A point inside one of that location's walls, open floor in another location.
    glm::vec3 Wall;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const SavedLevel& value, std::ostream* out) { *out << value.Name; }

class GlobalValueStart : public testing::LevelContent, public ::testing::WithParamInterface<SavedLevel> {};

// Only the saved level's location shows, whatever the scene has active, and its key and monster are the current
// ones; a damaged save starts at level 0 and says so.
TEST_P(GlobalValueStart, OpensTheSavedLevelsLocationAloneWithItsLabel) {
    const SavedLevel& saved = GetParam();
    saved.Store(engine.Prefs());
    Start();

    EXPECT_EQ(Global().Level(), saved.Level);
    EXPECT_EQ(LocationName(), saved.Location);
    EXPECT_EQ(ShownLocations(), Strings{saved.Location});
    EXPECT_EQ(LevelLabel(), saved.Label);
    // The added slash makes this a match on the whole root name, so a location whose name merely
    // begins the same way would fail.
    EXPECT_TRUE(Key().Path().starts_with(std::string(saved.Location) + "/"));
    EXPECT_TRUE(Monster().Object().Path().starts_with(std::string(saved.Location) + "/"));
    EXPECT_TRUE(Monster().Agent()->IsOnNavMesh());
    // Two probes belong together: the wall point must miss the mesh, and the open point below must
    // hit it. Without the second, an empty mesh would pass the first.
    EXPECT_FALSE(engine.GetNavigation().SamplePosition(saved.Wall, 0.3f).Hit) << "the mesh is the shown location's";
    EXPECT_TRUE(engine.GetNavigation().SamplePosition({0.f, 0.f, 2.f}, 0.3f).Hit);
    EXPECT_TRUE(Sent("level_").empty()) << "the start sends no level event";
    const bool warned = std::any_of(log.Lines.begin(), log.Lines.end(), [](const engine::LogLine& line) {
        return line.Level == engine::LogLevel::Warning && line.Text.starts_with("GlobalValue: \"SaveLevel\"");
    });
    EXPECT_EQ(warned, saved.Warned);
    // A line that mentions the agent fails the test whatever its log level, unlike the warning
    // check above, which also looks at the level.
    EXPECT_FALSE(std::any_of(log.Lines.begin(), log.Lines.end(), [](const engine::LogLine& line) {
        return line.Text.find("NavMeshAgent") != std::string::npos;
    })) << "every agent finds the mesh it stands on";
}

// The locations repeat every three levels: 7 leaves 1 when divided by 3 and opens the Cellar, as
// does INT_MAX. The label is the level plus one, so INT_MAX gives 2147483648, which no longer fits
// a 32-bit int and has to be computed in a wider type. A missing save starts at level 0 silently,
// while a negative number, a float or a text starts there with a warning.
INSTANTIATE_TEST_SUITE_P(
    Saves, GlobalValueStart,
    ::testing::Values(
        SavedLevel{"None", [](engine::Preferences&) {}, 0, "HouseFloor", "LEVEL 1", false, {6, 0, 10}},
        SavedLevel{"Seven",
                   [](engine::Preferences& p) { p.SetInt("SaveLevel", 7); },
                   7,
                   "Cellar",
                   "LEVEL 8",
                   false,
                   {0, 0, 8}},
        SavedLevel{
            "Two", [](engine::Preferences& p) { p.SetInt("SaveLevel", 2); }, 2, "Yard", "LEVEL 3", false, {0, 0, 9}},
        SavedLevel{"Last",
                   [](engine::Preferences& p) { p.SetInt("SaveLevel", INT_MAX); },
                   INT_MAX,
                   "Cellar",
                   "LEVEL 2147483648",
                   false,
                   {0, 0, 8}},
        SavedLevel{"Negative",
                   [](engine::Preferences& p) { p.SetInt("SaveLevel", -3); },
                   0,
                   "HouseFloor",
                   "LEVEL 1",
                   true,
                   {6, 0, 10}},
        SavedLevel{"Float",
                   [](engine::Preferences& p) { p.SetFloat("SaveLevel", 2.f); },
                   0,
                   "HouseFloor",
                   "LEVEL 1",
                   true,
                   {6, 0, 10}},
        SavedLevel{"Text",
                   [](engine::Preferences& p) { p.SetString("SaveLevel", "4"); },
                   0,
                   "HouseFloor",
                   "LEVEL 1",
                   true,
                   {6, 0, 10}}),
    [](const ::testing::TestParamInfo<SavedLevel>& info) { return std::string(info.param.Name); });

class GlobalValueTest : public testing::LevelContent {
protected:
    // Wins level 0 as a player would: the key taken and used at the lock.
    void WinHouse() {
        TakeKey();
        // The offset puts the player beside the lock, close enough for the action button to act on
        // it.
        PlacePlayer(Find("HouseLock")->GetTransform().Position() + glm::vec3(-0.8f, -0.1f, 0.f));
        Click("ActionButton");
        Steps(1);
        // A failed ASSERT returns from this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(Shown("WinScreen"));
    }
};

TEST_F(GlobalValueTest, ASwitchFinishesAtOnceStartsASecondLaterAndSavesAfterTwo) {
    Start();
    // What the level had when it began, as the event's subscribers see it.
    std::vector<std::string> started;
    // The handler reads the location and key at the moment of the event. It is given the new level
    // number while the old location is still current, so subscribers must not take LocationName()
    // for the new level's.
    const engine::Subscription levelStarted = Global().OnLevelStarted.Subscribe([&](int level) {
        started.push_back(std::to_string(level) + " " + LocationName() + " " + Global().GetKeyTransform()->Name());
    });
    WinHouse();
    Click("NextLevelButton");
    Steps(1);
    EXPECT_EQ(Sent("level_"), Strings{"level_finish_0"});
    EXPECT_FALSE(Shown("WinScreen"));
    EXPECT_TRUE(Shown("FadePanel"));
    EXPECT_TRUE(Global().IsSwitching());

    // Measured from the click, the checks fall at about 0.9, 1.1, 1.9 and 2.1 seconds, one on each
    // side of the level change and one on each side of the save.
    Seconds(0.9f);
    EXPECT_EQ(Sent("level_"), Strings{"level_finish_0"});
    EXPECT_EQ(LevelLabel(), "LEVEL 1");
    Seconds(0.2f);
    EXPECT_EQ(Sent("level_"), (Strings{"level_finish_0", "level_start_1"}));
    EXPECT_EQ(LevelLabel(), "LEVEL 2");
    EXPECT_EQ(started, Strings{"1 HouseFloor HouseKey"}) << "raised while the finished level is still current";
    EXPECT_EQ(ShownLocations(), Strings{"Cellar"});
    EXPECT_EQ(LocationName(), "Cellar");
    EXPECT_TRUE(Shown("FadePanel"));
    EXPECT_NEAR(glm::length(Player().GetTransform().LocalPosition()), 0.f, 0.01f) << "back at the start";
    EXPECT_TRUE(Find("HouseKey")->Path().starts_with("HouseFloor/KeyPoints/")) << "the key went back to a point";
    EXPECT_FALSE(engine.Prefs().HasKey("SaveLevel"));

    Seconds(0.8f);
    EXPECT_FALSE(engine.Prefs().HasKey("SaveLevel")) << "saved only at the end";
    Seconds(0.2f);
    // The default of -1 cannot be mistaken for a saved level, so a missing key would show up as a
    // failure.
    EXPECT_EQ(engine.Prefs().GetInt("SaveLevel", -1), 1);
    EXPECT_FALSE(Shown("FadePanel"));
    EXPECT_FALSE(Global().IsSwitching());
    EXPECT_TRUE(Monster().Agent()->IsOnNavMesh());
}

// The yard's wanderer idles at its first point; the yard is hidden through the house floor and the cellar and shown
// again: the wanderer walks on.
TEST_F(GlobalValueTest, TheYardsWandererWalksAgainWhenTheYardReturns) {
    engine.Prefs().SetInt("SaveLevel", 2);
    Start();
    auto& wanderer = *engine.ActiveScene()->FindComponent<MurkwellCharacterController>();
    const auto& agent = *wanderer.GetComponent<engine::NavMeshAgent>();
    // The step limit turns a wanderer that never stops into a failed assertion below instead of an
    // endless loop.
    for (int i = 0; i < 3000 && !agent.IsStopped(); ++i) Steps(1);
    ASSERT_TRUE(agent.IsStopped()) << "idling at its first point";
    for (int level = 0; level < 3; ++level) {
        Global().NextLevel();
        // Longer than the two seconds of a switch, so the next call is not refused. From level 2
        // the loop passes 3, 4 and 5, and 5 leaves 2 when divided by 3, which is the Yard again.
        Seconds(2.5f);
    }
    ASSERT_EQ(LocationName(), "Yard");
    const glm::vec3 before = wanderer.GetTransform().Position();
    // Long enough for an idle pause to run out and the walk to cover the half unit asked for
    // below.
    Seconds(20.f);
    EXPECT_GT(glm::distance(before, wanderer.GetTransform().Position()), 0.5f);
}

TEST_F(GlobalValueTest, ASecondNextLevelWhileSwitchingCountsNothing) {
    Start();
    Global().NextLevel();
    // Ten steps leave the first switch still running, which is the state in which the second call
    // must be dropped.
    Steps(10);
    Global().NextLevel();
    // Longer than one switch, so a second call that had been queued instead of dropped would show
    // as a further finish event.
    Seconds(3.f);
    EXPECT_EQ(Sent("level_"), (Strings{"level_finish_0", "level_start_1"}));
    EXPECT_EQ(Global().Level(), 1);
    EXPECT_EQ(engine.Prefs().GetInt("SaveLevel"), 1);
    Global().NextLevel();
    Seconds(2.5f);
    EXPECT_EQ(Global().Level(), 2) << "a switch once the last has ended goes on as usual";
}

TEST_F(GlobalValueTest, TimeStoppedBySettingsHoldsTheSwitchUntilItRunsAgain) {
    Start();
    Global().NextLevel();
    // Half of the first second is used up before time stops. The rest is kept, not begun anew: 0.4
    // seconds after resuming the total is about 0.9 and the level is still 0, and 0.2 later it is
    // about 1.1 and the level is 1.
    Seconds(0.5f);
    Tap(engine::Key::P);
    Steps(1);
    ASSERT_TRUE(Shown("SettingsMenu"));
    ASSERT_FLOAT_EQ(engine.GetTime().TimeScale(), 0.f);
    // These steps run at a time scale of zero, so the switch's countdown must not move however
    // many there are.
    Seconds(5.f);
    EXPECT_EQ(Sent("level_"), Strings{"level_finish_0"});
    EXPECT_EQ(Global().Level(), 0);

    // Input has to be read while the time scale is zero, or the menu could not be closed by the
    // key that opened it.
    Tap(engine::Key::P);
    Steps(1);
    EXPECT_FALSE(Shown("SettingsMenu"));
    Seconds(0.4f);
    EXPECT_EQ(Global().Level(), 0);
    Seconds(0.2f);
    EXPECT_EQ(Global().Level(), 1);
}

TEST_F(GlobalValueTest, TheSettingsMenuPausesAndClosingItRereadsTheLookSpeed) {
    Start();
    auto* look = Find("Camera")->GetComponent<CameraController>();
    Tap(engine::Key::P);
    Steps(1);
    EXPECT_TRUE(Global().IsPause());
    EXPECT_TRUE(Shown("SettingsMenu"));
    Find("LookSpeedSlider")->GetComponent<engine::Slider>()->SetValue(2.f);
    EXPECT_FLOAT_EQ(look->sensitivity, 0.3f) << "moving the slider alone changes nothing";
    // Closing the menu is what hands the slider's value to the camera: 2 on the slider becomes a
    // sensitivity of 1.5.
    Click("CloseSettingsButton");
    Steps(1);
    EXPECT_FALSE(Global().IsPause());
    EXPECT_FALSE(Shown("SettingsMenu"));
    EXPECT_FLOAT_EQ(look->sensitivity, 1.5f);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1.f);
}

TEST_F(GlobalValueTest, LeavingDuringASwitchKeepsThePreviousSave) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears what an earlier run with the same id may have left.
    const auto folder = std::filesystem::temp_directory_path() / ("hush-levels-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::EngineOptions options = Options();
    options.DataDirectory = folder;
    {
        // Declared before the engine, so the fakes are destroyed after it and are still there
        // while it shuts down.
        testing::FakeAnalyticsSdk sdk;
        testing::FakeAdsSdk sdkAds;
        engine::Engine run(options);
        run.AddAppInstaller(std::make_unique<testing::FakePlatformInstaller>(sdk, sdkAds));
        LaunchOptions launch;
        launch.GateScene = "Level";
        RegisterGame(run, launch);
        run.Content().RegisterScenes();
        run.Scenes().LoadSceneNow("Level");
        run.ActiveScene()->FindComponent<GlobalValue>()->NextLevel();
        // Enough frames to pass the one-second mark, where the level changes, and too few to reach
        // the save at two seconds.
        for (int i = 0; i < 75; ++i) run.Frame(Step);
        ASSERT_EQ(run.ActiveScene()->FindComponent<GlobalValue>()->Level(), 1);
    }  // the app closes cleanly, half-way through the switch
    // A second engine on the same data folder reads what the first one left on disk. It is built
    // after the first is destroyed, so a save made while closing would be seen too.
    engine::Engine next(options);
    EXPECT_FALSE(next.Prefs().HasKey("SaveLevel")) << "the finished level is played again";
    std::filesystem::remove_all(folder);
}

// One row of the after-loss test: whether the key was taken, which button is pressed, and what the
// hint button must show then.
struct AfterLoss {
    const char* Name;
    bool TakeKey;
    bool Restart;
    // The hint button's look afterwards.
    bool Hint;
    bool Arrow;
};

void PrintTo(const AfterLoss& value, std::ostream* out) { *out << value.Name; }

class GlobalValueAfterLoss : public testing::LevelContent, public ::testing::WithParamInterface<AfterLoss> {};

// The player and the monster go back to their starts; the key stays where it is, in the hand if it was taken.
TEST_P(GlobalValueAfterLoss, PutsPlayerAndMonsterBackAndLeavesTheKey) {
    const AfterLoss& after = GetParam();
    Start();
    if (after.TakeKey) TakeKey();
    // Noted after the key may have been taken, so it is either the hand or the key's own point;
    // the check at the end expects the same parent.
    engine::SceneObject* keyParent = Key().Parent();
    // A drag on the right half: the look turns the body towards a yaw of 30 degrees.
    engine::Input& input = engine.GetInput();
    // Each touch phase gets its own step, so the drag is seen as a press, a move of 100 pixels to
    // the right and a release.
    input.QueueTouch(1, engine::TouchPhase::Began, {1000.f, 300.f});
    Steps(1);
    input.QueueTouch(1, engine::TouchPhase::Moved, {1100.f, 300.f}, glm::vec2(100.f, 0.f));
    Steps(1);
    input.QueueTouch(1, engine::TouchPhase::Ended, {1100.f, 300.f});
    // The body follows the look over time; half a second brings it past 20 of the 30 degrees.
    Seconds(0.5f);
    ASSERT_GT(Player().GetTransform().EulerAngles().y, 20.f);
    // Puts the monster on patrol before the loss, so that the state and point checked afterwards
    // start from a known place.
    Monster().RestartState();
    Seconds(1.f);
    ASSERT_EQ(Monster().State(), StateAi::Patrol);
    Global().ShowLoseScreen();
    Steps(1);
    ASSERT_TRUE(Shown("LoseScreen"));

    Click(after.Restart ? "RestartLevelButton" : "ContinueButton");
    // The wait matters for the yaw check below: a leftover target from the drag would have turned
    // the body away from zero again by then.
    Seconds(0.5f);
    EXPECT_EQ(Count(after.Restart ? "Restart" : "Continue"), 1);
    EXPECT_FALSE(Shown("LoseScreen"));
    EXPECT_FALSE(Global().IsLose());
    EXPECT_NEAR(glm::length(Player().GetTransform().LocalPosition()), 0.f, 0.01f);
    // SignedAngle gives angles on both sides of zero, so a yaw a hair below a full turn still
    // counts as near zero.
    EXPECT_NEAR(engine::Math::SignedAngle(Player().GetTransform().EulerAngles().y), 0.f, 0.01f)
        << "facing the start's way, and staying so";
    EXPECT_EQ(Monster().State(), StateAi::Patrol) << "reset with leave to patrol: on its way to the second point";
    EXPECT_EQ(Monster().CurrentPoint(), 1);
    EXPECT_NEAR(
        glm::distance(Monster().GetTransform().Position(), Monster().Object().Parent()->GetTransform().Position()), 0.f,
        1.f)
        << "half a second's walk from its start";
    EXPECT_EQ(Key().Parent(), keyParent);
    EXPECT_EQ(Hands().IsExistKey(), after.TakeKey);
    EXPECT_EQ(Shown("HintLabel"), after.Hint);
    EXPECT_EQ(Shown("Arrow"), after.Arrow);
    // Neither choice finishes or starts a level, so no level event may be sent.
    EXPECT_EQ(Sent("level_"), Strings{});

    // A loss is refused while an earlier one is still up, so this call succeeds only if the button
    // has really ended the first.
    Global().ShowLoseScreen();
    Steps(1);
    EXPECT_TRUE(Shown("LoseScreen")) << "a new loss shows the screen again";
}

// Restart brings the hint back whether or not the key is in hand. Continue shows the arrow
// instead, but only while the key is still to be found; with the key in hand the button shows
// neither.
INSTANTIATE_TEST_SUITE_P(Choices, GlobalValueAfterLoss,
                         ::testing::Values(AfterLoss{"RestartWithKey", true, true, true, false},
                                           AfterLoss{"RestartWithoutKey", false, true, true, false},
                                           AfterLoss{"ContinueWithKey", true, false, false, false},
                                           AfterLoss{"ContinueWithoutKey", false, false, false, true}),
                         [](const ::testing::TestParamInfo<AfterLoss>& info) { return std::string(info.param.Name); });

TEST_F(GlobalValueTest, ALossWhileTheWinScreenShowsShowsTheLoseScreenOnce) {
    Start();
    WinHouse();
    // The win screen does not block a loss, so both screens end up visible. The second call in a
    // row must leave no further log entry.
    Global().ShowLoseScreen();
    Global().ShowLoseScreen();
    Steps(1);
    EXPECT_TRUE(Shown("WinScreen"));
    EXPECT_TRUE(Shown("LoseScreen"));
    EXPECT_EQ(Count("ShowLoseScreen"), 1) << "refused while the first is still up";
    EXPECT_EQ(Count("ShowWinScreen"), 1);
}

TEST_F(GlobalValueTest, TakingTheKeyHidesTheHintAndTheRestartDelayHidesTheFadeASecondLater) {
    Start();
    // The arrow is brought up first so that taking the key has something to hide.
    Click("HintButton");
    Steps(1);
    ASSERT_TRUE(Shown("Arrow"));
    TakeKey();
    EXPECT_FALSE(Shown("Arrow"));
    EXPECT_FALSE(Shown("HintLabel"));

    // The panel is shown by hand, because the point here is the hiding that Restart schedules. The
    // checks at about 0.9 and 1.1 seconds bracket its one-second delay.
    Find("FadePanel")->SetActive(true);
    Global().Restart();
    Seconds(0.9f);
    EXPECT_TRUE(Shown("FadePanel"));
    Seconds(0.2f);
    EXPECT_FALSE(Shown("FadePanel"));
}

}  // namespace
}  // namespace hush
