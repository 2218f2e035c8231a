/*
 * Turns a list of animator states, given as JSON or built in code, into a checked graph, and
 * writes a graph back to JSON. Reading goes down from the field's FromJson through the state,
 * transition and condition readers, which check the shape of the data; BuildAnimatorGraph then
 * checks how the parts refer to each other and fills in the indices. An error from deep inside
 * gains its position at each level on the way up, so its text reads like a path to the faulty
 * entry.
 */
#include "engine/animation/AnimatorController.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/ComponentRegistry.h"
#include "engine/NestedJson.h"

namespace hush::engine {

namespace {

// Indexed by AnimatorConditionMode when writing and searched when reading, so the order must be
// that of the enum: "Less" at index 1 is AnimatorConditionMode::Less.
constexpr std::array<std::string_view, 4> ModeNames = {"Greater", "Less", "Equals", "Trigger"};
// Indexed by AnimatorParameterType, in the enum's order. The article is part of the text because
// it goes straight into error sentences.
constexpr std::array<std::string_view, 3> TypeNames = {"a float", "a bool", "a trigger"};

// %g drops trailing zeros, so a message shows -0.5 where std::to_string would give -0.500000.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The kind of a parameter follows from the mode alone, and reading, resolving and writing
// conditions share this mapping. A new mode needs its own case, or it ends up as Float.
AnimatorParameterType TypeOf(AnimatorConditionMode mode) {
    switch (mode) {
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return AnimatorParameterType::Float;
        case AnimatorConditionMode::Equals:
            return AnimatorParameterType::Bool;
        case AnimatorConditionMode::Trigger:
            return AnimatorParameterType::Trigger;
    }
    return AnimatorParameterType::Float;
}

std::string_view NameOf(AnimatorParameterType type) { return TypeNames[static_cast<std::size_t>(type)]; }

int FindParameterIn(const std::vector<AnimatorParameter>& parameters, std::string_view name) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

// Returns the first match, which is what lets BuildAnimatorGraph spot a repeated name.
int FindStateIn(const std::vector<AnimatorState>& states, std::string_view name) {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

// The first condition to name a parameter adds it and fixes its type; later ones must agree.
// Conditions on Speed (Greater), Idle (Equals) and Speed (Less), in that order, get the indices 0,
// 1 and 0, and two parameters are listed. A Trigger condition on Speed after that throws.
void ResolveCondition(AnimatorCondition& condition, std::vector<AnimatorParameter>& parameters,
                      const std::string& where) {
    if (condition.Parameter.empty()) ThrowFieldError(where + " names no parameter");
    const AnimatorParameterType type = TypeOf(condition.Mode);
    int index = FindParameterIn(parameters, condition.Parameter);
    if (index < 0) {
        // Taken before push_back: the old size is the index of the new entry.
        index = static_cast<int>(parameters.size());
        parameters.push_back({condition.Parameter, type});
    } else if (parameters[static_cast<std::size_t>(index)].Type != type) {
        ThrowFieldError(where + " uses parameter '" + condition.Parameter + "' as " + std::string(NameOf(type)) +
                        ", but an earlier condition uses it as " +
                        std::string(NameOf(parameters[static_cast<std::size_t>(index)].Type)));
    }
    condition.ParameterIndex = index;
}

AnimatorCondition ConditionFromJson(const nlohmann::json& value, const FieldContext& context) {
    using namespace nested_json;
    ExpectObject(value, {"Parameter", "Mode", "Threshold", "Value"});
    AnimatorCondition condition;
    condition.Parameter = Read<std::string>(value, "Parameter", context);
    const std::string mode = Read<std::string>(value, "Mode", context);
    // The array size is no valid index, so it stands for "no match" until a name fits.
    std::size_t found = ModeNames.size();
    for (std::size_t i = 0; i < ModeNames.size(); ++i) {
        if (ModeNames[i] == mode) found = i;
    }
    if (found == ModeNames.size())
        ThrowFieldError("key 'Mode' is '" + mode + "', expected \"Greater\", \"Less\", \"Equals\" or \"Trigger\"");
    condition.Mode = static_cast<AnimatorConditionMode>(found);
    const bool compares = TypeOf(condition.Mode) == AnimatorParameterType::Float;
    const bool equals = condition.Mode == AnimatorConditionMode::Equals;
    if (compares) condition.Threshold = Read<float>(value, "Threshold", context);
    if (equals) condition.Value = Read<bool>(value, "Value", context);
    // A key the mode does not use is an error, so a Threshold on a Trigger condition is reported
    // instead of silently having no effect.
    if (!compares && value.contains("Threshold")) ThrowFieldError("key 'Threshold' belongs to Greater and Less only");
    if (!equals && value.contains("Value")) ThrowFieldError("key 'Value' belongs to Equals only");
    return condition;
}

AnimatorTransition TransitionFromJson(const nlohmann::json& value, const FieldContext& context) {
    using namespace nested_json;
    ExpectObject(value, {"To", "Conditions", "ExitTime"});
    AnimatorTransition transition;
    transition.To = Read<std::string>(value, "To", context);
    // Stays unset when the key is absent, which differs from 0: without an exit time the
    // conditions alone decide.
    if (value.contains("ExitTime")) transition.ExitTime = Read<float>(value, "ExitTime", context);
    if (value.contains("Conditions")) {
        // operator[] on a const json requires the key to exist, hence the contains check first.
        const nlohmann::json& conditions = value["Conditions"];
        if (!conditions.is_array()) ThrowFieldError("key 'Conditions' expects a list, got " + DescribeJson(conditions));
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            try {
                transition.Conditions.push_back(ConditionFromJson(conditions[i], context));
            } catch (const std::exception& error) {
                ThrowFieldError("condition " + std::to_string(i) + " " + error.what());
            }
        }
    }
    return transition;
}

AnimatorState StateFromJson(const nlohmann::json& value, const FieldContext& context) {
    using namespace nested_json;
    ExpectObject(value, {"Name", "Clip", "Speed", "Transitions"});
    AnimatorState state;
    state.Name = Read<std::string>(value, "Name", context);
    // Clip and Speed may be left out: the state then has no clip and runs at speed 1.
    state.Clip = ReadOr<std::shared_ptr<AnimationClip>>(value, "Clip", context, nullptr);
    state.Speed = ReadOr<float>(value, "Speed", context, 1.f);
    if (value.contains("Transitions")) {
        const nlohmann::json& transitions = value["Transitions"];
        if (!transitions.is_array())
            ThrowFieldError("key 'Transitions' expects a list, got " + DescribeJson(transitions));
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            try {
                state.Transitions.push_back(TransitionFromJson(transitions[i], context));
            } catch (const std::exception& error) {
                ThrowFieldError("transition " + std::to_string(i) + " " + error.what());
            }
        }
    }
    return state;
}

}  // namespace

// Takes the list by value and hands out a graph only after every check has passed, so a throw
// leaves the caller's existing graph as it was.
AnimatorGraph BuildAnimatorGraph(std::vector<AnimatorState> states) {
    if (states.empty()) ThrowFieldError("has no state; an animator starts in the first one");
    AnimatorGraph graph;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& state = states[i];
        if (state.Name.empty()) ThrowFieldError("state " + std::to_string(i) + " has no name");
        // The search gives the first state of that name, so a later duplicate finds an index other
        // than its own: with Idle at 0 and 2, the state at 2 finds 0 and throws.
        if (FindStateIn(states, state.Name) != static_cast<int>(i))
            ThrowFieldError("state '" + state.Name + "' is named twice");
        // The negated >= also rejects NaN, for which every comparison is false; isfinite rejects
        // infinity.
        if (!(state.Speed >= 0.f) || !std::isfinite(state.Speed))
            ThrowFieldError("state '" + state.Name + "' has speed " + Number(state.Speed) + ", expected 0 or more");
    }
    // This needs a second pass: a transition may go to a state further down the list, and names
    // must be known to be unique before one is turned into an index.
    for (AnimatorState& state : states) {
        for (std::size_t t = 0; t < state.Transitions.size(); ++t) {
            AnimatorTransition& transition = state.Transitions[t];
            const std::string where = "state '" + state.Name + "' transition " + std::to_string(t);
            transition.Target = FindStateIn(states, transition.To);
            if (transition.Target < 0)
                ThrowFieldError(where + " goes to state '" + transition.To + "', which does not exist");
            if (transition.Conditions.empty() && !transition.ExitTime)
                ThrowFieldError(where + " has neither a condition nor an exit time, so it would be taken at once");
            // Negated for the same reason as the speed check: NaN must fail too.
            if (transition.ExitTime && !(*transition.ExitTime >= 0.f))
                ThrowFieldError(where + " has exit time " + Number(*transition.ExitTime) + ", expected 0 or more");
            for (std::size_t c = 0; c < transition.Conditions.size(); ++c)
                ResolveCondition(transition.Conditions[c], graph.Parameters, where + " condition " + std::to_string(c));
        }
    }
    // Targets are indices, not pointers, so they stay valid when the vector is moved.
    graph.States = std::move(states);
    return graph;
}

