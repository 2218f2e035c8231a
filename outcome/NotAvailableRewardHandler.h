#pragma once

#include <string>

#include "core/IAdsService.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush {

// The notice that no rewarded video is ready: it shows the ads service's message for every such report (the extra
// life's and the speed bonus's alike) and hides itself when its animation calls OnAnimationComplete.
//
// It sits on the notice's own object, beside the Animator that plays the notice, so the animation's event reaches
// it. Showing the notice from hidden starts that animation from its beginning, as activating an animated object
// does; a report while it shows only changes the message.
class NotAvailableRewardHandler final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::SceneObject> _container;
    engine::Handle<engine::Text> _viewText;

    void Initialize(IAdsService& adsService);
    void NotAvailableRewardVideo(const std::string& message);
    void EnableView();
    void DisableView();
    // The animation's last event.
    void OnAnimationComplete();

private:
    IAdsService* _adsService = nullptr;
    engine::Subscription _rewardedNotLoaded;
};

}  // namespace hush
