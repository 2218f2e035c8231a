/*
 * Passes recording calls on to a Java plugin class, but only when the application reports Android.
 * Elsewhere Start and Stop return at once and the loudness is 0.
 */
#include "audio_input/EchoCanceler.h"

#include <cstdint>

#include "platform/android/AndroidNames.h"
#include "platform/android/IApplicationInfo.h"

namespace hush {

// Built on first use, after the callers' Android check, so they never create it on another
// platform.
platform::JavaClass& EchoCanceler::Plugin() {
    if (!_pluginClass) _pluginClass.emplace(_javaVm, platform::EchoCancelerPluginClass);
    return *_pluginClass;
}

void EchoCanceler::Start(int sampleRate, int bufferSize) {
    if (!_application.IsAndroid()) return;
    Plugin().CallStatic(platform::StartRecordingMethod, static_cast<std::int32_t>(sampleRate),
                        static_cast<std::int32_t>(bufferSize));
}

float EchoCanceler::GetLoudness() {
    if (!_application.IsAndroid()) return 0.f;
    return Plugin().CallStatic<float>(platform::GetLoudnessMethod);
}

void EchoCanceler::Stop() {
    if (!_application.IsAndroid()) return;
    Plugin().CallStatic(platform::StopRecordingMethod);
}

}  // namespace hush
