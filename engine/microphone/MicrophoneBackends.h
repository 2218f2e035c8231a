#pragma once

#include <memory>
#include <string_view>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

class DebugLog;

// The backend a --mic value names:
//   default      the real recording devices through SDL2 capture;
//   file:PATH    a WAV file (16-bit PCM or 32-bit float, any channels) played in as if spoken, in game time;
//   synth:SCRIPT a scripted signal in game time, SCRIPT = AMP@T,AMP@T,... (see SynthMicrophone.h);
//   none         no recording device.
// Throws MicrophoneError for anything else, and for a file that is missing or not a WAV we read: the message is
// meant for the player, before the game starts.
[[nodiscard]] std::unique_ptr<IMicrophoneBackend> MakeMicrophoneBackend(std::string_view choice, DebugLog& log);

}  // namespace hush::engine
