/*
 * Gives components their way to the scene and engine, their enabled switch and their timed
 * sequences. Everything is reached through the owning object, so these calls need the component to
 * be attached first. Sequences are kept by the engine's scheduler, with this component as the
 * owner they are stopped by.
 */
#include "engine/Component.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/SequenceScheduler.h"

namespace hush::engine {

Transform& Component::GetTransform() const { return _object->GetTransform(); }

Scene& Component::GetScene() const { return _object->GetScene(); }

Engine& Component::GetEngine() const { return _object->GetScene().GetEngine(); }

// On an inactive object, or once destruction is requested, only the flag and the dispatch mark
// change and no wake or sleep follows. The flag is set before waking or sleeping, so hooks run
// from there already see the new value.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    _object->GetScene().MarkDispatchDirty();
    if (!_object->ActiveInHierarchy() || _destroyRequested) return;
    if (enabled) {
        _object->WakeComponent(*this);
    } else {
        _object->SleepComponent(*this);
    }
}

// The component's own flag is not enough: a switched-off parent also makes this false.
bool Component::IsActiveAndEnabled() const { return _enabled && _object->ActiveInHierarchy() && !_destroyRequested; }

std::string_view Component::TypeName() const { return _type ? std::string_view(_type->Name()) : "Component"; }

SequenceId Component::StartSequence(Sequence sequence, std::string name) {
    // Routines cannot start on an inactive object: the body is dropped unrun.
    if (!_object->ActiveInHierarchy()) return {};
    // The life watch goes along with the raw pointer so that the scheduler has a means to tell
    // whether the owner still exists.
    return GetEngine().Sequences().Start(this, _life.Watch(), std::move(sequence), std::move(name));
}

void Component::StopSequence(std::string_view name) { GetEngine().Sequences().StopByName(this, name); }

void Component::StopAllSequences() { GetEngine().Sequences().StopAll(this); }

}  // namespace hush::engine
