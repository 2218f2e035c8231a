/*
 * Defines a Java class on the desktop machine whose three static methods start a recording, read
 * its loudness and stop it. The bodies all work through the captured _state, so a start made by
 * one is seen by the others. No audio is captured here: the loudness is whatever the state holds,
 * or 0 while nothing records.
 */
#include "platform/android/DesktopEchoCancelerPlugin.h"

#include <string>

#include "platform/android/AndroidNames.h"
#include "platform/android/DesktopJavaVm.h"

namespace hush::platform {

DesktopEchoCancelerPlugin::DesktopEchoCancelerPlugin(DesktopJavaVm& vm) {
    vm.DefineClass(std::string(EchoCancelerPluginClass))
        .AddStaticMethod(std::string(StartRecordingMethod), {"int", "int"}, "void",
                         [state = _state](const JavaInstancePtr&, JavaArguments arguments) -> JavaValue {
                             // The machine runs this body only when given two int arguments, so
                             // neither std::get can throw.
                             const std::int32_t sampleRate = std::get<std::int32_t>(arguments[0]);
                             const std::int32_t bufferSize = std::get<std::int32_t>(arguments[1]);
                             // Checked before the state changes: startRecording(0, 512) throws,
                             // and a recording already running keeps its values.
                             if (sampleRate <= 0 || bufferSize <= 0) {
                                 throw JavaBridgeError("java.lang.IllegalArgumentException",
                                                       "startRecording(" + std::to_string(sampleRate) + ", " +
                                                           std::to_string(bufferSize) +
                                                           "): the sample rate and the buffer size must be above 0");
                             }
                             *state = State{true, sampleRate, bufferSize, state->Loudness};
                             return {};
                         })
        .AddStaticMethod(std::string(GetLoudnessMethod), {}, "float",
                         [state = _state](const JavaInstancePtr&, JavaArguments) -> JavaValue {
                             return state->Recording ? state->Loudness : 0.f;
                         })
        .AddStaticMethod(std::string(StopRecordingMethod), {}, "void",
                         [state = _state](const JavaInstancePtr&, JavaArguments) -> JavaValue {
                             // Only the flag falls; the loudness stays in the state and the next
                             // start carries it over.
                             state->Recording = false;
                             return {};
                         });
}

}  // namespace hush::platform
