#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataAsset.h"
#include "engine/FieldValue.h"
#include "engine/animation/AnimationClip.h"

namespace hush::engine {

class AssetType;

enum class AnimatorParameterType { Float, Bool, Trigger };

// Greater and Less compare a float parameter with Threshold; Equals compares a bool parameter with Value;
// Trigger holds while the trigger is set, and taking the transition consumes it.
enum class AnimatorConditionMode { Greater, Less, Equals, Trigger };

struct AnimatorCondition {
    std::string Parameter{};
    AnimatorConditionMode Mode = AnimatorConditionMode::Trigger;
    float Threshold = 0.f;
    bool Value = true;
    // Filled in by the controller: the index of Parameter in Parameters().
    int ParameterIndex = -1;
};

// Leaves a state for the state named To once every condition holds and, with an exit time, once the state has
// played that much of its clip (normalised: 1 is the end of the clip's first play, 2 the end of a second loop).
// A transition needs a condition or an exit time.
struct AnimatorTransition {
    std::string To{};
    std::vector<AnimatorCondition> Conditions{};
    std::optional<float> ExitTime{};
    // Filled in by the controller: the index of To in States().
    int Target = -1;
};

// Plays a clip (none: holds the pose) at Speed times its own rate; transitions are tried in order.
struct AnimatorState {
    std::string Name{};
    std::shared_ptr<AnimationClip> Clip{};
    float Speed = 1.f;
    std::vector<AnimatorTransition> Transitions{};
};

// Declared by use: a parameter exists because a condition names it, with the kind its conditions need.
struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Float;
};

// The checked state machine: states with their references resolved, and the parameters they use.
struct AnimatorGraph {
    std::vector<AnimatorState> States;
    std::vector<AnimatorParameter> Parameters;
};

// Resolves transition targets and parameters; throws FieldError naming the first fault (no state, a repeated
// or empty state name, a transition to an unknown state or with neither condition nor exit time, a negative
// speed or exit time, a parameter used as two kinds).
[[nodiscard]] AnimatorGraph BuildAnimatorGraph(std::vector<AnimatorState> states);

// A state machine shared by every animator that plays it. A data asset (content/assets/NAME.json, type
// "AnimatorController") or built in code; read-only while animators play it. The first state is where an
// animator starts.
class AnimatorController final : public DataAsset {
public:
    static void Register(AssetType& type);

    // Replaces the state machine; throws FieldError as BuildAnimatorGraph does, keeping the old one. Animators
    // playing this controller start over from its first state.
    void SetStates(std::vector<AnimatorState> states) {
        _graph = BuildAnimatorGraph(std::move(states));
        ++_revision;
    }
    // Counts SetStates calls, so animators see that what they bound to changed.
    [[nodiscard]] int Revision() const { return _revision; }

    [[nodiscard]] const std::vector<AnimatorState>& States() const { return _graph.States; }
    [[nodiscard]] const std::vector<AnimatorParameter>& Parameters() const { return _graph.Parameters; }
    // Index, or -1.
    [[nodiscard]] int FindState(std::string_view name) const;
    [[nodiscard]] int FindParameter(std::string_view name) const;

private:
    AnimatorGraph _graph;
    int _revision = 0;
};

// Content writes the state list:
// "States": [{"Name": "Idle", "Clip": "MonsterIdle", "Speed": 1, "Transitions": [
//     {"To": "Walk", "ExitTime": 0.5, "Conditions": [{"Parameter": "Speed", "Mode": "Greater", "Threshold": 0.1},
//                                                    {"Parameter": "Idle", "Mode": "Equals", "Value": false},
//                                                    {"Parameter": "Scream", "Mode": "Trigger"}]}]}]
template <>
struct FieldTraits<AnimatorGraph> {
    static std::string Kind() { return "list<state>"; }
    static AnimatorGraph FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const AnimatorGraph& value);
    static double AsNumber(const AnimatorGraph&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine
