/*
 * Plays the win presentation as a chain of tweens, in which each fade's completion starts the next
 * step and the last one shows the buttons. Every step stores its tween in the same _fade handle.
 * Awake prepares the labels and button clicks, while Initialize supplies the services and
 * subscribes to the win.
 */
#include "outcome/WinScreen.h"

#include "core/IGameHandler.h"
#include "core/IScareCounter.h"
#include "engine/ComponentRegistry.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "outcome/TextTween.h"

namespace hush {

namespace {

constexpr float TitleSeconds = 1.f;
constexpr float CountSeconds = 3.f;

// Changes the alpha only, so the label keeps the colour that the fades later read from it.
void MakeTransparent(const engine::Handle<engine::Text>& label) {
    if (engine::Text* text = label.Get()) text->Color = WithAlpha(text->Color, 0.f);
}

}  // namespace

void WinScreen::Register(engine::ComponentType& type) {
    type.Field("_view", &WinScreen::_view);
    type.Field("_view2", &WinScreen::_view2);
    type.Field("_amountScaredView", &WinScreen::_amountScaredView);
    type.Field("_buttonRestart", &WinScreen::_buttonRestart);
    type.Field("_mainMenuButton", &WinScreen::_mainMenuButton);
}

void WinScreen::Initialize(IGameHandler& gameHandler, IScareCounter& spawnerEntity) {
    _gameHandler = &gameHandler;
    _spawnerEntity = &spawnerEntity;
    _winGame = _gameHandler->OnWinGame().Subscribe(this, &WinScreen::OnWinGame);
}

void WinScreen::Awake() {
    DisableView();
    if (engine::Button* restart = _buttonRestart.Get()) {
        _restartClicked = restart->OnClick.Subscribe(this, &WinScreen::RestartGame);
    }
    if (engine::Button* mainMenu = _mainMenuButton.Get()) {
        _mainMenuClicked = mainMenu->OnClick.Subscribe(this, &WinScreen::RestartInMainMenu);
    }
}

void WinScreen::OnWinGame() {
    engine::Text* title = _view.Get();
    engine::Text* amount = _amountScaredView.Get();
    // The title starts the chain and the count ends it, so without either one nothing plays and
    // the buttons stay hidden.
    if (!title || !amount) return;
    // Written while the label is still transparent, so the number is fixed at the win: 7 scares
    // give "YOU SURVIVED 7 SCARES IN TOTAL".
    amount->SetText(engine::Format::Compose(ScaresSurvivedText, _spawnerEntity->AmountSpawnEntity()));
    // Both titles end in the first one's colour; the count keeps its own. Each colour is taken now.
    const engine::Color titleColor = WithAlpha(title->Color, 1.f);
    const engine::Color countColor = WithAlpha(amount->Color, 1.f);
    _fade =
        TweenColor(*title, titleColor, TitleSeconds).OnComplete([self = HandleAs<WinScreen>(), titleColor, countColor] {
            if (WinScreen* screen = self.Get()) screen->FadeInSecondTitle(titleColor, countColor);
        });
}

// The tween moves the whole colour and not just the alpha: a transparent red second title under a
// white first one ends white.
void WinScreen::FadeInSecondTitle(engine::Color titleColor, engine::Color countColor) {
    engine::Text* title = _view2.Get();
    if (!title) return;
    _fade = TweenColor(*title, titleColor, TitleSeconds).OnComplete([self = HandleAs<WinScreen>(), countColor] {
        if (WinScreen* screen = self.Get()) screen->FadeInCount(countColor);
    });
}

void WinScreen::FadeInCount(engine::Color color) {
    engine::Text* amount = _amountScaredView.Get();
    if (!amount) return;
    _fade = TweenColor(*amount, color, CountSeconds).OnComplete([self = HandleAs<WinScreen>()] {
        if (WinScreen* screen = self.Get()) screen->EnableView();
    });
}

void WinScreen::EnableView() { ShowButtons(true); }

// Labels are hidden through their alpha because the fades raise only that and never activate an
// object; the buttons are switched off instead.
void WinScreen::DisableView() {
    MakeTransparent(_view);
    MakeTransparent(_view2);
    MakeTransparent(_amountScaredView);
    ShowButtons(false);
}

void WinScreen::ShowButtons(bool shown) const {
    engine::SetShown(_buttonRestart, shown);
    engine::SetShown(_mainMenuButton, shown);
}

void WinScreen::RestartGame() { _gameHandler->RestartGame(true); }

void WinScreen::RestartInMainMenu() { _gameHandler->RestartGameWithSetting(true); }

}  // namespace hush
