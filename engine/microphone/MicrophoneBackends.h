#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

class DebugLog;

// The backend a --mic value names:
//   default      the real recording devices through SDL2 capture;
//   file:PATH    a sound file (WAV of any PCM width or float, FLAC, Ogg Vorbis) played in as if spoken, in game time;
//   synth:SCRIPT a scripted signal in game time, SCRIPT = AMP@T,AMP@T,... (see SynthMicrophone.h);
//   loopback:DELAY_MS,GAIN[+SCRIPT]  the game's own rendered sound coming back through a room (delay, gain,
//                two reflections), plus a scripted voice (see LoopbackMicrophone.h);
//   none         no recording device.
// The three that stand for a room (file, synth, loopback) are simulated devices (SimulatedDevices.h): listed under
// `deviceNames` (empty: the backend's own one name), each of which a test can unplug, plug back, stall or fail.
// Throws MicrophoneError for anything else, for device names given to default or none, and for a file that is
// missing, not audio or too long: the message is meant for the player, before the game starts.
[[nodiscard]] std::unique_ptr<IMicrophoneBackend> MakeMicrophoneBackend(std::string_view choice, DebugLog& log,
                                                                        std::vector<std::string> deviceNames = {});

// Reads "NAME,NAME,...": names not empty and all different. Throws MicrophoneError naming the fault.
[[nodiscard]] std::vector<std::string> ParseDeviceNames(std::string_view list);

}  // namespace hush::engine
