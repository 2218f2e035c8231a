/*
 * Turns loudness readings into timed steps, keeps the latest of them in a ring and passes each on
 * to the trace file. Record runs once per reading: it writes out the step before, then stores the
 * new one as the newest. Events of the game mark the newest step, while those found between
 * readings wait in _pending for the next. The file therefore runs one step behind the ring until
 * the destructor writes the last step.
 */
#include "audio_input/LoudnessTrace.h"

#include "audio_input/SliderMicrophone.h"
#include "engine/Engine.h"

namespace hush {

LoudnessTrace::LoudnessTrace(MicrophoneLoudnessHandler& handler, MicrophoneLoudnessInfo& info,
                             IGameHandler& gameHandler, IPauseProvider& pauseProvider, IScareCounter& scares,
                             LoudnessTraceFile& file, engine::Engine& engine)
    : _handler(handler),
      _pauseProvider(pauseProvider),
      _scares(scares),
      _file(file),
      _engine(engine),
      _steps(StepCapacity),
      _scaresSeen(scares.AmountSpawnEntity()) {
    _reading = handler.OnChangeLoudness.Subscribe([this](float value) { Record(value); });
    _lose = gameHandler.OnLoseGame().Subscribe([this] { Mark(LoudnessEventLose); });
    _win = gameHandler.OnWinGame().Subscribe([this] { Mark(LoudnessEventWin); });
    _lost = info.OnMicrophoneLost.Subscribe([this] { _pending |= LoudnessEventMicrophoneLost; });
    _back = info.OnMicrophoneBack.Subscribe([this] { _pending |= LoudnessEventMicrophoneBack; });
}

LoudnessTrace::~LoudnessTrace() {
    if (_count > 0) _file.Write(_game, Newest());
    _file.Flush();
}

// Index 0 is the oldest step still held, and `index` must stay below Count().
const LoudnessStep& LoudnessTrace::At(std::size_t index) const { return _steps[(_first + index) % _steps.size()]; }

float LoudnessTrace::Limit() const { return SliderMicrophone::ValueLose; }

float LoudnessTrace::FullScale() const { return _handler.MaxValueView; }

// Needs at least one recorded step: with _count at 0 the subtraction would point outside the
// recorded ones, so callers test it first.
LoudnessStep& LoudnessTrace::Newest() { return _steps[(_first + _count - 1) % _steps.size()]; }

void LoudnessTrace::Record(float value) {
    if (_game == 0) _game = _file.BeginGame();
    // The step before is complete now: nothing more can be marked on it.
    if (_count > 0) _file.Write(_game, Newest());
    _time += static_cast<double>(_engine.GetTime().DeltaTime());
    const int scares = _scares.AmountSpawnEntity();
    // The counter is compared with its value at the step before, so several scares between two
    // readings set one flag.
    if (scares > _scaresSeen) _pending |= LoudnessEventScare;
    _scaresSeen = scares;
    if (_count == _steps.size()) {
        // A full ring gives up its oldest step. With 90,000 held and _first moving from 0 to 1,
        // Newest() gives (1 + 90,000 - 1) % 90,000 = 0, the slot just freed.
        _first = (_first + 1) % _steps.size();
    } else {
        ++_count;
    }
    Newest() = {static_cast<float>(_time), _handler.LastRawLoudness(),
                _handler.Sensitivity(),    value,
                _pauseProvider.IsPause(),  _pending};
    _pending = LoudnessEventNone;
}

void LoudnessTrace::Mark(std::uint8_t event) {
    if (_count == 0) {
        _pending |= event;
        return;
    }
    Newest().Events |= event;
}

}  // namespace hush
