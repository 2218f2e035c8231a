#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/Authored.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/DataAsset.h"
#include "engine/Handle.h"

namespace hush::engine {

class MeshLibrary;
class PictureLibrary;
class SceneObject;
struct ObjectTemplate;

// A stored scene object that factories copy: the parsed template file.
struct TemplateRef {
    std::string Name;
    std::shared_ptr<const ObjectTemplate> Template;
    [[nodiscard]] explicit operator bool() const { return Template != nullptr; }
};

// What a field needs to resolve its references while a scene or template is being loaded.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object with this content id in the file being loaded, or null.
    [[nodiscard]] virtual SceneObject* FindObject(std::string_view id) const = 0;
    // Throws FieldError when the template or asset does not exist or cannot be loaded.
    [[nodiscard]] virtual TemplateRef FindTemplate(std::string_view name) const = 0;
    [[nodiscard]] virtual std::shared_ptr<DataAsset> FindAsset(std::string_view name) const = 0;
    // The content id of an object (for writing references back out), or its path when it has none.
    [[nodiscard]] virtual std::string IdOf(const SceneObject& object) const = 0;
    // The run's pictures and meshes, so that a field naming one fails the load when it cannot be had; null where
    // a load checks none (a context built by a test).
    [[nodiscard]] virtual PictureLibrary* Pictures() const { return nullptr; }
    [[nodiscard]] virtual MeshLibrary* Meshes() const { return nullptr; }
};

[[noreturn]] void ThrowFieldError(const std::string& message);
// "number 12", "array [1,[2,..." : the type and the first few characters, however large or deep the value.
[[nodiscard]] std::string DescribeJson(const nlohmann::json& value);
// A JSON whole number that fits an int; empty for anything else (a fraction, an unsigned beyond INT32_MAX).
[[nodiscard]] std::optional<int> WholeNumberOf(const nlohmann::json& value);
// A JSON number that a float holds (rounded to it); empty for anything else.
[[nodiscard]] std::optional<float> FloatOf(const nlohmann::json& value);
[[nodiscard]] Component* FindComponentOn(SceneObject& object, bool (*matches)(Component&));
[[nodiscard]] std::string ObjectPathOf(const SceneObject& object);
[[nodiscard]] LifeWatch WatchOf(const SceneObject& object);

// How one C++ type is read from and written to content JSON.
template <class V, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static std::string Kind() { return "bool"; }
    static bool FromJson(const nlohmann::json& value, const FieldContext&) {
        if (!value.is_boolean()) ThrowFieldError("expects true or false, got " + DescribeJson(value));
        return value.get<bool>();
    }
    static nlohmann::json ToJson(bool value) { return value; }
    static double AsNumber(bool) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <>
struct FieldTraits<int> {
    static std::string Kind() { return "int"; }
    static int FromJson(const nlohmann::json& value, const FieldContext&) {
        if (const std::optional<int> number = WholeNumberOf(value)) return *number;
        ThrowFieldError("expects a whole number, got " + DescribeJson(value));
    }
    static nlohmann::json ToJson(int value) { return value; }
    static double AsNumber(int value) { return value; }
    static constexpr bool IsNumber = true;
};

template <>
struct FieldTraits<float> {
    static std::string Kind() { return "float"; }
    static float FromJson(const nlohmann::json& value, const FieldContext&) {
        if (!value.is_number()) ThrowFieldError("expects a number, got " + DescribeJson(value));
        if (const std::optional<float> number = FloatOf(value)) return *number;
        ThrowFieldError("is " + value.dump() + ", too large for a float");
    }
    static nlohmann::json ToJson(float value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); }
    static double AsNumber(float value) { return value; }
    static constexpr bool IsNumber = true;
};

