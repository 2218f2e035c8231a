#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/microphone/SynthMicrophone.h"

namespace hush::engine {
class Component;
class Engine;
class Scene;
}  // namespace hush::engine

namespace hush {
class IGameHandler;
class IPauseProvider;
}  // namespace hush

namespace hush::app {

// The chaos player of `--monkey SEED`: plays as a careless player would and checks, after every frame, what must
// hold whatever a player does. Each game second it may hold the stick somewhere, press or drag whatever the UI
// model shows (found anew each time, so screens added later are pressed too), touch the screen, tap keys, restart
// the game; the microphone is fed bursts of sound, and the seed picks the ads' outcomes. The same seed plays the
// same game.
//
// A broken invariant is an error line naming the seed, and ends the run (exit 3, as a failing script step):
//   - a lose is always followed by the pause (at the end of its frame the game is paused);
//   - the game is never unpaused while a full-screen ad is on screen;
//   - the active scene holds at most MaxObjects objects;
//   - game time moves: it never stands still for StallSeconds of real time.
// Touching an object after its destruction is what the sanitizer build reports; the monkey itself keeps nothing
// of a scene from one frame to the next but handles.
class Monkey {
public:
    static constexpr std::size_t MaxObjects = 20000;
    static constexpr double StallSeconds = 30.0;

    Monkey(engine::Engine& engine, std::uint32_t seed);
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;
    ~Monkey();

    // The microphone of a monkey's run: silence with bursts of sound at random moments of the first `seconds`
    // of game time, from the seed.
    [[nodiscard]] static std::vector<engine::SynthSegment> MicrophoneBursts(std::uint32_t seed, double seconds);

    // Before each frame: what the player does in it (input is delivered at the frame's start).
    void Act();
    // After each frame: the invariants. Once one broke, Error() holds it (also logged) and the run must end.
    void Check();
    [[nodiscard]] const std::optional<std::string>& Error() const { return _error; }

private:
    void Fail(const std::string& message);
    void Watch(engine::Scene& scene);
    void PressSomething();
    void PressButton();
    void TouchSomewhere();
    void TapKey();
    void Restart();
    void LogProgress();
    [[nodiscard]] double Chance(double perSecond) const;
    [[nodiscard]] bool Roll(double perSecond);
    [[nodiscard]] float Uniform(float low, float high);

    engine::Engine& _engine;
    std::uint32_t _seed;
    std::mt19937 _random;
    std::optional<std::string> _error;

    // What the checks read of the active scene, found again at each load: the hub's pause and its lose event.
    engine::Subscription _sceneLoaded;
    engine::Subscription _loseHeard;
    const engine::Scene* _watched = nullptr;
    IPauseProvider* _pause = nullptr;
    // Set when the pause is a component's (the hub's): read only while that component lives.
    std::optional<engine::Handle<engine::Component>> _pauseOwner;
    bool _loseThisFrame = false;
    bool _wasPaused = false;

    int _finger = -1;
    glm::vec2 _fingerAt{0.f};
    double _lastTime = 0.0;
    double _lastTimeMovedAt = 0.0;
    int _loads = 0;
    int _minutesLogged = 0;
    double _nextSnapshot = 10.0;
};

}  // namespace hush::app
