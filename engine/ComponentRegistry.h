#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/FieldValue.h"
#include "engine/Injector.h"

namespace hush::engine {

// A field's value failed its check; the loader adds the file, object and component to the message.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One authored field of a component type: declared once with its name, kind, default and editor range.
class FieldInfo {
public:
    FieldInfo(std::string name, std::string kind) : _name(std::move(name)), _kind(std::move(kind)) {}
    virtual ~FieldInfo() = default;

    [[nodiscard]] const std::string& Name() const { return _name; }
    // "bool", "int", "float", "string", "vector2", "vector3", "color", "object", "component:Image",
    // "template", "asset:ScareModel", "list<...>" (for docs and error messages).
    [[nodiscard]] const std::string& Kind() const { return _kind; }
    [[nodiscard]] bool HasRange() const { return _range.has_value(); }
    [[nodiscard]] double RangeMin() const { return _range ? _range->first : 0.0; }
    [[nodiscard]] double RangeMax() const { return _range ? _range->second : 0.0; }

    // Editor range for numbers (and for every element of a list of numbers).
    FieldInfo& Range(double min, double max) {
        _range = std::make_pair(min, max);
        return *this;
    }

    // Content must set the field to something other than null: an empty reference there is a fault of the file,
    // found when it loads rather than when something first needs it.
    FieldInfo& Required() {
        _required = true;
        return *this;
    }
    [[nodiscard]] bool IsRequired() const { return _required; }

    // Throws FieldError with a message that says what was expected.
    virtual void Write(Authored& target, const nlohmann::json& value, const FieldContext& context) const = 0;
    [[nodiscard]] virtual nlohmann::json Read(const Authored& target) const = 0;

protected:
    void CheckRange(double value) const;

private:
    std::string _name;
    std::string _kind;
    std::optional<std::pair<double, double>> _range;
    bool _required = false;
};

// Run-time state a component exposes to snapshots (read only, not authored).
struct ObservableInfo {
    std::string Name;
    std::function<nlohmann::json(const Authored&)> Read;
};

// The authored fields of a component or data-asset type, declared once.
class AuthoredType {
public:
    explicit AuthoredType(std::string name) : _name(std::move(name)) {}
    virtual ~AuthoredType() = default;

    [[nodiscard]] const std::string& Name() const { return _name; }
    [[nodiscard]] const std::vector<std::unique_ptr<FieldInfo>>& Fields() const { return _fields; }
    [[nodiscard]] const FieldInfo* FindField(std::string_view name) const;
    [[nodiscard]] const std::vector<ObservableInfo>& Observables() const { return _observables; }
    // Every authored field's value (and every observable) of `target` as JSON.
    [[nodiscard]] nlohmann::json ReadAll(const Authored& target) const;

    template <class C, class V>
    FieldInfo& Field(std::string name, V C::*member);
    // Exposes run-time state to snapshots: `read(const C&)` returns something JSON can hold, or a glm::vec2 or vec3
    // (ObservableJson).
    template <class C, class Getter>
    void Observable(std::string name, Getter read);
    // A check of values taken together (a capsule no shorter than its diameter), run once content has written
    // every field of an entry. `check(const C&)` throws FieldError starting with the field at fault.
    template <class C, class Check>
    void Validate(Check check);
    // Checks that every required field is set, then runs the checks in the order declared; the first to fail
    // throws.
    void ValidateAll(const Authored& target) const;

private:
    std::string _name;
    std::vector<std::unique_ptr<FieldInfo>> _fields;
    std::vector<ObservableInfo> _observables;
    std::vector<std::function<void(const Authored&)>> _checks;
};

// What a method that content may call takes: nothing, or one value of these kinds.
enum class CallArgumentKind { None, Bool, Int, Float, String };
using CallArgument = std::variant<std::monostate, bool, int, float, std::string>;

[[nodiscard]] const char* CallArgumentKindName(CallArgumentKind kind);

// A method of a component type that a button's click or a slider's change may call from content.
struct CallableMethod {
    CallArgumentKind Kind = CallArgumentKind::None;
    std::function<void(Component&, const CallArgument&)> Invoke;
};

// A registered component type: how to make one and which fields content may set.
class ComponentType final : public AuthoredType {
public:
    ComponentType(std::string name, std::function<std::unique_ptr<Component>()> create, std::uint8_t hooks,
                  InjectFn inject)
        : AuthoredType(std::move(name)), _create(std::move(create)), _hooks(hooks), _inject(inject) {}

