/*
 * Turns the JSON form of a content-wired call into a live PersistentCall and back, and runs such
 * calls. FromJson checks the keys, then resolves object, component and method in that order, each
 * step needing the one before, and throws a field error at the first that fails. The result keeps
 * both the resolved handle and the names it came from: Invoke uses the handle, ToJson the names.
 */
#include "engine/PersistentCall.h"

#include "engine/SceneObject.h"

namespace hush::engine {

namespace {

// Each case returns on a match and otherwise breaks out to the shared error below, so a mismatch
// never falls through to another kind. A Bool method given the number 1 is refused, because only
// JSON true and false count as boolean.
CallArgument ArgumentFromJson(const nlohmann::json& value, CallArgumentKind kind) {
    switch (kind) {
        case CallArgumentKind::Bool:
            if (value.is_boolean()) return value.get<bool>();
            break;
        case CallArgumentKind::Int:
            if (const std::optional<int> number = WholeNumberOf(value)) return *number;
            break;
        case CallArgumentKind::Float:
            if (const std::optional<float> number = FloatOf(value)) return *number;
            break;
        case CallArgumentKind::String:
            if (value.is_string()) return value.get<std::string>();
            break;
        case CallArgumentKind::None: break;
    }
    ThrowFieldError(std::string("argument expects ") + CallArgumentKindName(kind) + ", got " + DescribeJson(value));
}

std::string Required(const nlohmann::json& value, const char* key) {
    const auto found = value.find(key);
    // A missing key and a value that is not a string give the same message, which shows the whole
    // call so the author can find it.
    if (found == value.end() || !found->is_string()) {
        ThrowFieldError(std::string("call needs \"") + key + "\" as a string, got " + DescribeJson(value));
    }
    return found->get<std::string>();
}

}  // namespace

PersistentCall FieldTraits<PersistentCall>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    if (!value.is_object()) ThrowFieldError("expects a call {target, component, method[, argument]}, got " +
                                            DescribeJson(value));
    for (const auto& [key, ignored] : value.items()) {
        if (key != "target" && key != "component" && key != "method" && key != "argument") {
            ThrowFieldError("call has an unknown key '" + key + "'");
        }
    }
    PersistentCall call;
    call.TargetId = Required(value, "target");
    call.ComponentName = Required(value, "component");
    call.MethodName = Required(value, "method");

    SceneObject* object = context.FindObject(call.TargetId);
    if (!object) ThrowFieldError("call references object '" + call.TargetId + "', which does not exist");
    Component* target = nullptr;
    // The first component whose type name matches wins; a second one of the same type on the
    // object cannot be reached by a call.
    for (const auto& component : object->Components()) {
        if (component->Type() && component->Type()->Name() == call.ComponentName) {
            target = component.get();
            break;
        }
    }
    if (!target) {
        ThrowFieldError("call references object '" + call.TargetId + "', which has no " + call.ComponentName +
                        " component");
    }
    call.Method = target->Type()->FindMethod(call.MethodName);
    if (!call.Method) {
        ThrowFieldError("call names method '" + call.MethodName + "', which " + call.ComponentName +
                        " does not offer to content");
    }
    // Without this key Argument stays std::monostate, which is what TakesEventValue looks for.
    if (const auto argument = value.find("argument"); argument != value.end()) {
        if (call.Method->Kind == CallArgumentKind::None) {
            ThrowFieldError("call gives an argument to " + call.ComponentName + "." + call.MethodName +
                            ", which takes none");
        }
        call.Argument = ArgumentFromJson(*argument, call.Method->Kind);
    }
    call.Target = Handle<Component>(target, target->Watch());
    return call;
}

nlohmann::json FieldTraits<PersistentCall>::ToJson(const PersistentCall& value) {
    nlohmann::json out{{"target", value.TargetId}, {"component", value.ComponentName}, {"method", value.MethodName}};
    std::visit(
        [&out](const auto& argument) {
            // Leaving the key out for std::monostate matters: reading the JSON back then gives a
            // call that still takes the event's value.
            if constexpr (!std::is_same_v<std::decay_t<decltype(argument)>, std::monostate>) out["argument"] = argument;
        },
        value.Argument);
    return out;
}

void PersistentCall::Invoke() const {
    // The handle is resolved on each run, so a target destroyed since loading turns the call into
    // a no-op.
    Component* target = Target.Get();
    if (!target || !Method) return;
    Method->Invoke(*target, Argument);
}

void PersistentCall::Invoke(float eventValue) const {
    Component* target = Target.Get();
    if (!target || !Method) return;
    // An argument fixed in content wins over the event's value; a method without a parameter also
    // leaves here.
    if (!TakesEventValue()) return Method->Invoke(*target, Argument);
    switch (Method->Kind) {
        case CallArgumentKind::Float: return Method->Invoke(*target, eventValue);
        // The cast drops the fraction, so a slider at 2.7 passes 2 and one at -2.7 passes -2.
        case CallArgumentKind::Int: return Method->Invoke(*target, static_cast<int>(eventValue));
        case CallArgumentKind::Bool: return Method->Invoke(*target, eventValue != 0.f);
        case CallArgumentKind::String:
        // A float has no string form here, so a String method gets the empty Argument as it
        // stands. None has already left through the TakesEventValue check.
        case CallArgumentKind::None: return Method->Invoke(*target, Argument);
    }
}

void InvokeAll(const std::vector<PersistentCall>& calls) {
    // Copied: a call may destroy the object that holds the list, or reload the scene.
    const std::vector<PersistentCall> running = calls;
    for (const PersistentCall& call : running) call.Invoke();
}

void InvokeAll(const std::vector<PersistentCall>& calls, float eventValue) {
    // Copied for the same reason as in the overload above. Each call decides for itself whether to
    // use eventValue, so one list can mix fixed arguments with the event's own value.
    const std::vector<PersistentCall> running = calls;
    for (const PersistentCall& call : running) call.Invoke(eventValue);
}

}  // namespace hush::engine
