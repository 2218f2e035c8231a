#pragma once

#include <string_view>
#include <vector>

#include "audio_input/MicrophoneLoudnessHandler.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// Calibration of the sensitivity to the player's room: "Calibrate" listens for ListenSeconds (the meter shows it
// live), takes the room's noise floor (the median of the raw readings of those steps) and proposes the
// sensitivity that puts that floor at a quarter of the limit, which the player accepts (through the sensitivity
// slider, so it is applied and saved as a move of the slider would be) or cancels. A room too loud for that at any
// sensitivity that can still lose the game (a sensitivity of at most the limit never can: the raw loudness stops at
// 1) is said to be so, and nothing is proposed. A quiet room is proposed the slider's highest sensitivity at most.
class MicrophoneCalibration final : public engine::Component {
public:
    enum class State { Idle, Listening, Proposing, TooLoud, NoMicrophone, Interrupted };

    static constexpr float ListenSeconds = 3.f;
    static constexpr const char* ListeningText = "Listening to the room: keep quiet for {0} s";
    static constexpr const char* ProposalText =
        "The room's noise is {0:F3}. Proposed sensitivity: {1:F2}%, which puts it at a quarter of the limit.";
    static constexpr const char* TooLoudText =
        "This room is too loud to play in: even at the lowest sensitivity that can still hear a cry, its noise "
        "would stand above a quarter of the limit. Find a quieter place and calibrate again.";
    static constexpr const char* NoMicrophoneText = "No microphone is recording: press Try fix first.";
    static constexpr const char* InterruptedText = "The microphone was disconnected: calibrate again once it is back.";

    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _calibrateButton;
    engine::Handle<engine::Button> _acceptButton;
    engine::Handle<engine::Button> _cancelButton;
    engine::Handle<engine::Text> _label;
    // What shows while calibrating: the label and the two answers.
    engine::Handle<engine::SceneObject> _panel;
    // The sensitivity panel's slider, which the accepted proposal moves.
    engine::Handle<engine::Slider> _sensitivitySlider;

    void Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler);
    void Calibrate();
    void Accept();
    void Cancel();

    [[nodiscard]] State CurrentState() const { return _state; }
    // Raw loudness; the sensitivity offered.
    [[nodiscard]] float NoiseFloor() const { return _noiseFloor; }
    [[nodiscard]] float Proposal() const { return _proposal; }

    // The sensitivity that puts a raw `noiseFloor` at a quarter of the limit, on the slider's range; 0 for a room
    // too loud to play in.
    [[nodiscard]] static float ProposeSensitivity(float noiseFloor);

    void OnEnable() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void Finish();
    void Show(State state, bool accept);

    MicrophoneLoudnessHandler* _handler = nullptr;
    State _state = State::Idle;
    float _listened = 0.f;
    int _secondsShown = 0;
    std::vector<float> _readings;
    float _noiseFloor = 0.f;
    float _proposal = 0.f;
    engine::Subscription _calibrateClicked;
    engine::Subscription _acceptClicked;
    engine::Subscription _cancelClicked;
};

}  // namespace hush