    // Adds a default-made component of this type to `object` (hooks and injector included).
    Component& AddTo(SceneObject& object) const;

    // Content may give an object more than one of this type (colliders: a door's solid box and its trigger);
    // for every other type a second one on an object is a load error, since lookups by type find only the first.
    ComponentType& AllowMultiple() {
        _allowsMultiple = true;
        return *this;
    }
    [[nodiscard]] bool AllowsMultiple() const { return _allowsMultiple; }
    [[nodiscard]] std::uint8_t Hooks() const { return _hooks; }

    // Lets animation events of clips played on this component's object call `method` by `name`.
    template <class C>
    ComponentType& AnimationEvent(std::string name, void (C::*method)());
    // The method registered for animation events under `name`, or null.
    [[nodiscard]] const std::function<void(Component&)>* FindAnimationEvent(std::string_view name) const {
        const auto found = _animationEvents.find(name);
        return found == _animationEvents.end() ? nullptr : &found->second;
    }

    // Lets content wire a UI event to `method` by `name` (a button's OnClick calls, a slider's OnValueChanged).
    template <class C>
    ComponentType& Method(std::string name, void (C::*method)());
    template <class C, class A>
        requires(std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
                 std::is_same_v<A, const std::string&>)
    ComponentType& Method(std::string name, void (C::*method)(A));
    [[nodiscard]] const CallableMethod* FindMethod(std::string_view name) const {
        const auto found = _methods.find(name);
        return found == _methods.end() ? nullptr : &found->second;
    }

private:
    std::function<std::unique_ptr<Component>()> _create;
    std::uint8_t _hooks;
    InjectFn _inject;
    bool _allowsMultiple = false;
    std::map<std::string, std::function<void(Component&)>, std::less<>> _animationEvents;
    std::map<std::string, CallableMethod, std::less<>> _methods;
};

template <class C>
ComponentType& ComponentType::Method(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Component, C>);
    _methods[std::move(name)] = CallableMethod{
        CallArgumentKind::None, [method](Component& target, const CallArgument&) { (static_cast<C&>(target).*method)(); }};
    return *this;
}

template <class C, class A>
    requires(std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> ||
             std::is_same_v<A, const std::string&>)
ComponentType& ComponentType::Method(std::string name, void (C::*method)(A)) {
    static_assert(std::is_base_of_v<Component, C>);
    using Value = std::remove_cvref_t<A>;
    CallArgumentKind kind = CallArgumentKind::String;
    if constexpr (std::is_same_v<Value, bool>) kind = CallArgumentKind::Bool;
    if constexpr (std::is_same_v<Value, int>) kind = CallArgumentKind::Int;
    if constexpr (std::is_same_v<Value, float>) kind = CallArgumentKind::Float;
    // Only components of this type are handed in, and the argument was checked against the kind at load.
    _methods[std::move(name)] = CallableMethod{kind, [method](Component& target, const CallArgument& argument) {
                                                   (static_cast<C&>(target).*method)(std::get<Value>(argument));
                                               }};
    return *this;
}

// A registered data-asset type (content/assets/NAME.json names it in "type").
class AssetType final : public AuthoredType {
public:
    AssetType(std::string name, std::function<std::shared_ptr<DataAsset>()> create)
        : AuthoredType(std::move(name)), _create(std::move(create)) {}
    [[nodiscard]] std::shared_ptr<DataAsset> Create() const { return _create(); }

private:
    std::function<std::shared_ptr<DataAsset>()> _create;
};

template <class V>
constexpr bool IsNumberList = false;
template <class E>
constexpr bool IsNumberList<std::vector<E>> = FieldTraits<E>::IsNumber;

