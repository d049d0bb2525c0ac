// RegisterLuaScenario: the scenario group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Fills a Lua state with the functions that scenario scripts use for threads, cut scenes, quests,
// events, icons and pets. One local helper takes every pair in turn, and nothing is conditional,
// so all the names are registered whichever kind of scenario is to run. Strings and C++ names are
// identical throughout, so renaming a function only in C++ leaves scripts working as long as its
// string stays as it is.
void RegisterLuaScenario(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkStartNewThread", dkStartNewThread);
    group.Function("dkStopThread", dkStopThread);
    group.Function("dkIsThreadAlive", dkIsThreadAlive);
    group.Function("dkStartCutScene", dkStartCutScene);
    group.Function("dkStopCutScene", dkStopCutScene);
    // Mega cut scenes have their own start and stop functions beside the ordinary pair above, so a
    // change to one pair does not carry over to the other by itself.
    group.Function("dkStartMegaCutScene", dkStartMegaCutScene);
    group.Function("dkStopMegaCutScene", dkStopMegaCutScene);
    group.Function("dkPlayDialog", dkPlayDialog);
    group.Function("dkHideDialog", dkHideDialog);
    group.Function("dkStartQuest", dkStartQuest);
    group.Function("dkStopQuest", dkStopQuest);
    group.Function("dkAddPlayerToQuest", dkAddPlayerToQuest);
    group.Function("dkAddQuestObjective", dkAddQuestObjective);
    group.Function("dkUpdateQuestObjective", dkUpdateQuestObjective);
    group.Function("dkSetObjectiveCounter", dkSetObjectiveCounter);
    group.Function("dkRemoveQuestObjective", dkRemoveQuestObjective);
    group.Function("dkGoToGameplayState", dkGoToGameplayState);
    group.Function("dkGetGameplayState", dkGetGameplayState);
    group.Function("dkSetGuiMenuEnable", dkSetGuiMenuEnable);
    group.Function("dkSetBlinkingMenu", dkSetBlinkingMenu);
    group.Function("dkLockWhenState", dkLockWhenState);
    group.Function("dkAddEvent", dkAddEvent);
    group.Function("dkAddBigEvent", dkAddBigEvent);
    group.Function("dkRecordEvent", dkRecordEvent);
    group.Function("dkQuitGame", dkQuitGame);
    // Adding an icon has one name each for a cell, a character and a prop, while removal has a
    // single name for scripts to call.
    group.Function("dkAddInfoIconOnCell", dkAddInfoIconOnCell);
    group.Function("dkAddInfoIconOnCharacter", dkAddInfoIconOnCharacter);
    group.Function("dkAddInfoIconOnProp", dkAddInfoIconOnProp);
    group.Function("dkRemoveInfoIcon", dkRemoveInfoIcon);
    group.Function("dkAddFowPoint", dkAddFowPoint);
    group.Function("dkRemoveFowPoint", dkRemoveFowPoint);
    group.Function("dkUnlockCard", dkUnlockCard);
    group.Function("dkSetInterScenarioData", dkSetInterScenarioData);
    group.Function("dkGetInterScenarioData", dkGetInterScenarioData);
    group.Function("dkCreateScenarioPet", dkCreateScenarioPet);
    group.Function("dkAttachPet", dkAttachPet);
    group.Function("dkDetachPet", dkDetachPet);
    group.Function("dkTeleportPet", dkTeleportPet);
    group.Function("dkGetPetCurrentCell", dkGetPetCurrentCell);
    group.Function("dkGetScenarioType", dkGetScenarioType);
    group.Function("dkSetLightsSc34", dkSetLightsSc34);
}
} // namespace Gnar
