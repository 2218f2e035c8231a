#pragma once

#include "core/IDie.h"
#include "core/IGameHandler.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/TimeSpan.h"
#include "engine/Tween.h"

namespace hush::engine {
class ComponentType;
class Text;
}  // namespace hush::engine

namespace hush {

// The survival countdown: it runs on the physics steps in which the game is not paused and the player walks,
// shows the time left as "mm:ss:hh" (minutes, seconds, hundredths), blinks while it stands still, and wins the
// game when nothing is left.
//
// The win is declared once: from then on the countdown stands still (and blinks), also if something lifts the
// hub's pause. A target already run out at set-up (0 minutes) wins at the scene's first frame, once every screen
// that answers the win has been injected.
class TimerHandler final : public engine::Component, public IPause {
public:
    static void Register(engine::ComponentType& type);

    // Minutes to survive; the display has no hours, so it stays below 60.
    int _winMinute = 5;
    engine::Handle<engine::Text> _timerView;

    void Initialize(IGameHandler& gameHandler, IPauseProvider& pauseProvider, IMovement& movement);

    // `timeRemaining` is the running time so far, in seconds: writes what is left and declares the win when
    // nothing is.
    void UpdateTimerView(float timeRemaining);
    [[nodiscard]] static float GetTimeInSeconds(int winMinute) { return static_cast<float>(winMinute * 60); }
    // Nothing left: minutes, seconds and milliseconds all 0 or below.
    [[nodiscard]] static bool IsCondintionWin(const engine::TimeSpan& timeSpan);
    void WinState();
    // One blink (1 s out, 1 s in) unless one is running.
    void StopTimerView();
    [[nodiscard]] bool IsPause() const;
    [[nodiscard]] bool IsMovement() const;

    [[nodiscard]] float FixedTime() const { return _fixedTime; }
    [[nodiscard]] bool IsWin() const { return _isWin; }

    void Start() override;
    void FixedUpdate() override;

private:
    IGameHandler* _gameHandler = nullptr;
    IPauseProvider* _pauseProvider = nullptr;
    IMovement* _movement = nullptr;
    // Seconds of running time; never reset during a game.
    float _fixedTime = 0.f;
    engine::TweenHandle _tweenStopTimer;
    engine::TweenHandle _secondTweenStopTimer;
    bool _isStarted = false;
    bool _isWinAtStart = false;
    bool _isWin = false;
};

}  // namespace hush