// Binds a member of C to content JSON through FieldTraits.
template <class C, class V>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, V C::*member) : FieldInfo(std::move(name), FieldTraits<V>::Kind()), _member(member) {}

    void Write(Authored& target, const nlohmann::json& value, const FieldContext& context) const override {
        V parsed = FieldTraits<V>::FromJson(value, context);
        if constexpr (FieldTraits<V>::IsNumber) {
            CheckRange(FieldTraits<V>::AsNumber(parsed));
        } else if constexpr (IsNumberList<V>) {
            for (const auto& element : parsed) CheckRange(FieldTraits<typename V::value_type>::AsNumber(element));
        }
        static_cast<C&>(target).*_member = std::move(parsed);
    }

    [[nodiscard]] nlohmann::json Read(const Authored& target) const override {
        return FieldTraits<V>::ToJson(static_cast<const C&>(target).*_member);
    }

private:
    V C::*_member;
};

// Every component type content can name. Owned by the engine; types register once at start-up.
class ComponentRegistry {
public:
    // Registers T under `name` and lets it declare its fields through `static void Register(ComponentType&)`.
    template <class T>
    ComponentType& Register(std::string name);

    // Registers a data-asset type T, which declares its fields the same way.
    template <class T>
    AssetType& RegisterAsset(std::string name);

    [[nodiscard]] const ComponentType* Find(std::string_view name) const;
    [[nodiscard]] const ComponentType* Find(std::type_index type) const;
    [[nodiscard]] const AssetType* FindAsset(std::string_view name) const;
    [[nodiscard]] std::vector<const ComponentType*> Types() const;
    [[nodiscard]] std::vector<const AssetType*> AssetTypes() const;

private:
    ComponentType& Add(std::type_index type, std::unique_ptr<ComponentType> registered);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _types;
    std::map<std::type_index, const ComponentType*> _byType;
    std::map<std::string, std::unique_ptr<AssetType>, std::less<>> _assetTypes;
};

template <class C, class V>
FieldInfo& AuthoredType::Field(std::string name, V C::*member) {
    static_assert(std::is_base_of_v<Authored, C>);
    auto field = std::make_unique<MemberField<C, V>>(std::move(name), member);
    FieldInfo& added = *field;
    _fields.push_back(std::move(field));
    return added;
}

// How an observable's value reads in a snapshot: a glm::vec2 or vec3 as [x, y(, z)], or null when a part is not
// finite (a point that is none, such as a destination off the navigation mesh); anything else as JSON holds it.
template <class V>
[[nodiscard]] nlohmann::json ObservableJson(const V& value) {
    if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3>) {
        for (int i = 0; i < V::length(); ++i) {
            if (!std::isfinite(value[i])) return nullptr;
        }
        return FieldTraits<V>::ToJson(value);
    } else {
        return value;
    }
}

template <class C, class Getter>
void AuthoredType::Observable(std::string name, Getter read) {
    _observables.push_back({std::move(name), [read](const Authored& target) -> nlohmann::json {
                                return ObservableJson(read(static_cast<const C&>(target)));
                            }});
}

template <class C>
ComponentType& ComponentType::AnimationEvent(std::string name, void (C::*method)()) {
    static_assert(std::is_base_of_v<Component, C>);
    // Only components of this type are handed in, so the cast is exact.
    _animationEvents[std::move(name)] = [method](Component& component) { (static_cast<C&>(component).*method)(); };
    return *this;
}

template <class C, class Check>
void AuthoredType::Validate(Check check) {
    static_assert(std::is_base_of_v<Authored, C>);
    _checks.push_back([check](const Authored& target) { check(static_cast<const C&>(target)); });
}

template <class T>
ComponentType& ComponentRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto type = std::make_unique<ComponentType>(
        std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); }, HookMaskOf<T>(),
        InjectorOf<T>());
    ComponentType& added = Add(std::type_index(typeid(T)), std::move(type));
    if constexpr (requires(ComponentType& t) { T::Register(t); }) T::Register(added);
    return added;
}

template <class T>
AssetType& ComponentRegistry::RegisterAsset(std::string name) {
    static_assert(std::is_base_of_v<DataAsset, T>);
    const std::string key = name;
    auto type = std::make_unique<AssetType>(std::move(name), [] { return std::shared_ptr<DataAsset>(std::make_shared<T>()); });
    AssetType& added = *type;
    _assetTypes[key] = std::move(type);
    if constexpr (requires(AssetType& t) { T::Register(t); }) T::Register(added);
    return added;
}

}  // namespace hush::engine
