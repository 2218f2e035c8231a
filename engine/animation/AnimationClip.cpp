/*
 * Samples keyframe tracks onto transforms and builds clips, either through AddTrack and AddEvent
 * or from JSON through the FieldTraits readers. Both routes aim at the same state: keys that pass
 * KeysFault, and events sorted by time with ties in arrival order. Length and Sample lean on that
 * order, since they take the last element as the latest and Sample searches by bisection. Faulty
 * tracks and events are refused with an exception, and the list readers put the element's index in
 * front of the message to show where the content is wrong.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/NestedJson.h"
#include "engine/Transform.h"

namespace hush::engine {

namespace {

// Prints with %g so that messages show 0.5 rather than the 0.500000 std::to_string would give.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// What is wrong with a track's keys, or "" when nothing is.
std::string KeysFault(const AnimationTrack& track) {
    if (track.Keys.empty()) return "has no keys";
    for (std::size_t i = 0; i < track.Keys.size(); ++i) {
        const float time = track.Keys[i].Time;
        // Written as !(time >= 0) so that NaN, for which the comparison is false, is caught too;
        // isfinite then rejects infinity.
        if (!(time >= 0.f) || !std::isfinite(time))
            return "key " + std::to_string(i) + " has time " + Number(time) + ", expected a finite time of 0 or more";
        // Equal times pass: two keys at 1 s make the value jump there instead of blending.
        if (i > 0 && time < track.Keys[i - 1].Time)
            return "has keys out of order: key " + std::to_string(i) + " at " + Number(time) + " s comes after key " +
                   std::to_string(i - 1) + " at " + Number(track.Keys[i - 1].Time) + " s";
    }
    return {};
}

}  // namespace

glm::vec3 AnimationTrack::Sample(float time) const {
    if (Keys.empty()) return glm::vec3(0.f);
    // These two exits also ensure that the search below stops at neither the first key nor the
    // end, so both neighbours exist.
    if (time <= Keys.front().Time) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    // The first key after `time`; the one before it is at or before `time`, so the span is never 0.
    const auto next =
        std::upper_bound(Keys.begin(), Keys.end(), time, [](float t, const AnimationKey& key) { return t < key.Time; });
    const AnimationKey& from = *(next - 1);
    // With value 0 at 1 s and 10 at 3 s, time 1.5 gives t = 0.25 and a result of 2.5.
    const float t = (time - from.Time) / (next->Time - from.Time);
    return from.Value + (next->Value - from.Value) * t;
}

void AnimationTrack::ApplyTo(Transform& transform, float time) const {
    const glm::vec3 value = Sample(time);
    switch (Property) {
        case TrackProperty::LocalPosition:
            transform.SetLocalPosition(value);
            break;
        case TrackProperty::LocalEulerAngles:
            // The angles were blended as plain numbers, so halfway between keys at 350 and 10
            // degrees lies 180, not 0.
            transform.SetLocalEulerAngles(value);
            break;
        case TrackProperty::LocalScale:
            transform.SetLocalScale(value);
            break;
    }
}

// Binds the members directly, so loaded tracks and events bypass AddTrack and AddEvent; the
// FieldTraits readers have to keep the order themselves.
void AnimationClip::Register(AssetType& type) {
    type.Field("Length", &AnimationClip::_length).Range(0, 3600);
    type.Field("Loop", &AnimationClip::_loop);
    type.Field("Tracks", &AnimationClip::_tracks);
    type.Field("Events", &AnimationClip::_events);
}

float AnimationClip::Length() const {
    // An authored length of 1 with a last key at 1.5 and a last event at 2 gives 2.
    float length = _length;
    for (const AnimationTrack& track : _tracks) {
        if (!track.Keys.empty()) length = std::max(length, track.Keys.back().Time);
    }
    if (!_events.empty()) length = std::max(length, _events.back().Time);
    return length;
}

void AnimationClip::SetLength(float seconds) { _length = seconds > 0.f && std::isfinite(seconds) ? seconds : 0.f; }

void AnimationClip::AddTrack(AnimationTrack track) {
    // Checked before the push, so a refused track leaves the clip as it was.
    if (const std::string fault = KeysFault(track); !fault.empty())
        throw std::invalid_argument("animation track '" + track.Path + "' " + fault);
    _tracks.push_back(std::move(track));
}

void AnimationClip::AddEvent(float time, std::string function) {
    if (!(time >= 0.f) || !std::isfinite(time))
        throw std::invalid_argument("animation event '" + function + "' at " + Number(time) +
                                    " s, expected a finite time of 0 or more");
    // Lands after events of equal time: adding 1 to events at 0.5, 1 and 2 inserts just before 2.
    const auto at = std::upper_bound(_events.begin(), _events.end(), time,
                                     [](float t, const ClipEvent& event) { return t < event.Time; });
    _events.insert(at, ClipEvent{time, std::move(function)});
}

TrackProperty FieldTraits<TrackProperty>::FromJson(const nlohmann::json& value, const FieldContext& /*context*/) {
    if (value.is_string()) {
        // The position in Names is cast to the enum, so both must list the properties in the same
        // order.
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (Names[i] == value.get<std::string>()) return static_cast<TrackProperty>(i);
        }
    }
    ThrowFieldError("expects \"localPosition\", \"localEulerAngles\" or \"localScale\", got " + DescribeJson(value));
}

AnimationTrack FieldTraits<AnimationTrack>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    using namespace nested_json;
    ExpectObject(value, {"Path", "Property", "Keys"});
    AnimationTrack track;
    track.Path = ReadOr<std::string>(value, "Path", context, "");
    track.Property = Read<TrackProperty>(value, "Property", context);
    // The contains test comes first because operator[] on a const json must not be given a missing
    // key.
    if (!value.contains("Keys") || !value["Keys"].is_array())
        ThrowFieldError("needs key 'Keys', a list of {\"Time\": seconds, \"Value\": [x, y, z]}");
    const nlohmann::json& keys = value["Keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        try {
            ExpectObject(keys[i], {"Time", "Value"});
            track.Keys.push_back({Read<float>(keys[i], "Time", context), Read<glm::vec3>(keys[i], "Value", context)});
        } catch (const std::exception& error) {
            ThrowFieldError("key 'Keys' element " + std::to_string(i) + " " + error.what());
        }
    }
    // Runs once the whole list is read, because order is a matter between neighbours. Unlike
    // events, keys out of order are refused, not sorted.
    if (const std::string fault = KeysFault(track); !fault.empty()) ThrowFieldError(fault);
    return track;
}

nlohmann::json FieldTraits<AnimationTrack>::ToJson(const AnimationTrack& value) {
    // Starts as an array so that a track without keys is written as [] and not as null.
    nlohmann::json keys = nlohmann::json::array();
    for (const AnimationKey& key : value.Keys)
        keys.push_back({{"Time", key.Time}, {"Value", FieldTraits<glm::vec3>::ToJson(key.Value)}});
    return {{"Path", value.Path}, {"Property", FieldTraits<TrackProperty>::ToJson(value.Property)}, {"Keys", keys}};
}

ClipEvent FieldTraits<ClipEvent>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    using namespace nested_json;
    ExpectObject(value, {"Time", "Function"});
    ClipEvent event{Read<float>(value, "Time", context), Read<std::string>(value, "Function", context)};
    if (event.Time < 0.f) ThrowFieldError("has time " + Number(event.Time) + ", below 0");
    if (event.Function.empty()) ThrowFieldError("key 'Function' is empty; it names the method to call");
    return event;
}

std::vector<ClipEvent> FieldTraits<std::vector<ClipEvent>>::FromJson(const nlohmann::json& value,
                                                                     const FieldContext& context) {
    if (!value.is_array()) ThrowFieldError("expects a list, got " + DescribeJson(value));
    std::vector<ClipEvent> events;
    events.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        try {
            events.push_back(FieldTraits<ClipEvent>::FromJson(value[i], context));
        } catch (const std::exception& error) {
            ThrowFieldError("element " + std::to_string(i) + " " + error.what());
        }
    }
    // Sorting waits until the loop is done, so the indices in errors match the list as written.
    // The stable sort keeps events of equal time in their listed order, as AddEvent does.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.Time < b.Time; });
    return events;
}

nlohmann::json FieldTraits<std::vector<ClipEvent>>::ToJson(const std::vector<ClipEvent>& value) {
    nlohmann::json list = nlohmann::json::array();
    for (const ClipEvent& event : value) list.push_back(FieldTraits<ClipEvent>::ToJson(event));
    return list;
}

}  // namespace hush::engine
