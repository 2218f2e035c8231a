#pragma once

#include <string_view>

namespace hush::platform {

// Names on the Android side that the game reaches through the Java bridge.

// The engine's player class on Android, and its static field holding the running activity.
inline constexpr std::string_view EnginePlayerClass = "com.hush.engine.EnginePlayer";
inline constexpr std::string_view CurrentActivityField = "currentActivity";

inline constexpr std::string_view ActivityClass = "android.app.Activity";
inline constexpr std::string_view IntentClass = "android.content.Intent";
inline constexpr std::string_view UriClass = "android.net.Uri";

// The intent action of the system's page for one app, whose data is "package:" and the app's package identifier.
inline constexpr std::string_view ApplicationDetailsSettingsAction = "android.settings.APPLICATION_DETAILS_SETTINGS";
inline constexpr std::string_view PackageUriScheme = "package:";

// The echo-cancelling recorder plugin on the app's Android side, and its static methods:
// startRecording(int sampleRate, int bufferSize), float getLoudness(), stopRecording().
inline constexpr std::string_view EchoCancelerPluginClass = "com.vorlumen.aecplugin.EchoCancelerPlugin";
inline constexpr std::string_view StartRecordingMethod = "startRecording";
inline constexpr std::string_view GetLoudnessMethod = "getLoudness";
inline constexpr std::string_view StopRecordingMethod = "stopRecording";

}  // namespace hush::platform
