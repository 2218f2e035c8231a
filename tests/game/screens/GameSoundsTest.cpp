/*
 * Starts the game's content and checks its audio: which clip the sound objects carry, that the
 * listed buttons play the click, and that the echo cancellation switch reaches the microphone.
 * Each test calls Start first, looks objects up by name, and lets frames run after a click before
 * reading the result.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

class GameSounds : public GameContent {
protected:
    // Neither lookup is checked, so the name must belong to an object that carries an AudioSource.
    [[nodiscard]] engine::AudioSource& SourceOf(const std::string& name) const {
        return *Find(name)->GetComponent<engine::AudioSource>();
    }
    [[nodiscard]] std::string Label(const std::string& name) const {
        return Find(name)->GetComponent<engine::Text>()->GetText();
    }
};

// The ambience plays them; these are the game's own sounds, not silent placeholders.
TEST_F(GameSounds, TheAmbiencePlaysTheGamesMusicWindAndSiren) {
    Start("synth:0@0");
    const struct {
        const char* Object;
        const char* Clip;
    } sources[] = {{"MusicSetting", "SettingsMusic"},
                   {"BackgroundSound", "WindBackground"},
                   {"Siren", "Siren"},
                   {"Player", "Footsteps"}};
    for (const auto& each : sources) {
        SCOPED_TRACE(each.Object);
        EXPECT_EQ(SourceOf(each.Object).Clip()->Name(), each.Clip);
        // The right name alone could hide a clip with no sound data.
        EXPECT_GT(SourceOf(each.Object).Clip()->Samples().size(), 0u);
    }
    EXPECT_TRUE(SourceOf("MusicSetting").IsPlaying()) << "the window opens at the first start";
}

TEST_F(GameSounds, EveryButtonOfTheGameClicks) {
    Start("synth:0@0");
    for (const char* button :
         {"HeadphonesPopupOkButton", "EchoCancellationButton", "CompleteButton", "DuckButton", "SettingsButton"}) {
        SCOPED_TRACE(button);
        // Stopped first, or a click still playing from the previous button would hide a silent
        // one.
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
    // Restarts while the canceller is off, so falling back to the initial "on" would show in both
    // the microphone and the label.
    TheGame().RestartGame(false);
    Frames(2);
    EXPECT_FALSE(engine.GetMicrophone().IsEchoCancellationOn()) << "a restart keeps the switch";
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: off");
    // The button must still work after the restart and switch back from the kept state.
    Click("EchoCancellationButton");
    Frames(1);
    EXPECT_TRUE(engine.GetMicrophone().IsEchoCancellationOn());
    EXPECT_EQ(Label("EchoCancellationButtonLabel"), "Echo cancellation: on");
}

}  // namespace
}  // namespace hush
