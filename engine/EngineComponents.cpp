/*
 * Fills a component registry with the engine's component types, pairing those registered directly
 * with a text name. UI and navigation types are registered here one by one, while the animation,
 * audio, physics and render functions receive the same registry and add their own.
 */
#include "engine/EngineComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/animation/AnimationComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshWaypoints.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    // The name is a separate literal, so renaming the class leaves the registered name unchanged.
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<LineChart>("LineChart");
    RegisterAnimationComponents(registry);
    RegisterAudioComponents(registry);
    RegisterPhysicsComponents(registry);
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshWaypoints>("NavMeshWaypoints");
    RegisterRenderComponents(registry);
}

}  // namespace hush::engine