void AnimatorController::Register(AssetType& type) { type.Field("States", &AnimatorController::_graph); }

int AnimatorController::FindState(std::string_view name) const { return FindStateIn(_graph.States, name); }

int AnimatorController::FindParameter(std::string_view name) const { return FindParameterIn(_graph.Parameters, name); }

AnimatorGraph FieldTraits<AnimatorGraph>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    if (!value.is_array()) ThrowFieldError("expects a list of states, got " + DescribeJson(value));
    std::vector<AnimatorState> states;
    states.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& entry = value[i];
        // Worked out before the try, so the handler can read the name without causing another
        // error. An entry that is no object, or has no string as its Name, is reported by its
        // index instead.
        const bool named = entry.is_object() && entry.contains("Name") && entry["Name"].is_string();
        try {
            states.push_back(StateFromJson(entry, context));
        } catch (const std::exception& error) {
            const std::string which = named ? "'" + entry["Name"].get<std::string>() + "'" : std::to_string(i);
            ThrowFieldError("state " + which + " " + error.what());
        }
    }
    return BuildAnimatorGraph(std::move(states));
}

// Writes the form FromJson reads. Target, ParameterIndex and the parameter list are left out
// because BuildAnimatorGraph derives them again on reading.
nlohmann::json FieldTraits<AnimatorGraph>::ToJson(const AnimatorGraph& value) {
    nlohmann::json states = nlohmann::json::array();
    for (const AnimatorState& state : value.States) {
        nlohmann::json transitions = nlohmann::json::array();
        for (const AnimatorTransition& transition : state.Transitions) {
            nlohmann::json conditions = nlohmann::json::array();
            for (const AnimatorCondition& condition : transition.Conditions) {
                nlohmann::json entry = {{"Parameter", condition.Parameter},
                                        {"Mode", std::string(ModeNames[static_cast<std::size_t>(condition.Mode)])}};
                // Only the key belonging to the mode is written, because ConditionFromJson rejects
                // the other one.
                if (TypeOf(condition.Mode) == AnimatorParameterType::Float) entry["Threshold"] = condition.Threshold;
                if (condition.Mode == AnimatorConditionMode::Equals) entry["Value"] = condition.Value;
                conditions.push_back(std::move(entry));
            }
            nlohmann::json entry = {{"To", transition.To}, {"Conditions", std::move(conditions)}};
            if (transition.ExitTime) entry["ExitTime"] = *transition.ExitTime;
            transitions.push_back(std::move(entry));
        }
        // A clip is stored as its asset name, and a state without one gets null.
        states.push_back({{"Name", state.Name},
                          {"Clip", state.Clip ? nlohmann::json(state.Clip->AssetName()) : nlohmann::json()},
                          {"Speed", state.Speed},
                          {"Transitions", std::move(transitions)}});
    }
    return states;
}

}  // namespace hush::engine
