#pragma once

namespace hush::engine {

class Engine;

// The engine's microphone: recording devices, captures into looping clips, the capture position. The loop calls
// Advance at the start of every physics step, before the components' physics-step hooks, so that backends paced
// by game time (a file, a synthetic signal) deliver the step's samples first.
class Microphone {
public:
    explicit Microphone(Engine& engine);
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    void Advance(float seconds);

private:
    Engine& _engine;
};

}  // namespace hush::engine
