/*
 * Replaces the game hub, the pause flag, the player's movement and the scare counter with small
 * fakes, so that outcome components can run without the full game. Tests set the public fields to
 * steer what a component reads, and read the counters to see what it asked for. The fakes are
 * independent of each other: a win or a loss raises its event but does not touch the pause flag.
 */
#pragma once

#include "core/IGameHandler.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "core/IScareCounter.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Event.h"
#include "engine/IInstaller.h"

namespace hush::testing {

// A hub that only counts what it is asked; it never pauses by itself.
class FakeGameHandler final : public IGameHandler {
public:
    void WinGame() override {
        // Counted before the event is raised, so a listener already sees the new total.
        ++Wins;
        _onWinGame.Raise();
    }
    void LoseGame() override { _onLoseGame.Raise(); }
    void RestartGame(bool /*isWin*/) override { ++Restarts; }
    [[nodiscard]] engine::Sink<> OnWinGame() override { return engine::Sink(_onWinGame); }
    [[nodiscard]] engine::Sink<> OnLoseGame() override { return engine::Sink(_onLoseGame); }
    [[nodiscard]] engine::Sink<> OnRestarGameWithSetting() override { return engine::Sink(_onRestarGameWithSetting); }
    // Both restarts add to the same counter, and this one does not raise the restart-with-setting
    // event.
    void RestartGameWithSetting(bool isWin) override { RestartGame(isWin); }
    void ExtraLife() override {}

    int Wins = 0;
    int Restarts = 0;

private:
    engine::Event<> _onWinGame;
    engine::Event<> _onLoseGame;
    engine::Event<> _onRestarGameWithSetting;
};

class FakePause final : public IPauseProvider {
public:
    void PauseGame() override { Paused = true; }
    void UnPauseGame() override { Paused = false; }
    [[nodiscard]] bool IsPause() const override { return Paused; }
    bool Paused = false;
};

class FakeMovement final : public IMovement {
public:
    [[nodiscard]] bool IsMovement() const override { return Walking; }
    void ActivateBonusSpeed() override { Bonus = true; }
    void DisableBonusSpeed() override { Bonus = false; }
    bool Walking = false;
    bool Bonus = false;
};

// Stands in for the night's spawner: a scene component that counts scares.
class FakeScareCounter final : public engine::Component, public IScareCounter {
public:
    [[nodiscard]] int AmountSpawnEntity() const override { return Amount; }
    int Amount = 0;
};

// Binds the three fakes app-wide, where a game scene finds the hub and the player.
class FakeHubInstaller final : public engine::IInstaller {
public:
    // The installer keeps references and owns nothing. The fakes must outlive the engine it is
    // added to, so a fixture declares them before its engine.
    FakeHubInstaller(FakeGameHandler& hub, FakePause& pause, FakeMovement& movement)
        : _hub(hub), _pause(pause), _movement(movement) {}
    void InstallBindings(engine::Container& container) override {
        container.Bind<IGameHandler>().FromInstance(_hub);
        container.Bind<IPauseProvider>().FromInstance(_pause);
        container.Bind<IMovement>().FromInstance(_movement);
    }

private:
    FakeGameHandler& _hub;
    FakePause& _pause;
    FakeMovement& _movement;
};

}  // namespace hush::testing
