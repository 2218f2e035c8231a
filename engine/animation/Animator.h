#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/animation/AnimatorController.h"

namespace hush::engine {

class AnimationSystem;
class ComponentType;
class SceneObject;

// Plays an animator controller on its object: the AnimationSystem advances it once per frame in game time while
// it is enabled on an active object (a disabled animator holds its pose and its place in the clip). Each frame it
// first takes at most one transition whose conditions hold, then advances the state, writes the pose of every
// track of the state's clip, and fires the clip's events it passed. Properties the current clip does not animate
// are left as they are.
//
// Tracks bind to their objects (child paths from this object) when the animator wakes or first plays; Rebind()
// looks them up again. An event calls every component of this object whose type registers the event's method
// (ComponentType::AnimationEvent), enabled or not; with no such component an error is logged.
class Animator final : public Component {
public:
    static void Register(ComponentType& type);

    Animator() = default;
    ~Animator() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] const std::shared_ptr<AnimatorController>& Controller() const { return _controller; }
    // Starts over in the new controller's first state; the transforms keep the pose they have.
    void SetController(std::shared_ptr<AnimatorController> controller);

    // A parameter that does not exist, or is of another kind, is warned about once per name and left alone.
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    // Stays set until a transition that tests it is taken, or until ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    [[nodiscard]] float GetFloat(std::string_view name) const;
    // Also reads a trigger: whether it is set and not yet consumed.
    [[nodiscard]] bool GetBool(std::string_view name) const;

    // Back to the first state from its start with every parameter at its default (0, false, triggers clear); every
    // transform property this animator drives returns to the value it had when the animator first bound it, and
    // the tracks' paths are looked up again.
    void Rebind();

    // The animation only moves what is drawn (a creature's limbs): while nothing draws the scene (a headless run,
    // the null renderer) it is left where it is, where it would cost without showing. Its events then do not fire.
    bool OnlyWhileDrawn = false;

    // The state playing; empty before the first frame after a (re)bind, and without a controller.
    [[nodiscard]] std::string_view CurrentStateName() const;
    [[nodiscard]] bool IsInState(std::string_view name) const { return !name.empty() && CurrentStateName() == name; }
    // Seconds of clip time the current state has played (the state's speed applied); it keeps counting past the
    // end of a clip that does not loop.
    [[nodiscard]] float StateTime() const { return static_cast<float>(_stateTime); }
    // StateTime over the clip's length: 1 at the end of the first play. A state without a clip (or with an
    // empty one) reads 1 once it is entered.
    [[nodiscard]] float NormalizedTime() const;

private:
    friend class AnimationSystem;

    // One transform property this animator drives, and its value when first bound (for Rebind).
    struct BoundProperty {
        Handle<SceneObject> Target;
        TrackProperty Property = TrackProperty::LocalPosition;
        glm::vec3 InitialValue{0.f};
        glm::quat InitialRotation{1.f, 0.f, 0.f, 0.f};
    };
    struct ParameterValue {
        float Float = 0.f;
        // A bool's value, or whether a trigger is set.
        bool Bool = false;
    };

    // Called by the AnimationSystem once per frame with the frame's scaled delta.
    void Advance(float seconds);

    // Catches up with a controller that was set or changed since the last bind.
    void Refresh();
    void BindTracks();
    void ResetPlayback();
    void EnterState(int index);
    [[nodiscard]] const AnimatorTransition* ChooseTransition() const;
    [[nodiscard]] bool Holds(const AnimatorCondition& condition) const;
    void ApplyPose(const AnimatorState& state);
    // Fires the events of the clip passed in (from, to] of state time ([from, to] when the state just began).
    void FireEvents(const std::shared_ptr<AnimationClip>& clip, double from, double to, bool fresh);
    // Calls the method registered under `function` on every component of this object that has one.
    void SendEvent(const std::string& function);
    // The index of `name` if it is a parameter of `type` (a trigger also reads as a bool), else -1 with a warning.
    [[nodiscard]] int ParameterIndex(std::string_view name, AnimatorParameterType type, bool triggerReadsAsBool) const;
    void WarnOnce(std::string_view key, const std::string& text) const;

    std::shared_ptr<AnimatorController> _controller;

    const AnimatorController* _boundController = nullptr;
    int _boundRevision = -1;
    std::vector<BoundProperty> _bound;
    // Per state, per track of its clip: the index in _bound, or -1 when the track's object was not found.
    std::vector<std::vector<int>> _stateTracks;
    std::vector<ParameterValue> _values;

    int _state = -1;
    double _stateTime = 0.0;
    // The state was entered and has not advanced yet, so events at its very start are still due.
    bool _fresh = false;
    // Changes whenever playback starts over or changes state, so event dispatch notices a callee doing that.
    unsigned _generation = 0;

    AnimationSystem* _system = nullptr;
    mutable std::vector<std::string> _warned;
};

}  // namespace hush::engine
