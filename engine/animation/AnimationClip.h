#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataAsset.h"
#include "engine/FieldValue.h"

namespace hush::engine {

class AssetType;
class Transform;

// The transform property a track drives, in the animated object's parent space.
enum class TrackProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct AnimationKey {
    // Seconds from the start of the clip.
    float Time = 0.f;
    // Units for positions, degrees for Euler angles, factors for scales.
    glm::vec3 Value{0.f};
};

// Keys of one property of one object, interpolated linearly; before the first key the first value holds, after
// the last key the last one.
struct AnimationTrack {
    // Child path from the animator's object ("Camera", "Body/Head"); empty for the animator's own object.
    std::string Path;
    TrackProperty Property = TrackProperty::LocalPosition;
    // At least one; times are never negative and never decrease.
    std::vector<AnimationKey> Keys;

    [[nodiscard]] glm::vec3 Sample(float time) const;
    void ApplyTo(Transform& transform, float time) const;
};

// At `Time` seconds of the clip, the animator calls the method registered under `Function` by the components of
// its object (ComponentType::AnimationEvent).
struct ClipEvent {
    float Time = 0.f;
    std::string Function;
};

// Keyframe tracks over transforms and timed events. A data asset (content/assets/NAME.json, type
// "AnimationClip"), or built in code; the animator treats it as read-only once it plays it.
class AnimationClip final : public DataAsset {
public:
    static void Register(AssetType& type);

    // Seconds: the authored length, stretched to reach the last key and the last event.
    [[nodiscard]] float Length() const;
    [[nodiscard]] bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    // Sets the authored length in seconds; a negative or non-finite one reads as 0.
    void SetLength(float seconds);

    [[nodiscard]] const std::vector<AnimationTrack>& Tracks() const { return _tracks; }
    // Events in time order.
    [[nodiscard]] const std::vector<ClipEvent>& Events() const { return _events; }

    // Throws std::invalid_argument for a track without keys, a negative or non-finite time, or keys out of order.
    void AddTrack(AnimationTrack track);
    // Kept in time order; an event added at the same time as another comes after it. Throws for a negative time.
    void AddEvent(float time, std::string function);

private:
    float _length = 0.f;
    bool _loop = false;
    std::vector<AnimationTrack> _tracks;
    std::vector<ClipEvent> _events;
};

// Content names properties as "localPosition", "localEulerAngles", "localScale".
template <>
struct FieldTraits<TrackProperty> {
    static constexpr std::array<std::string_view, 3> Names = {"localPosition", "localEulerAngles", "localScale"};
    static std::string Kind() { return "track property"; }
    static TrackProperty FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(TrackProperty value) { return std::string(Names[static_cast<std::size_t>(value)]); }
    static double AsNumber(TrackProperty) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// {"Path": "Camera", "Property": "localPosition", "Keys": [{"Time": 0, "Value": [0, 1.6, 0]}, ...]}
template <>
struct FieldTraits<AnimationTrack> {
    static std::string Kind() { return "track"; }
    static AnimationTrack FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const AnimationTrack& value);
    static double AsNumber(const AnimationTrack&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// {"Time": 0.9, "Function": "KilledPlayerTrue"}
template <>
struct FieldTraits<ClipEvent> {
    static std::string Kind() { return "event"; }
    static ClipEvent FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const ClipEvent& value) {
        return {{"Time", value.Time}, {"Function", value.Function}};
    }
    static double AsNumber(const ClipEvent&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

// A list of events, put in time order as it is read (the animator fires them in that order).
template <>
struct FieldTraits<std::vector<ClipEvent>> {
    static std::string Kind() { return "list<event>"; }
    static std::vector<ClipEvent> FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const std::vector<ClipEvent>& value);
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine
