/*
 * Enters the level mode's component types into the engine's registry, each under a string equal to
 * its class name, in one pass that keeps no state.
 */
#include "levels/LevelRegistration.h"

#include "engine/ComponentRegistry.h"
#include "levels/ActionButtonZone.h"
#include "levels/AdInitialize.h"
#include "levels/ButtonHint.h"
#include "levels/FindArrowKey.h"
#include "levels/GlobalValue.h"
#include "levels/HintUI.h"
#include "levels/InterstitialReclam.h"
#include "levels/ItemHold.h"
#include "levels/LevelSky.h"
#include "levels/LevelSwitch.h"
#include "levels/MonsterController.h"
#include "levels/MurkwellCharacterController.h"
#include "levels/OpenDoor.h"
#include "levels/ResetPosition.h"

namespace hush {

// A new level component needs a line here besides its own Register, or this call does not make it
// known. The string is written apart from the type, so renaming a class leaves its registered name
// as it was until that is changed too.
void RegisterLevelComponents(engine::ComponentRegistry& registry) {
    registry.Register<GlobalValue>("GlobalValue");
    registry.Register<ResetPosition>("ResetPosition");
    registry.Register<LevelSwitch>("LevelSwitch");
    registry.Register<AdInitialize>("AdInitialize");
    registry.Register<InterstitialReclam>("InterstitialReclam");
    registry.Register<MonsterController>("MonsterController");
    registry.Register<MurkwellCharacterController>("MurkwellCharacterController");
    registry.Register<ItemHold>("ItemHold");
    registry.Register<OpenDoor>("OpenDoor");
    registry.Register<ActionButtonZone>("ActionButtonZone");
    registry.Register<ButtonHint>("ButtonHint");
    registry.Register<FindArrowKey>("FindArrowKey");
    registry.Register<HintUI>("HintUI");
    registry.Register<LevelSky>("LevelSky");
}

}  // namespace hush
