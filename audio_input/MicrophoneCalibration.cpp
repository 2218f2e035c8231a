/*
 * Measures the room's noise and turns it into a sensitivity the player can accept. Calibrate
 * checks the microphone and starts listening, FixedUpdate gathers one raw reading per step, and
 * Finish reduces them to a noise floor and a proposal. Each change of state goes through Show,
 * which also decides what is visible. The slider moves only in Accept, so cancelling, closing the
 * window or losing the microphone leaves the sensitivity as it was.
 */
#include "audio_input/MicrophoneCalibration.h"

#include <algorithm>
#include <cmath>

#include "audio_input/SensetiveMicro.h"
#include "audio_input/SliderMicrophone.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace hush {

namespace {

// Enough for the listening time at a step of 3 ms; a step that short takes the first readings only.
constexpr std::size_t MostReadings = 1024;

const char* StateName(MicrophoneCalibration::State state) {
    switch (state) {
        case MicrophoneCalibration::State::Idle:
            return "Idle";
        case MicrophoneCalibration::State::Listening:
            return "Listening";
        case MicrophoneCalibration::State::Proposing:
            return "Proposing";
        case MicrophoneCalibration::State::TooLoud:
            return "TooLoud";
        case MicrophoneCalibration::State::NoMicrophone:
            return "NoMicrophone";
        case MicrophoneCalibration::State::Interrupted:
            return "Interrupted";
    }
    return "";
}

}  // namespace

void MicrophoneCalibration::Register(engine::ComponentType& type) {
    type.Field("_calibrateButton", &MicrophoneCalibration::_calibrateButton);
    type.Field("_acceptButton", &MicrophoneCalibration::_acceptButton);
    type.Field("_cancelButton", &MicrophoneCalibration::_cancelButton);
    type.Field("_label", &MicrophoneCalibration::_label);
    type.Field("_panel", &MicrophoneCalibration::_panel);
    type.Field("_sensitivitySlider", &MicrophoneCalibration::_sensitivitySlider);
    type.Observable<MicrophoneCalibration>(
        "State", [](const MicrophoneCalibration& calibration) { return StateName(calibration._state); });
    type.Observable<MicrophoneCalibration>(
        "NoiseFloor", [](const MicrophoneCalibration& calibration) { return calibration._noiseFloor; });
    type.Observable<MicrophoneCalibration>(
        "Proposal", [](const MicrophoneCalibration& calibration) { return calibration._proposal; });
}

// The meter is taken as raw loudness times sensitivity, so the answer is a quarter of the limit
// divided by the floor. A floor of 0.125 gives twice the limit; a floor of 0.25 gives exactly the
// limit, which counts as too loud. So every floor from 0.25 up returns 0, whatever the limit is.
float MicrophoneCalibration::ProposeSensitivity(float noiseFloor) {
    const float quarter = SliderMicrophone::ValueLose / 4.f;
    // Written as a negation so that NaN lands here too, along with zero and negative floors, and
    // the division below never sees them.
    if (!(noiseFloor > 0.f)) return SensetiveMicro::MaxSensitivity;
    const float proposal = quarter / noiseFloor;
    // At or below the limit itself nothing can lose: a raw loudness never goes past 1.
    if (proposal <= SliderMicrophone::ValueLose) return 0.f;
    // To the hundredth the label shows, so that the slider takes exactly what was offered.
    return std::min(std::round(proposal * 100.f) / 100.f, SensetiveMicro::MaxSensitivity);
}

void MicrophoneCalibration::Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler) {
    _handler = &microphoneLoudnessHandler;
    // The capacity reserved here is also what FixedUpdate tests before adding a reading. Clearing
    // the vector keeps it, so listening never allocates.
    _readings.reserve(MostReadings);
    Show(State::Idle, false);
}

void MicrophoneCalibration::OnEnable() {
    if (engine::Button* button = _calibrateButton.Get())
        _calibrateClicked = button->OnClick.Subscribe(this, &MicrophoneCalibration::Calibrate);
    if (engine::Button* button = _acceptButton.Get())
        _acceptClicked = button->OnClick.Subscribe(this, &MicrophoneCalibration::Accept);
    if (engine::Button* button = _cancelButton.Get())
        _cancelClicked = button->OnClick.Subscribe(this, &MicrophoneCalibration::Cancel);
}

