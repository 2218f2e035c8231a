#pragma once

#include <memory>
#include <string_view>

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
// Throws MicrophoneError for anything else, and for a file that is missing, not audio or too long: the message is
// meant for the player, before the game starts.
[[nodiscard]] std::unique_ptr<IMicrophoneBackend> MakeMicrophoneBackend(std::string_view choice, DebugLog& log);

}  // namespace hush::engine
