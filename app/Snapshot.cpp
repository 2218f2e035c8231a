/*
 * Turns the live scene and the render settings into JSON for a snapshot. SnapshotObjects builds
 * one entry per object, with its components nested inside, and SnapshotRender builds a single
 * object. Both pass the finished tree through ShortenFloats, so the helpers can store plain
 * floats. The JSON type keeps insertion order, so the order of the assignments is the order of the
 * keys in the output.
 */
#include "app/Snapshot.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/render/RenderSettings.h"

namespace hush::app {

namespace {

using Json = nlohmann::ordered_json;

// Game values are floats, which JSON holds as doubles: 0.3f would print as 0.30000001192092896. A number that is
// exactly a float is printed with the fewest digits that read back as that same float ("0.3"); -0 prints as 0.
void ShortenFloats(Json& value) {
    // Integers, strings, booleans and nulls match neither branch and stay as they are.
    if (value.is_number_float()) {
        const double wide = value.get<double>();
        if (wide == 0.0) {
            value = 0.0;
            return;
        }
        const float narrow = static_cast<float>(wide);
        // Leaves alone infinities, NaN and true doubles. The double 0.1 differs from 0.1f once
        // that is widened again, so it keeps its full precision.
        if (!std::isfinite(narrow) || static_cast<double>(narrow) != wide) return;
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, narrow);
        double shortest = wide;
        // Reading the short text back as a double is what changes the value: 0.3f gives "0.3",
        // which becomes the double nearest 0.3. If either conversion fails, the number stays as it
        // was.
        if (written.ec == std::errc() && std::from_chars(text, written.ptr, shortest).ec == std::errc()) {
            value = shortest;
        }
    } else if (value.is_structured()) {
        // The elements must be taken by reference, or the shortening would be lost on copies.
        for (Json& element : value) ShortenFloats(element);
    }
}

Json Vector(glm::vec3 value) { return Json::array({value.x, value.y, value.z}); }

Json Colour(engine::Color value) { return Json::array({value.r, value.g, value.b, value.a}); }

// Both maps start as empty objects, so a component without a registered type still has both keys,
// each holding {} and not null.
Json ComponentEntry(const engine::Component& component) {
    Json fields = Json::object();
    Json observables = Json::object();
    // A type never registered (made in code only) has no declared fields to show.
    if (const engine::ComponentType* type = component.Type()) {
        for (const auto& field : type->Fields()) fields[field->Name()] = field->Read(component);
        for (const auto& observable : type->Observables()) observables[observable.Name] = observable.Read(component);
    }
    Json entry;
    entry["type"] = std::string(component.TypeName());
    entry["enabled"] = component.Enabled();
    entry["fields"] = std::move(fields);
    entry["observables"] = std::move(observables);
    return entry;
}

Json ObjectEntry(const engine::SceneObject& object) {
    Json components = Json::array();
    for (const auto& component : object.Components()) components.push_back(ComponentEntry(*component));
    Json entry;
    entry["path"] = object.Path();
    entry["activeSelf"] = object.ActiveSelf();
    entry["activeInHierarchy"] = object.ActiveInHierarchy();
    entry["position"] = Vector(object.GetTransform().Position());
    entry["rotation"] = Vector(object.GetTransform().EulerAngles());
    entry["components"] = std::move(components);
    return entry;
}

}  // namespace

Json SnapshotObjects(const engine::Scene& scene) {
    Json objects = Json::array();
    scene.ForEachObject([&objects](engine::SceneObject& object) {
        objects.push_back(ObjectEntry(object));
        return true;
    });
    // Done once, at the root, which also covers the values that registered fields and observables
    // returned.
    ShortenFloats(objects);
    return objects;
}

Json SnapshotRender(const engine::RenderSettings& settings) {
    // With no sky colours set this stays {}, not null.
    Json sky = Json::object();
    for (const auto& [property, colour] : settings.Skybox.Colors()) sky[property] = Colour(colour);
    Json render;
    render["fog"] = settings.Fog;
    render["fogColor"] = Colour(settings.FogColor);
    render["fogDensity"] = settings.FogDensity;
    render["ambientLight"] = Colour(settings.AmbientLight);
    render["sky"] = std::move(sky);
    ShortenFloats(render);
    return render;
}

}  // namespace hush::app
