/*
 * Hands the switch the loudness reading it sets, storing the pointer before it listens to the
 * button.
 */
#include "screens/LoudnessReadingSwitch.h"

#include "screens/SettingSwitchRegistration.h"

namespace hush {

void LoudnessReadingSwitch::Register(engine::ComponentType& type) { RegisterSwitch<LoudnessReadingSwitch>(type); }

void LoudnessReadingSwitch::Initialize(ILoudnessReading& reading) {
    _reading = &reading;
    Listen();
}

}  // namespace hush
