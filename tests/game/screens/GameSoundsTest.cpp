#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

class GameSounds : public GameContent {
protected:
    [[nodiscard]] engine::AudioSource& SourceOf(const std::string& name) const {
        return *Find(name)->GetComponent<engine::AudioSource>();
    }
    [[nodiscard]] std::string Label(const std::string& name) const {
        return Find(name)->GetComponent<engine::Text>()->GetText();
    }
};

TEST_F(GameSounds, TheSettingsMusicPlaysWhileTheWindowIsOpen) {
    Start("synth:0@0");
    EXPECT_TRUE(SourceOf("SettingsPanel").IsPlaying()) << "the window opens at the first start";
    EXPECT_EQ(SourceOf("SettingsPanel").Clip()->Name(), "SettingsMusic");
    Click("CompleteButton");
    Frames(2);
    EXPECT_FALSE(SourceOf("SettingsPanel").IsPlaying());
    Click("SettingsButton");
    Frames(2);
    EXPECT_TRUE(SourceOf("SettingsPanel").IsPlaying());
}

TEST_F(GameSounds, EveryButtonOfTheGameClicks) {
    Start("synth:0@0");
    for (const char* button : {"HeadphonesPopupOkButton", "EchoCancellationButton", "CompleteButton", "DuckButton",
                               "SettingsButton"}) {
        SCOPED_TRACE(button);
        SourceOf("UiSounds").Stop();
        Click(button);
        Frames(1);
        EXPECT_TRUE(SourceOf("UiSounds").IsPlaying());
        EXPECT_EQ(SourceOf("UiSounds").Clip()->Name(), "UiClick");
    }
}

TEST_F(GameSounds, TheEchoCancellationSwitchTurnsTheCancellerOnAndOffForTheRun) {
    Start("synth:0@0");
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: on");
    Click("EchoCancellationButton");
    Frames(1);
    EXPECT_FALSE(engine.GetMicrophone().IsEchoCancellationOn());
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: off");
    Click("HeadphonesPopupOkButton");
    TheGame().RestartGame(false);
    Frames(2);
    EXPECT_FALSE(engine.GetMicrophone().IsEchoCancellationOn()) << "a restart keeps the switch";
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: off");
    Click("EchoCancellationButton");
    Frames(1);
    EXPECT_TRUE(engine.GetMicrophone().IsEchoCancellationOn());
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: on");
}

TEST_F(GameSounds, ThePlayerWalksToFootsteps) {
    Start("synth:0@0");
    EXPECT_EQ(SourceOf("Player").Clip()->Name(), "Footsteps");
    EXPECT_GT(SourceOf("Player").Clip()->Samples().size(), 0u) << "a sound, not a silent placeholder";
}

}  // namespace
}  // namespace hush
