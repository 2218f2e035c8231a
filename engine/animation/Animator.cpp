/*
 * Runs a state machine over a controller and turns its current state into transform writes and
 * event calls. Refresh compares the controller's pointer and revision with those last bound; on a
 * difference it resets parameters and playback and rebuilds the track bindings, so the methods
 * that write parameters or advance call it first. Advance then goes through transition, clock,
 * pose and events in that order. Events come last because their receivers may call back into this
 * animator, which FireEvents notices through _generation. _stateTracks maps each state's tracks to
 * entries in _bound, which the states share.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationSystem.h"

namespace hush::engine {

namespace {

// A looping clip far shorter than a frame still fires each event at most this many times per frame.
constexpr double MaxLoopsPerFrame = 1000.0;

std::string_view KindName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "float";
}

}  // namespace

void Animator::Register(ComponentType& type) {
    type.Field("Controller", &Animator::_controller);
    type.Field("OnlyWhileDrawn", &Animator::OnlyWhileDrawn);
    type.Observable<Animator>("state",
                              [](const Animator& animator) { return std::string(animator.CurrentStateName()); });
}

Animator::~Animator() {
    if (_system) _system->Remove(*this);
}

void Animator::Awake() {
    // Binds now instead of in the first Advance, so the values kept for Rebind are those at
    // wake-up, before later code moves the objects.
    if (_controller) Refresh();
}

void Animator::OnEnable() {
    // _system doubles as the mark of having joined, so a second call doesn't add the animator
    // twice.
    if (_system) return;
    _system = &GetEngine().Animation();
    _system->Add(*this);
}

void Animator::OnDisable() {
    if (!_system) return;
    _system->Remove(*this);
    _system = nullptr;
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    // Setting the same controller again doesn't restart it.
    if (controller == _controller) return;
    _controller = std::move(controller);
    Refresh();
}

void Animator::Refresh() {
    // Two null pointers match without a revision to read. The same pointer with a new revision
    // counts as a change, but keeps the poses in _bound.
    if (_controller.get() == _boundController && (!_controller || _controller->Revision() == _boundRevision)) return;
    // A new controller drives other properties: the poses kept for Rebind belong to the old one.
    if (_controller.get() != _boundController) _bound.clear();
    _boundController = _controller.get();
    _boundRevision = _controller ? _controller->Revision() : -1;
    ResetPlayback();
    BindTracks();
}

void Animator::ResetPlayback() {
    // One slot per controller parameter, in the same order, so the controller's parameter indices
    // work on _values directly.
    _values.assign(_controller ? _controller->Parameters().size() : 0, ParameterValue{});
    _state = -1;
    _stateTime = 0.0;
    _fresh = false;
    ++_generation;
}

void Animator::BindTracks() {
    _stateTracks.clear();
    if (!_controller) return;
    const auto& states = _controller->States();
    _stateTracks.resize(states.size());
    for (std::size_t s = 0; s < states.size(); ++s) {
        if (!states[s].Clip) continue;
        for (const AnimationTrack& track : states[s].Clip->Tracks()) {
            SceneObject* target = Object().FindByPath(track.Path);
            if (!target) {
                GetEngine().Log().LogWarning("Animator on '" + Object().Path() + "': state '" + states[s].Name +
                                             "' animates '" + track.Path + "', which is not under this object");
                // Holds the missing track's place, because ApplyPose pairs tracks and bindings by
                // index.
                _stateTracks[s].push_back(-1);
                continue;
            }
            // One entry per object and property: the value recorded first stays the initial one,
            // even when a later bind finds the property already animated.
            const auto same = std::find_if(_bound.begin(), _bound.end(), [&](const BoundProperty& bound) {
                return bound.Target.Get() == target && bound.Property == track.Property;
            });
            if (same != _bound.end()) {
                _stateTracks[s].push_back(static_cast<int>(same - _bound.begin()));
                continue;
            }
            const Transform& transform = target->GetTransform();
            BoundProperty bound{target->GetHandle(), track.Property, glm::vec3(0.f), transform.LocalRotation()};
            if (track.Property == TrackProperty::LocalPosition) bound.InitialValue = transform.LocalPosition();
            if (track.Property == TrackProperty::LocalScale) bound.InitialValue = transform.LocalScale();
            _stateTracks[s].push_back(static_cast<int>(_bound.size()));
            _bound.push_back(std::move(bound));
        }
    }
}

void Animator::Rebind() {
    // Must come before the loop: if the controller was replaced, this clears the old one's poses
    // so that they aren't restored.
    Refresh();
    for (const BoundProperty& bound : _bound) {
        SceneObject* target = bound.Target.Get();
        if (!target) continue;
        Transform& transform = target->GetTransform();
        switch (bound.Property) {
            case TrackProperty::LocalPosition:
                transform.SetLocalPosition(bound.InitialValue);
                break;
            case TrackProperty::LocalEulerAngles:
                transform.SetLocalRotation(bound.InitialRotation);
                break;
            case TrackProperty::LocalScale:
                transform.SetLocalScale(bound.InitialValue);
                break;
        }
    }
    ResetPlayback();
    // _bound isn't cleared, so known properties keep their recorded values, while a path that now
    // leads to another object gets a new entry.
    BindTracks();
}

std::string_view Animator::CurrentStateName() const {
    // While a replaced controller is not yet bound, _state still counts in the old one and can't
    // be looked up here.
    if (!_controller || _state < 0 || _controller.get() != _boundController) return {};
    const auto& states = _controller->States();
    return static_cast<std::size_t>(_state) < states.size() ? std::string_view(states[_state].Name)
                                                            : std::string_view();
}

float Animator::NormalizedTime() const {
    if (!_controller || _state < 0 || static_cast<std::size_t>(_state) >= _controller->States().size()) return 0.f;
    const auto& clip = _controller->States()[_state].Clip;
    const float length = clip ? clip->Length() : 0.f;
    // Not wrapped for loops: 3 s into a 2 s clip reads 1.5. The 1 for a missing length lets an
    // exit time of up to 1 pass at once.
    return length > 0.f ? static_cast<float>(_stateTime / length) : 1.f;
}

void Animator::EnterState(int index) {
    _state = index;
    _stateTime = 0.0;
    _fresh = true;
    ++_generation;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
    // An index of -1 becomes a huge number here and fails the range check, so an unresolved
    // parameter never holds.
    const auto index = static_cast<std::size_t>(condition.ParameterIndex);
    if (index >= _values.size()) return false;
    const ParameterValue& value = _values[index];
    switch (condition.Mode) {
        case AnimatorConditionMode::Greater:
            return value.Float > condition.Threshold;
        case AnimatorConditionMode::Less:
            return value.Float < condition.Threshold;
        case AnimatorConditionMode::Equals:
            return value.Bool == condition.Value;
        case AnimatorConditionMode::Trigger:
            return value.Bool;
    }
    return false;
}

const AnimatorTransition* Animator::ChooseTransition() const {
    const AnimatorState& state = _controller->States()[_state];
    // List order is priority: the first transition that holds wins. With no conditions all_of is
    // true, so such a transition waits for its exit time alone, or is taken at once if it has
    // none.
    for (const AnimatorTransition& transition : state.Transitions) {
        if (transition.ExitTime && NormalizedTime() < *transition.ExitTime) continue;
        const bool holds = std::all_of(transition.Conditions.begin(), transition.Conditions.end(),
                                       [this](const AnimatorCondition& condition) { return Holds(condition); });
        if (holds) return &transition;
    }
    return nullptr;
}

void Animator::Advance(float seconds) {
    if (!_controller) return;
    Refresh();
    const auto& states = _controller->States();
    if (states.empty()) return;
    // Entered before the transitions are tested, so the first state may be left in the same frame
    // without showing its pose.
    if (_state < 0) EnterState(0);
    if (const AnimatorTransition* transition = ChooseTransition()) {
        for (const AnimatorCondition& condition : transition->Conditions) {
            // Clears just the triggers this transition tests; others stay set for later
            // transitions.
            if (condition.Mode == AnimatorConditionMode::Trigger) _values[condition.ParameterIndex].Bool = false;
        }
        EnterState(transition->Target);
    }
    const AnimatorState& state = states[_state];
    const double from = _stateTime;
    // A negative delta counts as 0. At speed 2, a frame of 0.1 s adds 0.2 s of state time.
    _stateTime += (seconds > 0.f ? static_cast<double>(seconds) : 0.0) * state.Speed;
    // Read before it is cleared: with `from` at 0, this flag alone makes an event at time 0 due.
    const bool fresh = _fresh;
    _fresh = false;
    ApplyPose(state);
    // Nothing may use `state` after this call, since a receiver can replace the controller that
    // owns it.
    if (state.Clip) FireEvents(state.Clip, from, _stateTime, fresh);
}

void Animator::ApplyPose(const AnimatorState& state) {
    if (!state.Clip) return;
    const AnimationClip& clip = *state.Clip;
    const double length = clip.Length();
    // At 5 s of a 2 s clip, looping gives 1 and not looping gives 2. The length test keeps a zero
    // divisor out of fmod.
    const double time = clip.Loop() && length > 0.0 ? std::fmod(_stateTime, length) : std::min(_stateTime, length);
    const auto& tracks = clip.Tracks();
    const auto& bindings = _stateTracks[_state];
    for (std::size_t i = 0; i < tracks.size() && i < bindings.size(); ++i) {
        if (bindings[i] < 0) continue;
        if (SceneObject* target = _bound[bindings[i]].Target.Get())
            tracks[i].ApplyTo(target->GetTransform(), static_cast<float>(time));
    }
}

void Animator::FireEvents(const std::shared_ptr<AnimationClip>& clip, double from, double to, bool fresh) {
    // Held for the walk: a callee may replace the controller or its states.
    const std::shared_ptr<AnimationClip> playing = clip;
    const std::shared_ptr<AnimatorController> controller = _controller;
    const int revision = controller->Revision();
    const unsigned generation = _generation;
    // The clock already stands at `to`, so events left in the span when the walk stops are
    // dropped, not sent later.
    auto interrupted = [&] {
        return _generation != generation || _controller != controller || controller->Revision() != revision ||
               !IsActiveAndEnabled();
    };
    // The start is excluded because the previous frame's span ended there and included it;
    // counting it again would fire an event twice.
    auto due = [&](double time) { return (time > from || (fresh && time >= from)) && time <= to; };

    const double length = playing->Length();
    const bool loops = playing->Loop() && length > 0.0;
    // Each loop of the clip is a pass; events fire in time order across passes.
    double firstPass = 0.0;
    double lastPass = 0.0;
    // For a looping 2 s clip, a frame from 1.9 to 2.1 walks passes 0 and 1: an event at 1.95 fires
    // in pass 0, then one at 0 fires in pass 1, at 2.0.
    if (loops) {
        firstPass = std::floor(from / length);
        lastPass = std::floor(to / length);
        firstPass = std::max(firstPass, lastPass - MaxLoopsPerFrame);
    }
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        for (std::size_t i = 0; i < playing->Events().size(); ++i) {
            const ClipEvent& event = playing->Events()[i];
            if (!due(event.Time + pass * length)) continue;
            SendEvent(event.Function);
            if (interrupted()) return;
        }
    }
}

void Animator::SendEvent(const std::string& function) {
    bool received = false;
    const auto& components = Object().Components();
    // By index: a receiver may add components to this object.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& component = *components[i];
        if (component.IsDestroyed()) continue;
        // Components added in code carry no type; their class may still be registered.
        const ComponentType* type = component.Type();
        // typeid on the reference gives the object's runtime class, not Component.
        if (!type) type = GetEngine().Components().Find(std::type_index(typeid(component)));
        if (!type) continue;
        if (const auto* method = type->FindAnimationEvent(function)) {
            received = true;
            (*method)(component);
        }
    }
    if (!received)
        GetEngine().Log().LogError("Animator on '" + Object().Path() + "': animation event '" + function +
                                   "' has no receiver (no component of the object registers it)");
}

void Animator::WarnOnce(std::string_view key, const std::string& text) const {
    // Keys are never removed, so a parameter name gets one warning in the animator's life, even if
    // it later fails for another reason.
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return;
    _warned.emplace_back(key);
    GetEngine().Log().LogWarning("Animator on '" + Object().Path() + "': " + text);
}

int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type, bool triggerReadsAsBool) const {
    if (!_controller) {
        WarnOnce("", "has no controller, so it has no parameter '" + std::string(name) + "'");
        return -1;
    }
    const int index = _controller->FindParameter(name);
    if (index < 0) {
        WarnOnce(name, "parameter '" + std::string(name) + "' does not exist (no transition tests it)");
        return -1;
    }
    const AnimatorParameterType actual = _controller->Parameters()[index].Type;
    const bool fits = actual == type || (triggerReadsAsBool && actual == AnimatorParameterType::Trigger &&
                                         type == AnimatorParameterType::Bool);
    if (!fits) {
        WarnOnce(name, "parameter '" + std::string(name) + "' is a " + std::string(KindName(actual)) + ", not a " +
                           std::string(KindName(type)));
        return -1;
    }
    // The const getters don't call Refresh, so a changed controller may have parameters that
    // _values has no slot for yet.
    return static_cast<std::size_t>(index) < _values.size() ? index : -1;
}

void Animator::SetFloat(std::string_view name, float value) {
    // Without this, a value set just after the controller changed would be wiped by the Refresh in
    // the next Advance.
    Refresh();
    if (const int index = ParameterIndex(name, AnimatorParameterType::Float, false); index >= 0)
        _values[index].Float = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    Refresh();
    if (const int index = ParameterIndex(name, AnimatorParameterType::Bool, false); index >= 0)
        _values[index].Bool = value;
}

void Animator::SetTrigger(std::string_view name) {
    Refresh();
    if (const int index = ParameterIndex(name, AnimatorParameterType::Trigger, false); index >= 0)
        _values[index].Bool = true;
}

void Animator::ResetTrigger(std::string_view name) {
    Refresh();
    if (const int index = ParameterIndex(name, AnimatorParameterType::Trigger, false); index >= 0)
        _values[index].Bool = false;
}

float Animator::GetFloat(std::string_view name) const {
    const int index = ParameterIndex(name, AnimatorParameterType::Float, false);
    return index >= 0 ? _values[index].Float : 0.f;
}

bool Animator::GetBool(std::string_view name) const {
    // Passing true lets a trigger be read as a bool; SetBool passes false, so it can't set one.
    const int index = ParameterIndex(name, AnimatorParameterType::Bool, true);
    return index >= 0 ? _values[index].Bool : false;
}

}  // namespace hush::engine