// The window closed in the middle: nothing is proposed or changed.
void MicrophoneCalibration::OnDisable() {
    _calibrateClicked.Reset();
    _acceptClicked.Reset();
    _cancelClicked.Reset();
    Cancel();
}

void MicrophoneCalibration::Calibrate() {
    if (!_handler) return;
    const MicrophoneLoudnessInfo* info = _handler->Info();
    // A lost microphone is refused even if it still counts as capturing.
    if (!info || !info->IsCapturing() || info->IsLost()) return Show(State::NoMicrophone, false);
    _readings.clear();
    _listened = 0.f;
    _secondsShown = static_cast<int>(ListenSeconds);
    _noiseFloor = 0.f;
    _proposal = 0.f;
    // Show sets no text for Listening or Proposing, because those texts carry numbers; the caller
    // composes them before the panel appears.
    if (engine::Text* label = _label.Get()) label->SetComposedText(ListeningText, _secondsShown);
    Show(State::Listening, false);
}

void MicrophoneCalibration::FixedUpdate() {
    if (_state != State::Listening || !_handler) return;
    const MicrophoneLoudnessInfo* info = _handler->Info();
    // Readings gathered so far are abandoned, not judged; the next Calibrate clears them.
    if (!info || info->IsLost()) return Show(State::Interrupted, false);
    // Once the vector is full, time still runs on, so the listening lasts as long and the median
    // rests on the first readings.
    if (_readings.size() < _readings.capacity()) _readings.push_back(_handler->LastRawLoudness());
    _listened += GetEngine().GetTime().DeltaTime();
    if (_listened >= ListenSeconds) return Finish();
    // Rounded up, so the countdown never shows 0: with 1.02 s heard, 1.98 s are left and it shows
    // 2. Time that has run out has already returned through Finish. The label is composed again
    // only when the whole number changes.
    const int left = static_cast<int>(std::ceil(ListenSeconds - _listened));
    if (left != _secondsShown) {
        _secondsShown = left;
        if (engine::Text* label = _label.Get()) label->SetComposedText(ListeningText, left);
    }
}

void MicrophoneCalibration::Finish() {
    // The median: a cough while listening moves it little.
    const auto middle = _readings.begin() + static_cast<std::ptrdiff_t>(_readings.size() / 2);
    // Only the middle element needs its sorted place, so the rest stays unsorted. Of 5 readings it
    // is the third smallest; of 4 it is also the third, the upper of the two middle ones. With no
    // readings `middle` is the end iterator, which must not be read, hence the test below.
    std::nth_element(_readings.begin(), middle, _readings.end());
    _noiseFloor = _readings.empty() ? 0.f : *middle;
    _proposal = ProposeSensitivity(_noiseFloor);
    // Zero is how ProposeSensitivity reports a room too loud, so it must never be offered as a
    // value.
    if (_proposal == 0.f) return Show(State::TooLoud, false);
    if (engine::Text* label = _label.Get()) label->SetComposedText(ProposalText, _noiseFloor, _proposal);
    Show(State::Proposing, true);
}

void MicrophoneCalibration::Accept() {
    // In other states _proposal may be 0 or left from an earlier round: Cancel does not clear it,
    // only the next Calibrate does.
    if (_state != State::Proposing) return;
    // As a move of the slider: the sensitivity panel applies it and saves it under its key.
    if (engine::Slider* slider = _sensitivitySlider.Get()) slider->SetValue(_proposal);
    Show(State::Idle, false);
}

void MicrophoneCalibration::Cancel() { Show(State::Idle, false); }

// `accept` shows or hides the accept button alone; the panel follows the state and is hidden only
// in Idle. Each widget is optional, and the state changes even when none is set.
void MicrophoneCalibration::Show(State state, bool accept) {
    _state = state;
    engine::Text* label = _label.Get();
    if (label && state == State::TooLoud) label->SetText(TooLoudText);
    if (label && state == State::NoMicrophone) label->SetText(NoMicrophoneText);
    if (label && state == State::Interrupted) label->SetText(InterruptedText);
    if (engine::SceneObject* panel = _panel.Get()) panel->SetActive(state != State::Idle);
    if (engine::Button* button = _acceptButton.Get()) button->Object().SetActive(accept);
}

}  // namespace hush