template <>
struct FieldTraits<std::string> {
    static std::string Kind() { return "string"; }
    static std::string FromJson(const nlohmann::json& value, const FieldContext&) {
        if (!value.is_string()) ThrowFieldError("expects a string, got " + DescribeJson(value));
        return value.get<std::string>();
    }
    static nlohmann::json ToJson(const std::string& value) { return value; }
    static double AsNumber(const std::string&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <int N, class V>
V VectorFromJson(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != N) ThrowFieldError("expects an array of " + std::to_string(N) +
                                                               " numbers, got " + DescribeJson(value));
    V result{};
    for (int i = 0; i < N; ++i) {
        if (!value[i].is_number()) ThrowFieldError("expects numbers only, got " + DescribeJson(value[i]));
        const std::optional<float> number = FloatOf(value[i]);
        if (!number) ThrowFieldError("holds " + value[i].dump() + ", too large for a float");
        result[i] = *number;
    }
    return result;
}

template <>
struct FieldTraits<glm::vec2> {
    static std::string Kind() { return "vector2"; }
    static glm::vec2 FromJson(const nlohmann::json& value, const FieldContext&) {
        return VectorFromJson<2, glm::vec2>(value);
    }
    static nlohmann::json ToJson(const glm::vec2& value) { return {value.x, value.y}; }
    static double AsNumber(const glm::vec2&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <>
struct FieldTraits<glm::vec3> {
    static std::string Kind() { return "vector3"; }
    static glm::vec3 FromJson(const nlohmann::json& value, const FieldContext&) {
        return VectorFromJson<3, glm::vec3>(value);
    }
    static nlohmann::json ToJson(const glm::vec3& value) { return {value.x, value.y, value.z}; }
    static double AsNumber(const glm::vec3&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// Colours are [r, g, b, a] with channels from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static std::string Kind() { return "color"; }
    static Color FromJson(const nlohmann::json& value, const FieldContext&);
    static nlohmann::json ToJson(const Color& value) { return {value.r, value.g, value.b, value.a}; }
    static double AsNumber(const Color&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// A reference to a scene object by its content id; null leaves it empty.
template <>
struct FieldTraits<Handle<SceneObject>> {
    static std::string Kind() { return "object"; }
    static Handle<SceneObject> FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const Handle<SceneObject>& value);
    static double AsNumber(const Handle<SceneObject>&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// A reference to the first component of type T on the object with that content id. T is a component type or an
// interface some component implements; the handle then watches that component.
template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T> || std::is_polymorphic_v<T>>> {
    static std::string Kind() { return "component"; }
    static Handle<T> FromJson(const nlohmann::json& value, const FieldContext& context) {
        if (value.is_null()) return {};
        if (!value.is_string()) ThrowFieldError("expects an object id, got " + DescribeJson(value));
        SceneObject* object = context.FindObject(value.get<std::string>());
        if (!object) ThrowFieldError("references object '" + value.get<std::string>() + "', which does not exist");
        Component* found = FindComponentOn(*object, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
        if (!found)
            ThrowFieldError("references object '" + value.get<std::string>() + "', which has no component of the " +
                            "field's type");
        return Handle<T>(dynamic_cast<T*>(found), found->Watch());
    }
    static nlohmann::json ToJson(const Handle<T>& value) {
        if (T* target = value.Get()) return ObjectPathOf(dynamic_cast<const Component&>(*target).Object());
        return nullptr;
    }
    static double AsNumber(const Handle<T>&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <>
struct FieldTraits<TemplateRef> {
    static std::string Kind() { return "template"; }
    static TemplateRef FromJson(const nlohmann::json& value, const FieldContext& context) {
        if (value.is_null()) return {};
        if (!value.is_string()) ThrowFieldError("expects a template name, got " + DescribeJson(value));
        return context.FindTemplate(value.get<std::string>());
    }
    static nlohmann::json ToJson(const TemplateRef& value) {
        return value ? nlohmann::json(value.Name) : nlohmann::json();
    }
    static double AsNumber(const TemplateRef&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static std::string Kind() { return "asset"; }
    static std::shared_ptr<T> FromJson(const nlohmann::json& value, const FieldContext& context) {
        if (value.is_null()) return {};
        if (!value.is_string()) ThrowFieldError("expects an asset name, got " + DescribeJson(value));
        auto asset = std::dynamic_pointer_cast<T>(context.FindAsset(value.get<std::string>()));
        if (!asset) ThrowFieldError("references asset '" + value.get<std::string>() + "' of another type");
        return asset;
    }
    static nlohmann::json ToJson(const std::shared_ptr<T>& value) {
        return value ? nlohmann::json(value->AssetName()) : nlohmann::json();
    }
    static double AsNumber(const std::shared_ptr<T>&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static std::string Kind() { return "list<" + FieldTraits<V>::Kind() + ">"; }
    static std::vector<V> FromJson(const nlohmann::json& value, const FieldContext& context) {
        if (!value.is_array()) ThrowFieldError("expects a list, got " + DescribeJson(value));
        std::vector<V> result;
        result.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            try {
                result.push_back(FieldTraits<V>::FromJson(value[i], context));
            } catch (const std::exception& error) {
                ThrowFieldError("element " + std::to_string(i) + " " + error.what());
            }
        }
        return result;
    }
    static nlohmann::json ToJson(const std::vector<V>& value) {
        nlohmann::json list = nlohmann::json::array();
        for (const V& element : value) list.push_back(FieldTraits<V>::ToJson(element));
        return list;
    }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine
