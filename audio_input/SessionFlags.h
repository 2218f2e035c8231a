#pragma once

#include <string>

namespace hush {

// What the microphone code remembers for the whole run of the app: false when the app starts, only ever set,
// kept across reloads of the game scene. One app-wide instance.
struct MicrophoneSessionFlags {
    // The player has been through the permission step once: the request was shown, or a start went through.
    bool IsMicrophonePopupsShowing = false;
    // A capture start returned normally while the permission was granted.
    bool IsMicrophoneActive = false;
    // The recording device the player picked in this run (it outranks the command line's), empty for none.
    std::string PickedDevice;
    // The chosen device last found missing, so that its fallback is warned about once.
    std::string WarnedMissingDevice;
};

// The headphones advice was closed once in this run of the app, and what the player answered. One app-wide
// instance.
struct HeadphonesSessionFlag {
    bool WasShownInThisSession = false;
    // "I use headphones": 3D sound for headphones, and no echo to cancel.
    bool UsesHeadphones = false;
};

}  // namespace hush
