#pragma once

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldValue.h"
#include "engine/Handle.h"

namespace hush::engine {

// A call wired in content from a UI event to a method of a component in the same scene or template:
// `{"target": "<object id>", "component": "<type>", "method": "<name>", "argument": <value>}`. Without an argument,
// a method that takes one receives the event's own value (a slider's value).
struct PersistentCall {
    Handle<Component> Target;
    const CallableMethod* Method = nullptr;
    CallArgument Argument;  // std::monostate: none given
    // As content named them, for snapshots and messages.
    std::string TargetId;
    std::string ComponentName;
    std::string MethodName;

    [[nodiscard]] bool TakesEventValue() const {
        return Method && Method->Kind != CallArgumentKind::None && std::holds_alternative<std::monostate>(Argument);
    }
    // Calls the method with its fixed argument; nothing when the target is gone.
    void Invoke() const;
    // Calls it with the event's value when content gave no argument.
    void Invoke(float eventValue) const;
};

// Runs every call in order: the way a UI event's content wiring goes off.
void InvokeAll(const std::vector<PersistentCall>& calls);
void InvokeAll(const std::vector<PersistentCall>& calls, float eventValue);

template <>
struct FieldTraits<PersistentCall> {
    static std::string Kind() { return "call"; }
    static PersistentCall FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const PersistentCall& value);
    static double AsNumber(const PersistentCall&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine
