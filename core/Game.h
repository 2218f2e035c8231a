/*
 * Declares the hub through which a scene's parts end, continue, restart and pause a game. Callers
 * reach it through three narrow interfaces, and listeners subscribe through sinks to events that
 * only the hub raises. It holds no pause or lose state of its own: those live in Pause and
 * LoseHandler, which Initialize supplies along with the player and the analytics service.
 */
#pragma once

#include <vector>

#include "core/IDie.h"
#include "core/IGameHandler.h"
#include "core/IPauseProvider.h"
#include "core/IPopup.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "core/IAnalyticService.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The centre of one game: win, lose, extra life, restarts and the pause flag. A restart reloads the scene, which
// brings a new hub.
class Game final : public engine::Component, public IPauseProvider, public IGameHandler, public IRestartGame {
public:
    using Interfaces = engine::Implements<IPauseProvider, IGameHandler, IRestartGame>;
    static void Register(engine::ComponentType& type);

    // May be left empty; Awake then shows no popup.
    engine::Handle<IPopup> _useHeadphonesPopup;

    // The player is kept as the scene's mortal.
    void Initialize(Pause& pause, IDie& player, LoseHandler& loseHandler, IAnalyticService& analyticService);

    void WinGame() override;
    void LoseGame() override;
    void RestartGame(bool isWin) override;
    void RestartGameWithSetting(bool isWin) override;
    void ExtraLife() override;
    // Each getter wraps a member event in a Sink, so a subscription is tied to this hub's event
    // and does not carry over to the hub of a reloaded scene.
    [[nodiscard]] engine::Sink<> OnWinGame() override { return engine::Sink(_onWinGame); }
    [[nodiscard]] engine::Sink<> OnLoseGame() override { return engine::Sink(_onLoseGame); }
    [[nodiscard]] engine::Sink<> OnRestarGameWithSetting() override { return engine::Sink(_onRestarGameWithSetting); }
    [[nodiscard]] engine::Sink<bool> OnRestartGame() override { return engine::Sink(_onRestartGame); }

    void PauseGame() override;
    void UnPauseGame() override;
    // Also true during a hold, even after UnPauseGame. Needs Initialize to have run.
    [[nodiscard]] bool IsPause() const override;

    void Awake() override;

private:
    // Borrowed pointers, null until Initialize and never deleted here.
    Pause* _pause = nullptr;
    LoseHandler* _loseHandler = nullptr;
    IAnalyticService* _analyticService = nullptr;
    // Not owned. Each Initialize call appends its player, so a second call would add another
    // entry, and a player listed twice would be revived twice by ExtraLife.
    std::vector<IDie*> _dieEntities;

    engine::Event<> _onWinGame;
    engine::Event<> _onLoseGame;
    engine::Event<> _onRestarGameWithSetting;
    engine::Event<bool> _onRestartGame;
};

}  // namespace hush
