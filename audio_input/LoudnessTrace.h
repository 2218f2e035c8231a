#pragma once

#include <cstddef>
#include <vector>

#include "audio_input/LoudnessTraceFile.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/IGameHandler.h"
#include "core/ILoudnessTrace.h"
#include "core/IPauseProvider.h"
#include "core/IScareCounter.h"
#include "engine/Container.h"
#include "engine/Event.h"

namespace hush::engine {
class Engine;
}

namespace hush {

// The meter's value of every physics step of the current game, in a ring of StepCapacity steps made once (a step
// allocates nothing), with what happened at each: the loss, the win, the scares, the microphone lost and back.
// Every step also goes to the run's trace file, one step late (the loss of a step is known only after its reading).
// One per game scene, made before any component is injected, so it hears each reading before the meter does: the
// step that loses reads as not paused, and its loss is marked on it.
class LoudnessTrace final : public ILoudnessTrace {
public:
    // 30 minutes of 0.02 s steps; a longer game keeps its last 30 minutes.
    static constexpr std::size_t StepCapacity = 90'000;

    using Interfaces = engine::Implements<ILoudnessTrace>;
    using Inject = engine::Constructor<MicrophoneLoudnessHandler&, MicrophoneLoudnessInfo&, IGameHandler&,
                                       IPauseProvider&, IScareCounter&, LoudnessTraceFile&, engine::Engine&>;
    LoudnessTrace(MicrophoneLoudnessHandler& handler, MicrophoneLoudnessInfo& info, IGameHandler& gameHandler,
                  IPauseProvider& pauseProvider, IScareCounter& scares, LoudnessTraceFile& file,
                  engine::Engine& engine);
    // The game's last step goes to the file.
    ~LoudnessTrace() override;
    LoudnessTrace(const LoudnessTrace&) = delete;
    LoudnessTrace& operator=(const LoudnessTrace&) = delete;

    [[nodiscard]] std::size_t Count() const override { return _count; }
    [[nodiscard]] const LoudnessStep& At(std::size_t index) const override;
    [[nodiscard]] std::size_t Capacity() const override { return _steps.size(); }
    [[nodiscard]] float Limit() const override;
    [[nodiscard]] float FullScale() const override;

private:
    void Record(float value);
    // Marks the newest step, or the next one when none has been recorded yet.
    void Mark(std::uint8_t event);
    [[nodiscard]] LoudnessStep& Newest();

    MicrophoneLoudnessHandler& _handler;
    IPauseProvider& _pauseProvider;
    IScareCounter& _scares;
    LoudnessTraceFile& _file;
    engine::Engine& _engine;
    // Taken at the first step: a dry run of the scene's composition makes a trace that never records.
    int _game = 0;
    std::vector<LoudnessStep> _steps;
    std::size_t _first = 0;
    std::size_t _count = 0;
    double _time = 0.0;
    int _scaresSeen = 0;
    // Events that came before the step they belong to was recorded.
    std::uint8_t _pending = LoudnessEventNone;
    engine::Subscription _reading;
    engine::Subscription _lose;
    engine::Subscription _win;
    engine::Subscription _lost;
    engine::Subscription _back;
};

}  // namespace hush
