#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "outcome/WinScreen.h"
#include "tests/game/outcome/OutcomeFakes.h"
#include "tests/game/outcome/PlayingGame.h"
#include "tests/support/CodeBuiltGame.h"

namespace hush {
namespace {

class WinPresentation : public testing::PlayingGame {};

TEST_F(WinPresentation, TitlesCountAndButtonsComeInTurnWhileTheGameStaysPaused) {
    StartPlaying();
    Frames(1);
    EXPECT_FALSE(Shown("WinWindow"));
    EXPECT_EQ(Label("WinTitle").Color.a, 0.f) << "transparent from the start";
    EXPECT_EQ(Label("ScaresSurvivedLabel").Color.a, 0.f);
    EXPECT_FALSE(Shown("WinScreenRestartButton"));

    TheGame().WinGame();
    EXPECT_TRUE(Shown("WinWindow"));
    EXPECT_TRUE(Shown("WinRestartButton"));
    EXPECT_EQ(Label("ScaresSurvivedLabel").GetText(), "YOU SURVIVED 0 SCARES IN TOTAL");
    EXPECT_TRUE(TheGame().IsPause());

    Frames(FramesPerSecond + 1);
    EXPECT_FLOAT_EQ(Label("WinTitle").Color.a, 1.f);
    EXPECT_EQ(Label("WinTitle2").Color.a, 0.f) << "the second title waits for the first";
    Frames(FramesPerSecond + 1);
    EXPECT_EQ(Label("WinTitle2").Color, Label("WinTitle").Color) << "it ends in the first title's colour";
    EXPECT_EQ(Label("ScaresSurvivedLabel").Color.a, 0.f);
    Frames(3 * FramesPerSecond - 5);
    EXPECT_LT(Label("ScaresSurvivedLabel").Color.a, 1.f);
    EXPECT_FALSE(Shown("WinScreenRestartButton"));
    EXPECT_FALSE(Shown("MainMenuButton"));
    Frames(8);
    EXPECT_FLOAT_EQ(Label("ScaresSurvivedLabel").Color.a, 1.f);
    EXPECT_TRUE(Shown("WinScreenRestartButton")) << "5 s after the win";
    EXPECT_TRUE(Shown("MainMenuButton"));
    EXPECT_TRUE(TheGame().IsPause());
}

TEST_F(WinPresentation, EachButtonStartsANewGameAndOnlyTheMainMenuOpensTheSettingsAgain) {
    struct Case {
        const char* Button;
        bool SettingsOpen;
    };
    StartPlaying();
    for (const Case& each :
         {Case{"WinRestartButton", false}, Case{"WinScreenRestartButton", false}, Case{"MainMenuButton", true}}) {
        SCOPED_TRACE(each.Button);
        const int restarts = Sent("restart_game");
        Play();
        Frames(1);
        TheGame().WinGame();
        Frames(5 * FramesPerSecond + 10);
        Click(each.Button);
        Frames(2);
        EXPECT_EQ(Sent("restart_game"), restarts + 1);
        EXPECT_FALSE(Shown("WinWindow")) << "a fresh game";
        EXPECT_EQ(Label("TimerView").GetText(), "05:00:00");
        // Either way the fresh game waits behind the panel; only after the main menu does the window open
        // by itself (its music with it), having forgotten that it was completed.
        EXPECT_TRUE(Shown("SettingsPanel"));
        EXPECT_TRUE(TheGame().IsPause());
        EXPECT_EQ(Find("MusicSetting")->GetComponent<engine::AudioSource>()->IsPlaying(), each.SettingsOpen);
    }
}

// The scene's spawner is what the count reads; the composition finds it, or reports none without one.
class WinScreenCount : public testing::CodeBuiltGame {
protected:
    // A game scene with a win screen whose labels are all one, and a spawner that released `scares` (none: no
    // spawner at all); the count shown once the game is won.
    std::string CountShownAtTheWin(std::optional<int> scares) {
        engine::Text* count = nullptr;
        BuildGame = [&](engine::Scene& scene) {
            if (scares) scene.CreateObject("Spawner").AddComponent<testing::FakeScareCounter>().Amount = *scares;
            auto& screen = scene.CreateObject("WinScreen").AddComponent<WinScreen>();
            engine::SceneObject& label = scene.CreateObject("ScaresSurvivedLabel");
            label.AddComponent<engine::RectTransform>();
            count = &label.AddComponent<engine::Text>();
            screen._amountScaredView = engine::MakeHandle(count);
            screen._view = engine::MakeHandle(count);
        };
        BootIntoGame();
        TheGame().WinGame();
        return count->GetText();
    }
};

TEST_F(WinScreenCount, ReportsTheScaresTheScenesCounterReleased) {
    EXPECT_EQ(CountShownAtTheWin(7), "YOU SURVIVED 7 SCARES IN TOTAL");
}

TEST_F(WinScreenCount, ASceneWithoutASpawnerReportsNone) {
    EXPECT_EQ(CountShownAtTheWin(std::nullopt), "YOU SURVIVED 0 SCARES IN TOTAL");
}

}  // namespace
}  // namespace hush
