/*
 * Connects a settings switch to the microphone's echo canceller.
 */
#include "screens/EchoCancellationSwitch.h"

#include "screens/SettingSwitchRegistration.h"

namespace hush {

void EchoCancellationSwitch::Register(engine::ComponentType& type) { RegisterSwitch<EchoCancellationSwitch>(type); }

void EchoCancellationSwitch::Initialize(engine::Microphone& microphone) {
    _microphone = &microphone;
    // Called after the pointer is stored, because HasSetting and IsOn read it.
    Listen();
}

}  // namespace hush
