/*
 * Turns the ads service's not-loaded reports into a notice on screen. A report shows the container
 * and then writes its message, and the animation's own event hides it again, so no timer is kept
 * here.
 */
#include "outcome/NotAvailableRewardHandler.h"

#include "core/IAdsService.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Text.h"

namespace hush {

void NotAvailableRewardHandler::Register(engine::ComponentType& type) {
    type.Field("_container", &NotAvailableRewardHandler::_container);
    type.Field("_viewText", &NotAvailableRewardHandler::_viewText);
    // The animation's event finds its method by this string, so the two have to stay the same.
    type.AnimationEvent("OnAnimationComplete", &NotAvailableRewardHandler::OnAnimationComplete);
}

void NotAvailableRewardHandler::Initialize(IAdsService& adsService) {
    _adsService = &adsService;
    _rewardedNotLoaded =
        _adsService->OnRewardedNotLoaded().Subscribe(this, &NotAvailableRewardHandler::NotAvailableRewardVideo);
    DisableView();
}

void NotAvailableRewardHandler::NotAvailableRewardVideo(const std::string& message) {
    EnableView();
    if (engine::Text* text = _viewText.Get()) text->SetText(message);
}

void NotAvailableRewardHandler::EnableView() {
    engine::SceneObject* container = _container.Get();
    // A notice already showing also skips Rebind, so a second report gets only what is left of the
    // running animation.
    if (!container || container->ActiveSelf()) return;
    container->SetActive(true);
    // Our animator keeps its place in a clip across a deactivation; a notice shown afresh plays from the start.
    if (auto* animator = container->GetComponent<engine::Animator>()) animator->Rebind();
}

void NotAvailableRewardHandler::DisableView() {
    if (engine::SceneObject* container = _container.Get()) container->SetActive(false);
}

void NotAvailableRewardHandler::OnAnimationComplete() { DisableView(); }

}  // namespace hush
