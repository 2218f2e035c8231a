#include "outcome/TimerHandler.h"

#include <algorithm>

#include "core/IGameHandler.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "outcome/TextTween.h"

namespace hush {

namespace {

constexpr float BlinkSeconds = 1.f;

}  // namespace

void TimerHandler::Register(engine::ComponentType& type) {
    type.Field("_winMinute", &TimerHandler::_winMinute).Range(0, 59);
    type.Field("_timerView", &TimerHandler::_timerView);
    type.Observable<TimerHandler>("_fixedTime", [](const TimerHandler& timer) { return timer._fixedTime; });
    type.Observable<TimerHandler>("IsWin", [](const TimerHandler& timer) { return timer._isWin; });
}

void TimerHandler::Initialize(IGameHandler& gameHandler, IPauseProvider& pauseProvider, IMovement& movement) {
    _gameHandler = &gameHandler;
    _pauseProvider = &pauseProvider;
    _movement = &movement;
    UpdateTimerView(0.f);
}

void TimerHandler::Start() {
    _isStarted = true;
    if (_isWinAtStart) WinState();
}

void TimerHandler::FixedUpdate() {
    if (IsPause() || !IsMovement() || _isWin) {
        StopTimerView();
        return;
    }
    _fixedTime += GetEngine().GetTime().DeltaTime();
    // The float sum passes the target by up to a step (300.01367 s after five minutes of 0.02 s steps): the step
    // that reaches it shows the zero it reached rather than "00:00:-01". Below the target nothing changes.
    UpdateTimerView(std::min(_fixedTime, GetTimeInSeconds(_winMinute)));
}

void TimerHandler::UpdateTimerView(float timeRemaining) {
    // In single precision, as the running time adds up, then to the nearest millisecond.
    const float remaining = GetTimeInSeconds(_winMinute) - timeRemaining;
    const engine::TimeSpan timeSpan = engine::TimeSpan::FromSeconds(remaining);
    if (IsCondintionWin(timeSpan)) WinState();
    if (engine::Text* view = _timerView.Get()) {
        // Rewritten on every step the countdown runs: in the label's own buffer.
        view->SetComposedText("{0:00}:{1:00}:{2:00}", timeSpan.Minutes(), timeSpan.Seconds(),
                              timeSpan.Milliseconds() / 10);
    }
}

bool TimerHandler::IsCondintionWin(const engine::TimeSpan& timeSpan) {
    return timeSpan.Minutes() <= 0 && timeSpan.Seconds() <= 0 && timeSpan.Milliseconds() <= 0;
}

void TimerHandler::WinState() {
    if (_isWin) return;
    // At set-up the screens that answer the win may not be injected yet: they all are by the first frame.
    if (!_isStarted) {
        _isWinAtStart = true;
        return;
    }
    _isWin = true;
    _gameHandler->WinGame();
}

void TimerHandler::StopTimerView() {
    if (_tweenStopTimer.IsActive() || _secondTweenStopTimer.IsActive()) return;
    engine::Text* view = _timerView.Get();
    if (!view) return;
    // The fade-in starts from the display as the fade-out left it, and only while this timer still lives.
    _tweenStopTimer =
        TweenColor(*view, WithAlpha(view->Color, 0.f), BlinkSeconds).OnComplete([self = HandleAs<TimerHandler>()] {
            TimerHandler* timer = self.Get();
            engine::Text* label = timer ? timer->_timerView.Get() : nullptr;
            if (!label) return;
            timer->_secondTweenStopTimer = TweenColor(*label, WithAlpha(label->Color, 1.f), BlinkSeconds);
        });
}

bool TimerHandler::IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }

bool TimerHandler::IsMovement() const { return _movement && _movement->IsMovement(); }

}  // namespace hush
