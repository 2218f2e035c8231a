/*
 * Looks up registered component and asset types, and runs the checks and snapshots over their
 * declared fields. Adding a component type files it under its name, in the map that owns it, and
 * under its type_index as a plain pointer. Lookups hand out pointers into that storage, or null
 * when nothing matches. Validation and snapshots walk the field list filled at registration and
 * read values back through the fields.
 */
#include "engine/ComponentRegistry.h"

#include <algorithm>
#include <cstdio>

#include "engine/SceneObject.h"

namespace hush::engine {

const char* CallArgumentKindName(CallArgumentKind kind) {
    switch (kind) {
        case CallArgumentKind::None: return "nothing";
        case CallArgumentKind::Bool: return "a bool";
        case CallArgumentKind::Int: return "a whole number";
        case CallArgumentKind::Float: return "a number";
        case CallArgumentKind::String: return "a string";
    }
    return "nothing";
}

void FieldInfo::CheckRange(double value) const {
    // Both ends count as inside. NaN fails both comparisons, so a field with a range refuses it.
    // With a range of 0 to 1, the value 1.5 gives "is 1.5, editor range is 0 to 1".
    if (!_range || (value >= _range->first && value <= _range->second)) return;
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    ThrowFieldError("is " + number(value) + ", editor range is " + number(_range->first) + " to " +
                    number(_range->second));
}

const FieldInfo* AuthoredType::FindField(std::string_view name) const {
    for (const auto& field : _fields) {
        if (field->Name() == name) return field.get();
    }
    return nullptr;
}

void AuthoredType::ValidateAll(const Authored& target) const {
    for (const auto& field : _fields) {
        if (field->IsRequired() && field->Read(target).is_null())
            ThrowFieldError("field '" + field->Name() + "' is left empty; it must be set");
    }
    for (const auto& check : _checks) check(target);
}

nlohmann::json AuthoredType::ReadAll(const Authored& target) const {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& field : _fields) values[field->Name()] = field->Read(target);
    // Written second, so an observable named like a field replaces that field's value.
    for (const auto& observable : _observables) values[observable.Name] = observable.Read(target);
    return values;
}

Component& ComponentType::AddTo(SceneObject& object) const {
    return object.AddComponent(_create(), _hooks, _inject, this);
}

ComponentType& ComponentRegistry::Add(std::type_index type, std::unique_ptr<ComponentType> registered) {
    // Moving the unique_ptr leaves the object at its heap address, so this reference and the
    // pointer in _byType stay good after the move below.
    ComponentType& added = *registered;
    _byType[type] = &added;
    _types[added.Name()] = std::move(registered);
    return added;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    const auto found = _types.find(name);
    return found == _types.end() ? nullptr : found->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    const auto found = _byType.find(type);
    return found == _byType.end() ? nullptr : found->second;
}

const AssetType* ComponentRegistry::FindAsset(std::string_view name) const {
    const auto found = _assetTypes.find(name);
    return found == _assetTypes.end() ? nullptr : found->second.get();
}

std::vector<const ComponentType*> ComponentRegistry::Types() const {
    // Comes out sorted by name, the map's order, not in order of registration.
    std::vector<const ComponentType*> types;
    for (const auto& [name, type] : _types) types.push_back(type.get());
    return types;
}

std::vector<const AssetType*> ComponentRegistry::AssetTypes() const {
    std::vector<const AssetType*> types;
    for (const auto& [name, type] : _assetTypes) types.push_back(type.get());
    return types;
}

}  // namespace hush::engine
