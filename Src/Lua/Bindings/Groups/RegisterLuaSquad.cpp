// RegisterLuaSquad: the squad group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Makes the squad functions callable from Lua by handing each name and its function to a local
// helper, in one unbroken run of calls. Each string repeats the C++ name exactly. Many names
// differ by a single word or by word order, and the string is plain text to the compiler, so a new
// entry should be checked by comparing both halves of its line.
void RegisterLuaSquad(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkCreateSquad", dkCreateSquad);
    group.Function("dkIsSquadValid", dkIsSquadValid);
    group.Function("dkGetSquadLeader", dkGetSquadLeader);
    group.Function("dkGetSquadCurrentCell", dkGetSquadCurrentCell);
    group.Function("dkGetSquadParentDungeon", dkGetSquadParentDungeon);
    group.Function("dkGetSquadTeam", dkGetSquadTeam);
    // This is a different function from the one behind dkGetSquadParentDungeon above; the two
    // names are not aliases, and a script has to choose between them.
    group.Function("dkGetSquadDungeon", dkGetSquadDungeon);
    group.Function("dkGetSquadLevel", dkGetSquadLevel);
    group.Function("dkGetSquadScanRange", dkGetSquadScanRange);
    group.Function("dkGetSquadXP", dkGetSquadXP);
    group.Function("dkGetSquadBaseMark", dkGetSquadBaseMark);
    group.Function("dkSetCharacterSquad", dkSetCharacterSquad);
    group.Function("dkGetCharacterSquad", dkGetCharacterSquad);
    group.Function("dkGetSquadMembers", dkGetSquadMembers);
    group.Function("dkGetSquadMembersCount", dkGetSquadMembersCount);
    group.Function("dkSetSquadFlag", dkSetSquadFlag);
    group.Function("dkRemoveSquadFlag", dkRemoveSquadFlag);
    group.Function("dkHasSquadFlag", dkHasSquadFlag);
    group.Function("dkSetSquadAI", dkSetSquadAI);
    group.Function("dkPauseSquadAI", dkPauseSquadAI);
    group.Function("dkResumeSquadAI", dkResumeSquadAI);
    // The members' AI has its own pause and resume functions, distinct from the squad AI pair just
    // above. Keep the two pairs apart when editing, as their names differ only by the word
    // Members.
    group.Function("dkPauseSquadMembersAI", dkPauseSquadMembersAI);
    group.Function("dkResumeSquadMembersAI", dkResumeSquadMembersAI);
    group.Function("dkSquadForceAIUpdate", dkSquadForceAIUpdate);
    group.Function("dkGetSquadAction", dkGetSquadAction);
    group.Function("dkSetDefaultSquadAction", dkSetDefaultSquadAction);
    group.Function("dkGetDefaultSquadAction", dkGetDefaultSquadAction);
    group.Function("dkGetNextSquadAction", dkGetNextSquadAction);
    group.Function("dkLaunchSquadSkill", dkLaunchSquadSkill);
    group.Function("dkIsSquadMoving", dkIsSquadMoving);
    group.Function("dkGetExploreZone", dkGetExploreZone);
    group.Function("dkSetSquadFormationCell", dkSetSquadFormationCell);
    group.Function("dkGetSquadFormationCell", dkGetSquadFormationCell);
    // The Char form is bound to its own function, so it does not simply forward to the name above
    // at this level.
    group.Function("dkGetCharSquadFormationCell", dkGetCharSquadFormationCell);
    group.Function("dkGetSquadFormationPos", dkGetSquadFormationPos);
    // This name and the next use nearly the same words in another order, yet each has its own
    // function. Exchanging the two functions could still compile and would quietly give scripts
    // the other answer.
    group.Function("dkIsInSquadFormation", dkIsInSquadFormation);
    group.Function("dkIsSquadInFormation", dkIsSquadInFormation);
    group.Function("dkGetSquadAttackCharacter", dkGetSquadAttackCharacter);
    group.Function("dkSetSquadAttackCharacter", dkSetSquadAttackCharacter);
    group.Function("dkSetSquadTargetRoom", dkSetSquadTargetRoom);
    group.Function("dkGetSquadTargetRoom", dkGetSquadTargetRoom);
    group.Function("dkSquadAddExploredRoom", dkSquadAddExploredRoom);
    group.Function("dkGetSquadInterestsLeft", dkGetSquadInterestsLeft);
    group.Function("dkClearAggro", dkClearAggro);
    group.Function("dkGetSquadMostAggro", dkGetSquadMostAggro);
    group.Function("dkGetSquadEnemies", dkGetSquadEnemies);
    group.Function("dkSetSquadLeaveCell", dkSetSquadLeaveCell);
    group.Function("dkGetSquadLeaveCell", dkGetSquadLeaveCell);
    // The names from here on do not all contain the word Squad, so searching for that word does
    // not find the whole group.
    group.Function("dkAdjustDestructionRep", dkAdjustDestructionRep);
    group.Function("dkGetDestructionRep", dkGetDestructionRep);
    group.Function("dkGetSquadRaidId", dkGetSquadRaidId);
    group.Function("dkSquadEnterDungeon", dkSquadEnterDungeon);
    group.Function("dkSetSquadRaidWin", dkSetSquadRaidWin);
    group.Function("dkGetSquadRaidWin", dkGetSquadRaidWin);
    group.Function("dkReturnFromRaid", dkReturnFromRaid);
    group.Function("dkSetSquadPet", dkSetSquadPet);
    group.Function("dkTeleportSquadPet", dkTeleportSquadPet);
}
} // namespace Gnar
