// The script functions, one declaration each, by the file that holds its body. A function
// reads its arguments through CLuaArgs and answers the count of values it pushed.
#pragma once

#include "lua.h"

namespace Gnar::LuaBindings
{
// LuaSystem.cpp: the system functions: random numbers, coroutine results and waits, named variables, logging,
// script loading, sessions, the OK box and the floating cell text.
int dkSetCoroutineReturn(lua_State* L);
// All the declarations here share the shape Lua expects of a C function, so a registration can
// pass their addresses directly. The shared type also means the compiler can't notice when a
// script name is paired with the wrong function.
int LuaSetResumeParams(lua_State* L);
// Not the same function as dkWaitForClick, which is declared with the dungeon population
// functions. Check which one a script calls before changing either.
int LuaWaitForClick(lua_State* L);
// CLuaArgs::Suspend yields no values. What a waiting call evaluates to in the script comes from
// the values passed at the resume, so a wait with a result needs them supplied there.
int LuaWait(lua_State* L);
int LuaWaitForCallback(lua_State* L);
int LuaRandom(lua_State* L);
// Text read through CLuaArgs::Text stays owned by Lua and may be collected once the function has
// returned, so a body that keeps it for later needs its own copy.
int LuaSet(lua_State* L);
int LuaAssert(lua_State* L);
int LuaLog(lua_State* L);
int LuaLogTableVar(lua_State* L);
int LuaRequire(lua_State* L);
int dkSendCommandResumeCoroutine(lua_State* L);
int dkHost(lua_State* L);
int dkJoin(lua_State* L);
int dkShowMsgBoxOk(lua_State* L);
int dkAddInGameText(lua_State* L);

// LuaFx.cpp: effects.
int dkLaunchFx(lua_State* L);
int dkLaunchCharacterFx(lua_State* L);
int dkLaunchTrapFx(lua_State* L);
int dkLaunchPropFx(lua_State* L);
int dkStopFx(lua_State* L);
int dkHideFx(lua_State* L);
int dkShowFx(lua_State* L);
int dkDetachFx(lua_State* L);
int dkSetFxRadius(lua_State* L);
// A body that takes fractions should read them with CLuaArgs::Float, because Int rounds: 0.4 would
// become 0 and 0.6 would become 1.
int dkSetFxColor(lua_State* L);

// LuaGameInfo.cpp: game information and script notices.
int dkGetCellPos2D(lua_State* L);
int dkGetNbPlayer(lua_State* L);
int dkGetDisplayedDungeonId(lua_State* L);
int dkIsReplay(lua_State* L);
int dkGetPlayerName(lua_State* L);
int dkGetRandomPermutation(lua_State* L);
int dkRegisterNotice(lua_State* L);
int dkUnregisterNotice(lua_State* L);
int dkDeliverNotice(lua_State* L);
// A wait that is recorded on the calling coroutine depends on CLuaArgs::Caller, which is null for
// the main state and for threads a script made itself. Test it before use.
int dkWaitForNotice(lua_State* L);
int dkGetElapsedTime(lua_State* L);
int dkCreateTeam(lua_State* L);
int dkIsCampaign(lua_State* L);
int dkGetBADiff(lua_State* L);
int dkGetGADiff(lua_State* L);

// LuaDungeonEconomy.cpp: a player dungeon's economy: mana, reputation, stock, tech points, squads and
// workers.
int dkAlterMana(lua_State* L);
// Dungeon indexes read through CLuaArgs::Dungeon are one signed byte, so 256 wraps to 0 and 255
// means the same as -1. DungeonAt reports an index that finds no dungeon.
int dkGetMana(lua_State* L);
int dkGetMaxMana(lua_State* L);
int dkModMaxMana(lua_State* L);
int dkAddArcaniumModMana(lua_State* L);
int dkAlterRep(lua_State* L);
int dkGetRep(lua_State* L);
int dkGetTotalRep(lua_State* L);
int dkGetDungeonLevel(lua_State* L);
int dkGetDungeonCurrentTable(lua_State* L);
int dkGetItemQty(lua_State* L);
int dkAlterStorehouses(lua_State* L);
int dkAlterTreasurePits(lua_State* L);
// For yes or no answers the choice of push matters to scripts: PushBool gives a Lua boolean, but
// PushFlag gives 0 or 1, and both of those are true in a Lua condition. Changing from one to the
// other changes existing tests.
int dkHasStorehouseSpace(lua_State* L);
int dkGetStorehouseSpace(lua_State* L);
int dkHasTreasureSpace(lua_State* L);
int dkGetTreasureSpace(lua_State* L);
int dkStoreItem(lua_State* L);
int dkTakeItem(lua_State* L);
int dkAlterTechPoints(lua_State* L);
int dkGetTechPoints(lua_State* L);
int dkGetMaxSquads(lua_State* L);
int dkGetPlayerSquads(lua_State* L);
int dkCanHaveMonsters(lua_State* L);
int dkGetCurrentWorkerCount(lua_State* L);
int dkGetMaxWorkerCount(lua_State* L);

// LuaDungeonRooms.cpp: rooms, build restrictions and the grid of a dungeon.
int dkAllowRoom(lua_State* L);
int dkCountRooms(lua_State* L);
int dkHasActiveRoomType(lua_State* L);
int dkGetExitCell(lua_State* L);
int dkGetDungeonDim(lua_State* L);
int dkSetBuildRestriction(lua_State* L);
int dkRemoveBuildRestriction(lua_State* L);
int dkSetWaitForCell(lua_State* L);
int dkSetZoneNavigable(lua_State* L);
int dkIsInFogOfWar(lua_State* L);

// LuaDungeonCraft.cpp: packages, crafts, cards, spells and potions.
int dkUnlockPackage(lua_State* L);
int dkAllowCraft(lua_State* L);
int dkDisallowCraft(lua_State* L);
// dkAddCraft, dkGetNextCraft, dkClearCraft and dkReleaseCraft are declared with the room build
// functions instead, so a change to crafting may have to look in both files.
int dkCraft(lua_State* L);
int dkCheckRecipeCost(lua_State* L);
int dkSetPackageLimitation(lua_State* L);
int dkRemovePackageLimitation(lua_State* L);
int dkUnlockScenarioCraft(lua_State* L);
int dkAlterCardMod(lua_State* L);
int dkGetCardMod(lua_State* L);
int dkAllowSpell(lua_State* L);
int dkReplaceSpell(lua_State* L);
int dkAddPotion(lua_State* L);

// LuaDungeonTraps.cpp: traps.
int dkCreateTrap(lua_State* L);
int dkCreateTrapFromRecipeId(lua_State* L);
int dkActivateTrap(lua_State* L);
int dkDestroyTrap(lua_State* L);
int dkGetTrapCell(lua_State* L);
int dkGetTrapType(lua_State* L);
int dkAlterTrapCount(lua_State* L);
int dkGetCharactersOnTrap(lua_State* L);
int dkSetTrapVisible(lua_State* L);
// Easy to mix up with dkActivateTrap above; the two are separate functions with separate script
// names.
int dkSetTrapActive(lua_State* L);
int dkIsTrapActive(lua_State* L);
int dkHasTrapBeenActivated(lua_State* L);
int dkGetTrapActionCells(lua_State* L);
int dkPlayTrapAnim(lua_State* L);
int dkSetTrapBuildCells(lua_State* L);
int dkClearTrapBuildCells(lua_State* L);
int dkWaitForTrapPose(lua_State* L);

// LuaDungeonProps.cpp: dungeon props.
int dkCreateProp(lua_State* L);
int dkDestroyProp(lua_State* L);
int dkHitProp(lua_State* L);
int dkResetPropHP(lua_State* L);
int dkSetPropState(lua_State* L);
int dkGetPropState(lua_State* L);
int dkGetPropStateCount(lua_State* L);
int dkForcePropStateVisible(lua_State* L);
int dkAttachPropStateToMain(lua_State* L);
int dkSetPropActive(lua_State* L);
int dkIsPropActive(lua_State* L);
int dkSetPropZoneNavigable(lua_State* L);
int dkSetPropFxRadius(lua_State* L);
int dkSetPropTeamColor(lua_State* L);
int dkGetPropsInRange(lua_State* L);
int dkGetPropCell(lua_State* L);
int dkSetPropCell(lua_State* L);
// The room functions have dkRoomPlayPropAnim and dkRoomPlayPropAnimTime, which are separate from
// this one.
int dkPlayPropAnim(lua_State* L);
int dkStopPropAnim(lua_State* L);
int dkPausePropAnim(lua_State* L);
int dkResumePropAnim(lua_State* L);
int dkGetPropInterestCell(lua_State* L);
int dkMoveProp(lua_State* L);
int dkStopMoveProp(lua_State* L);
int dkShowProp(lua_State* L);

// LuaDungeonPopulation.cpp: a dungeon's population and scenario state.
int dkGetNbCharacterInZone(lua_State* L);
// A list goes back as a single table, so the function returns 1 however many entries it has.
// PushIntTable starts the keys at 1, and an empty list is an empty table, not nil.
int dkGetCharactersInZone(lua_State* L);
int dkGetDungeonCharacters(lua_State* L);
int dkGetDungeonCharactersWithName(lua_State* L);
int dkHasOnlyFriendsInRange(lua_State* L);
int dkCharacterCanChangeDungeon(lua_State* L);
int dkStopAgressiveness(lua_State* L);
int dkGetClan(lua_State* L);
int dkGetDungeonTeam(lua_State* L);
int dkGetAvatar(lua_State* L);
int dkSetDungeonAvatar(lua_State* L);
int dkAddAvatarDeath(lua_State* L);
int dkGetRaidEnemyCell(lua_State* L);
int dkGetRaidPropCell(lua_State* L);
// Quests are split over two files: dkAddQuest and dkCompleteQuest are here, while dkStartQuest,
// dkStopQuest and the objective functions are with the scenario quests.
int dkAddQuest(lua_State* L);
int dkCompleteQuest(lua_State* L);
int dkSetWinningTeam(lua_State* L);
int dkLockGameplayState(lua_State* L);
int dkWaitForClick(lua_State* L);

// LuaDungeonLadders.cpp: ladders.
int dkGetNewLadderPos(lua_State* L);
int dkAddLadder(lua_State* L);
int dkRemoveLadder(lua_State* L);
int dkGetLadders(lua_State* L);

// LuaCharacterSpawn.cpp: characters: spawning, removal, owners and identity.
int dkSpawn(lua_State* L);
// Where trailing arguments are optional, a missing number reads 0, the same as a 0 that was given.
// A body that must tell them apart has to ask IsPresent or Count.
int dkSpawnNoWeapon(lua_State* L);
int dkSpawnRandomUnit(lua_State* L);
int dkDestroy(lua_State* L);
int dkInstantDeath(lua_State* L);
int dkChangeAllegiance(lua_State* L);
int dkChangeDungeon(lua_State* L);
int dkSetCharacterVisible(lua_State* L);
// Ids keep only their low 16 bits in CLuaArgs, so 65537 looks up character 1. An unknown id gives
// null, but a NaN or infinite one raises a script error before any lookup.
int dkIsValidCharacter(lua_State* L);
int dkGetCharacterType(lua_State* L);
int dkGetCharacterFaction(lua_State* L);
int dkGetCharacterJobType(lua_State* L);
int dkGetCharacterAttractions(lua_State* L);
// PushText turns a null text into nil, which is still one result, so the function returns 1 with
// or without a name.
int dkGetCharacterName(lua_State* L);
int dkGetCharacterSheetName(lua_State* L);
int dkGetCurrentDungeon(lua_State* L);
int dkGetParentDungeon(lua_State* L);
int dkGetTeam(lua_State* L);
int dkChangeTeam(lua_State* L);
int dkIsAuthorisedMonsterDen(lua_State* L);

// LuaCharacterAI.cpp: characters: AI, actions and behaviours.
int dkStartAI(lua_State* L);
int dkPauseAI(lua_State* L);
int dkSetBaseAI(lua_State* L);
int dkSetAI(lua_State* L);
int dkGetCurrentAction(lua_State* L);
int dkCancelCurrentAction(lua_State* L);
int dkLaunchCharacterSkill(lua_State* L);
int dkLaunchCharacterSkillNoYield(lua_State* L);
int dkResumeCharacterCoroutine(lua_State* L);
int dkRunBehaviour(lua_State* L);
int dkAddInterest(lua_State* L);
int dkSetDefaultInterest(lua_State* L);
int dkGetNextDecision(lua_State* L);
int dkGetGuardCell(lua_State* L);
int dkSetGuardCell(lua_State* L);
// Flags come in three families with matching verbs: these for characters, dkSetSquadFlag and its
// companions for squads, and dkSetNavMapFlag with dkRemoveNavMapFlag for navigation.
int dkSetFlag(lua_State* L);
int dkRemoveFlag(lua_State* L);
int dkHasFlag(lua_State* L);

// LuaCharacterMovement.cpp: characters: position, movement and paths.
int dkGetCurrentZone(lua_State* L);
int dkGetCurrentCell(lua_State* L);
// Several results reach the script in the order they were pushed: pushing x, then y, and returning
// 2 gives x first. Too small a count loses the values pushed first, because Lua takes them from
// the top of the stack.
int dkGetPos2D(lua_State* L);
int dkRequestPath(lua_State* L);
int dkHasMove(lua_State* L);
int dkGetPathStatus(lua_State* L);
int dkFillPath(lua_State* L);
int dkGetNextMoveCell(lua_State* L);
int dkStopCharacterMove(lua_State* L);
int dkGetRandomCell(lua_State* L);
int dkGetPatrolCell(lua_State* L);
int dkGetOppositeDirectionCell(lua_State* L);
int dkSetNextWaypoint(lua_State* L);
int dkSetDirectionCell(lua_State* L);
int dkSetDirectionChar(lua_State* L);
int dkSetHeight(lua_State* L);
int dkTeleport(lua_State* L);
int dkGetRadius(lua_State* L);
// dkGetCharacterCellDist and dkGetDistBetweenCells are separate distance functions, the latter
// declared with the navigation ones. Check which arguments a script passes before swapping one for
// another.
int dkGetDistBetween(lua_State* L);
int dkGetCharacterCellDist(lua_State* L);
int dkIsOnCell(lua_State* L);

// LuaWorkerRequests.cpp: workers: the build orders they take, dig and let go.
int dkIsValidRequest(lua_State* L);
// Four pairs register and unregister workers: this one, dkRegisterRepairWorker,
// dkRegisterRoomWorker and dkRegisterItemWorker, each with its own counterpart. Match the pair
// when adding a call.
int dkRegisterWorker(lua_State* L);
int dkUnregisterWorker(lua_State* L);
int dkGetNextCellToDig(lua_State* L);
int dkDig(lua_State* L);
int dkGetRequestStartCell(lua_State* L);
int dkGetRequestEndCell(lua_State* L);
int dkSetRequestTempUnavailable(lua_State* L);
int dkSetAllTempUnavailable(lua_State* L);
int dkSetRequestWaitBomb(lua_State* L);
int dkAddAvailableWorker(lua_State* L);

// LuaCharacterAnimation.cpp: characters: animations.
int dkGetStringAnim(lua_State* L);
int dkPlayAnim(lua_State* L);
int dkPlayAnimKeep(lua_State* L);
int dkPlayAnimInternalLoop(lua_State* L);
int dkPlayAnimIfSlack(lua_State* L);
int dkPlayLoop(lua_State* L);
int dkStopLoop(lua_State* L);
int dkFinishLoop(lua_State* L);
int dkLoadAnim(lua_State* L);
int dkGetAnnotationTime(lua_State* L);
int dkGetAnnotations(lua_State* L);
// Fractional results belong in PushNumber. PushInt takes a 32-bit integer, so 1.75 would be cut to
// 1 on the way in.
int dkGetAnimDuration(lua_State* L);
int dkSetDefaultSlack(lua_State* L);
int dkSetMoveAnim(lua_State* L);

// LuaCharacterAppearance.cpp: characters: appearance and preloading.
int dkSetScale(lua_State* L);
int dkSetXScale(lua_State* L);
int dkSetYScale(lua_State* L);
int dkSetZScale(lua_State* L);
int dkGetBaseScale(lua_State* L);
int dkChangeSkinRank(lua_State* L);
int dkAddSkinEffect(lua_State* L);
int dkRemoveSkinEffect(lua_State* L);
int dkPreloadCharacterAnim(lua_State* L);
int dkPreloadModel(lua_State* L);
int dkPreloadAllModel(lua_State* L);

// LuaCharacterEquipment.cpp: characters: equipment.
int dkEquipWeapon(lua_State* L);
int dkEquipWeaponWithBoneName(lua_State* L);
int dkUnequipWeapon(lua_State* L);
int dkUnequipWorldObject(lua_State* L);
int dkHasWeapon(lua_State* L);
int dkSetArmor(lua_State* L);
int dkSetArmorLevel(lua_State* L);
int dkGetArmorLevel(lua_State* L);
int dkSetWeapon(lua_State* L);
int dkSetWeaponLevel(lua_State* L);
int dkSetWeaponTrail(lua_State* L);
int dkShowWeapon(lua_State* L);
int dkHideWeapon(lua_State* L);

// LuaCharacterCombat.cpp: characters: aggressiveness, targets and skills.
int dkGetAgressiveness(lua_State* L);
int dkGetMaxAgressiveness(lua_State* L);
int dkAdjustAgressiveness(lua_State* L);
// Not dkStopAgressiveness, which is declared with the dungeon population functions. The spelling
// with one g is part of these names, while the Aggro functions have two, so a search needs both.
int dkStopAgressivenessLoss(lua_State* L);
int dkRecycleCharacter(lua_State* L);
int dkGetAura(lua_State* L);
int dkGetScanRange(lua_State* L);
int dkLastHitCharacter(lua_State* L);
int dkGetCharacterMostAggro(lua_State* L);
int dkSetTargetCharacter(lua_State* L);
int dkGetTargetAsCharacter(lua_State* L);
int dkGetTargetAsRoom(lua_State* L);
int dkAddSkill(lua_State* L);
int dkRemoveSkill(lua_State* L);
int dkCastSpell(lua_State* L);
int dkGetSkillCooldown(lua_State* L);
int dkGetCastSkillName(lua_State* L);

// LuaCharacterExperience.cpp: characters: experience and levels.
int dkCharacterDeathXP(lua_State* L);
int dkGainXP(lua_State* L);
int dkGainOneLevel(lua_State* L);
int dkGetCharacterLevel(lua_State* L);

// LuaRoomBuild.cpp: rooms: build orders, crafts and repairs.
int dkGetUpdateBuildTime(lua_State* L);
int dkRegisterRepairWorker(lua_State* L);
int dkUnregisterRepairWorker(lua_State* L);
int dkGetRoomFromRepairRequest(lua_State* L);
int dkSetRepaired(lua_State* L);
int dkBeginRoomRepair(lua_State* L);
int dkBuildRoom(lua_State* L);
int dkAddCraft(lua_State* L);
int dkGetNextCraft(lua_State* L);
int dkClearCraft(lua_State* L);
int dkReleaseCraft(lua_State* L);
int dkSendCraftTimer(lua_State* L);
int dkAddRoomBuildRequest(lua_State* L);

// LuaRoomState.cpp: rooms: state and lookups.
int dkGetRoomTypeByRoomId(lua_State* L);
// The suffix tells which kind of id the function is named for. Room ids and request ids are both
// plain numbers to Lua, so passing one for the other raises no type error.
int dkGetRoomTypeByRequestId(lua_State* L);
int dkGetRoomIdByType(lua_State* L);
int dkGetRoomsOfType(lua_State* L);
int dkGetRoomIdByTypeAndIndex(lua_State* L);
int dkGetClosestRoom(lua_State* L);
int dkGetRoomType(lua_State* L);
int dkBeginRoomDeactivate(lua_State* L);
int dkIsRoomActive(lua_State* L);
int dkActivateRoom(lua_State* L);
int dkDeactivateRoom(lua_State* L);
// The Instant forms are functions of their own beside dkActivateRoom and dkDeactivateRoom, not a
// flag on them, so a change to activation has to consider both forms.
int dkActivateRoomInstant(lua_State* L);
int dkDeactivateRoomInstant(lua_State* L);
int dkSetRoomBusy(lua_State* L);
int dkIsRoomBusy(lua_State* L);
int dkUpdateRoomState(lua_State* L);
int dkGetRoomRepData(lua_State* L);
int dkGetRoomAngle(lua_State* L);
int dkSetGaugeValue(lua_State* L);

// LuaRoomOccupants.cpp: rooms: workers, users, heroes and prisoners.
int dkRegisterRoomWorker(lua_State* L);
int dkUnregisterRoomWorker(lua_State* L);
int dkGetRoomWorker(lua_State* L);
int dkSetRoomWorking(lua_State* L);
int dkIsWorkerRequired(lua_State* L);
int dkIsWorkerUser(lua_State* L);
int dkGetWorkerRoomRegistered(lua_State* L);
int dkRegisterRoomUser(lua_State* L);
// This has no unregister function of the same suffix: dkUnregisterRoomUser is the only one
// declared for room users.
int dkRegisterRoomUserId(lua_State* L);
int dkUnregisterRoomUser(lua_State* L);
int dkGetRoomUserCount(lua_State* L);
int dkGetRoomUser(lua_State* L);
// Users, hero users and prisoners each have a getter with the Id suffix and one without. Both
// forms have the same C++ type, so check the body before exchanging them.
int dkGetRoomUserId(lua_State* L);
int dkRoomHasUserSpace(lua_State* L);
int dkRoomGetUsers(lua_State* L);
int dkRoomGetMaxUsers(lua_State* L);
int dkRegisterRoomHeroUser(lua_State* L);
int dkUnregisterRoomHeroUser(lua_State* L);
int dkGetRoomHeroUser(lua_State* L);
int dkGetRoomHeroUserId(lua_State* L);
int dkRegisterRoomPrisoner(lua_State* L);
int dkUnregisterRoomPrisoner(lua_State* L);
int dkGetRoomPrisonerCount(lua_State* L);
int dkGetRoomPrisoner(lua_State* L);
int dkGetRoomPrisonerId(lua_State* L);
int dkRoomHasPrisonerSpace(lua_State* L);
int dkRoomGetPrisoners(lua_State* L);
int dkRoomPrisonerStart(lua_State* L);
int dkGetRoomSkillWork(lua_State* L);
int dkGetRoomSkillUse(lua_State* L);
int dkGetRoomSkillHeroUse(lua_State* L);
int dkSetInteractionEnable(lua_State* L);
int dkSetTargetRoom(lua_State* L);

// LuaRoomProps.cpp: rooms: props and interest points.
int dkGetInterestCellCount(lua_State* L);
int dkGetInterestCell(lua_State* L);
int dkGetDestructionAnim(lua_State* L);
int dkRoomPlayPropAnim(lua_State* L);
int dkRoomPlayPropAnimTime(lua_State* L);
int dkIsRoomPropAnim(lua_State* L);
int dkRoomPlayPropDestruct(lua_State* L);
int dkSetAllGameplayPropsVisible(lua_State* L);
int dkSetGameplayPropVisible(lua_State* L);
int dkSetGameplayPropPosition(lua_State* L);
int dkGetGameplayPropPosition(lua_State* L);
int dkSetGameplayPropOrientation(lua_State* L);
int dkGetGameplayPropOrientation(lua_State* L);
int dkMoveGameplayProp(lua_State* L);
int dkStopGameplayPropMove(lua_State* L);
int dkEquipPropGameplay(lua_State* L);
int dkEquipPropGameplayBone(lua_State* L);
int dkAttachCharacterToProp(lua_State* L);
int dkGetDestroyedInterests(lua_State* L);
int dkAddDestroyedInterest(lua_State* L);

// LuaItem.cpp: items carried through transport orders, and loot.
int dkCreateTransportRequest(lua_State* L);
int dkDestroyTransportRequest(lua_State* L);
int dkRegisterItemWorker(lua_State* L);
int dkUnregisterItemWorker(lua_State* L);
int dkGetItemWorker(lua_State* L);
int dkWaitRequestResume(lua_State* L);
int dkGetPickUpCell(lua_State* L);
int dkPickUpItem(lua_State* L);
int dkDropOffItem(lua_State* L);
int dkSetDropOffCell(lua_State* L);
int dkGetTransportState(lua_State* L);
int dkSetTransportState(lua_State* L);
int dkSetTransportLifeTime(lua_State* L);
int dkGetTransporterId(lua_State* L);
// dkSetRequestTempUnavailable and dkSetAllTempUnavailable belong to the worker requests and are
// separate from this function.
int dkSetRequestAvailability(lua_State* L);
int dkEquipTransportItem(lua_State* L);
int dkCharacterDeathDrop(lua_State* L);
int dkRaidDrop(lua_State* L);

// LuaNavMap.cpp: navigation: cells, zones, ranges and paths of a dungeon grid.
int dkIsNavigable(lua_State* L);
int dkSetNavMapFlag(lua_State* L);
int dkRemoveNavMapFlag(lua_State* L);
int dkGetDistBetweenCells(lua_State* L);
int dkGetCellsInRange(lua_State* L);
// dkGetCharactersInCellRange, declared with the projectiles, is a different function despite the
// close name.
int dkGetCharactersInRange(lua_State* L);
int dkGetAvailableCellsForPos(lua_State* L);
int dkGetAvailableCellDiag(lua_State* L);
int dkGetRandomZoneNode(lua_State* L);
int dkGetZoneFromCell(lua_State* L);
int dkGetRoomFromCell(lua_State* L);
int dkGetAdjacentZones(lua_State* L);
int dkGetZoneCenterCell(lua_State* L);
int dkGetDungeonOwningZone(lua_State* L);
int dkGetTeamOwningZone(lua_State* L);
// Separate from dkRequestPath, which is declared with the character movement functions.
int dkRequestZonePath(lua_State* L);
int dkGetHallCenterCell(lua_State* L);

// LuaCombatHealth.cpp: combat: health, attacks and hit tests.
int dkGetHealth(lua_State* L);
int dkGetMaxHealth(lua_State* L);
int dkSetMaxHealth(lua_State* L);
int dkGetPercentHealth(lua_State* L);
int dkAdjustHealth(lua_State* L);
int dkGetAttackRange(lua_State* L);
int dkGetAttackSpeed(lua_State* L);
int dkGetDamage(lua_State* L);
int dkGetDamageResistance(lua_State* L);
int dkGetMainDamageType(lua_State* L);
int dkApplyAttack(lua_State* L);
int dkTestMiss(lua_State* L);
int dkTestCritic(lua_State* L);
int dkSpellAttack(lua_State* L);
int dkCanPerformAttack(lua_State* L);
int dkCanPerformAttackProp(lua_State* L);
int dkAreEnemies(lua_State* L);
int dkGetCombatScript(lua_State* L);
int dkSetLastHitCharacter(lua_State* L);

// LuaCombatEffects.cpp: combat: modifiers, over-time effects and skill effects.
int dkGetCurrentHealDOTIndex(lua_State* L);
int dkHealDOT(lua_State* L);
// From here to dkResetCombatCritMod, each Set function is followed by its Reset counterpart, seven
// pairs in all. Add a new modifier as a pair to keep that pattern.
int dkSetCombatHealDOT(lua_State* L);
int dkResetCombatHealDOT(lua_State* L);
int dkSetCombatDamageDOT(lua_State* L);
int dkResetCombatDamageDOT(lua_State* L);
int dkSetCombatSpeedMod(lua_State* L);
int dkResetCombatSpeedMod(lua_State* L);
int dkSetCombatDamageMod(lua_State* L);
int dkResetCombatDamageMod(lua_State* L);
int dkSetCombatResistanceMod(lua_State* L);
int dkResetCombatResistanceMod(lua_State* L);
int dkSetCombatHitMod(lua_State* L);
int dkResetCombatHitMod(lua_State* L);
int dkSetCombatCritMod(lua_State* L);
int dkResetCombatCritMod(lua_State* L);
int dkApplySkillEffect(lua_State* L);
int dkApplyEffect(lua_State* L);
int dkApplyPermanentEffects(lua_State* L);
int dkRemoveEffect(lua_State* L);

// LuaCombatProjectiles.cpp: combat: projectiles and area queries.
int dkAddProjectile(lua_State* L);
// Character traps and props don't share one launch name: dkAddProjectile, dkAddTrapProjectile and
// dkAddPropProjectile are three entries, and a change to the common behaviour may concern each.
int dkAddTrapProjectile(lua_State* L);
int dkAddPropProjectile(lua_State* L);
int dkGetCharactersInTrajectory(lua_State* L);
int dkGetCharactersInCellRange(lua_State* L);

// LuaCamera.cpp: the camera.
int dkResetCamera(lua_State* L);
int dkPopCamera(lua_State* L);
int dkPushCamera(lua_State* L);
int dkPushCameraFollow(lua_State* L);
int dkPushCameraFixCell(lua_State* L);
int dkMoveCamera(lua_State* L);
int dkTeleportCamera(lua_State* L);
int dkSetCameraHeightAndAngle(lua_State* L);
int dkRotateCamera(lua_State* L);
int dkSetCameraPos(lua_State* L);
int dkMoveCameraPos(lua_State* L);
int dkMoveCameraLookAt(lua_State* L);

// LuaSquadIdentity.cpp: squads: identity, members, AI and actions.
int dkCreateSquad(lua_State* L);
// Squad ids are signed 16-bit values in CLuaArgs, unlike character ids. 65535 reads as -1, and a
// negative id gives a null squad without a lookup.
int dkIsSquadValid(lua_State* L);
int dkGetSquadLeader(lua_State* L);
int dkGetSquadCurrentCell(lua_State* L);
int dkGetSquadParentDungeon(lua_State* L);
int dkGetSquadTeam(lua_State* L);
int dkGetSquadDungeon(lua_State* L);
int dkGetSquadLevel(lua_State* L);
int dkGetSquadScanRange(lua_State* L);
int dkGetSquadXP(lua_State* L);
int dkGetSquadBaseMark(lua_State* L);
int dkSetCharacterSquad(lua_State* L);
int dkGetCharacterSquad(lua_State* L);
int dkGetSquadMembers(lua_State* L);
int dkGetSquadMembersCount(lua_State* L);
int dkSetSquadFlag(lua_State* L);
int dkRemoveSquadFlag(lua_State* L);
int dkHasSquadFlag(lua_State* L);
int dkSetSquadAI(lua_State* L);
int dkPauseSquadAI(lua_State* L);
int dkResumeSquadAI(lua_State* L);
int dkPauseSquadMembersAI(lua_State* L);
int dkResumeSquadMembersAI(lua_State* L);
int dkSquadForceAIUpdate(lua_State* L);
int dkGetSquadAction(lua_State* L);
int dkSetDefaultSquadAction(lua_State* L);
int dkGetDefaultSquadAction(lua_State* L);
int dkGetNextSquadAction(lua_State* L);
int dkLaunchSquadSkill(lua_State* L);
int dkIsSquadMoving(lua_State* L);
int dkGetExploreZone(lua_State* L);

// LuaSquadFormation.cpp: squads: formation, targets, aggro, raids and pets.
int dkSetSquadFormationCell(lua_State* L);
int dkGetSquadFormationCell(lua_State* L);
int dkGetCharSquadFormationCell(lua_State* L);
int dkGetSquadFormationPos(lua_State* L);
int dkIsInSquadFormation(lua_State* L);
// Differs from dkIsInSquadFormation just above only in word order, and both have the same type, so
// a mix-up compiles.
int dkIsSquadInFormation(lua_State* L);
int dkGetSquadAttackCharacter(lua_State* L);
int dkSetSquadAttackCharacter(lua_State* L);
int dkSetSquadTargetRoom(lua_State* L);
int dkGetSquadTargetRoom(lua_State* L);
int dkSquadAddExploredRoom(lua_State* L);
int dkGetSquadInterestsLeft(lua_State* L);
int dkClearAggro(lua_State* L);
int dkGetSquadMostAggro(lua_State* L);
int dkGetSquadEnemies(lua_State* L);
int dkSetSquadLeaveCell(lua_State* L);
int dkGetSquadLeaveCell(lua_State* L);
int dkAdjustDestructionRep(lua_State* L);
int dkGetDestructionRep(lua_State* L);
int dkGetSquadRaidId(lua_State* L);
int dkSquadEnterDungeon(lua_State* L);
int dkSetSquadRaidWin(lua_State* L);
int dkGetSquadRaidWin(lua_State* L);
int dkReturnFromRaid(lua_State* L);
int dkSetSquadPet(lua_State* L);
// dkTeleport, dkTeleportPet and dkTeleportCamera are separate functions in other groups.
int dkTeleportSquadPet(lua_State* L);

// LuaScenarioThreads.cpp: script threads, cut scenes and dialogs.
int dkStartNewThread(lua_State* L);
int dkStopThread(lua_State* L);
int dkIsThreadAlive(lua_State* L);
int dkStartCutScene(lua_State* L);
int dkStopCutScene(lua_State* L);
int dkStartMegaCutScene(lua_State* L);
int dkStopMegaCutScene(lua_State* L);
int dkPlayDialog(lua_State* L);
int dkHideDialog(lua_State* L);

// LuaScenarioQuests.cpp: quests and objectives.
int dkStartQuest(lua_State* L);
int dkStopQuest(lua_State* L);
int dkAddPlayerToQuest(lua_State* L);
int dkAddQuestObjective(lua_State* L);
int dkUpdateQuestObjective(lua_State* L);
int dkSetObjectiveCounter(lua_State* L);
int dkRemoveQuestObjective(lua_State* L);

// LuaScenarioHud.cpp: the scenario HUD and events.
int dkGoToGameplayState(lua_State* L);
// dkLockGameplayState is declared with the dungeon population functions, away from these state
// functions and from dkLockWhenState.
int dkGetGameplayState(lua_State* L);
int dkSetGuiMenuEnable(lua_State* L);
int dkSetBlinkingMenu(lua_State* L);
int dkLockWhenState(lua_State* L);
int dkAddEvent(lua_State* L);
int dkAddBigEvent(lua_State* L);
int dkRecordEvent(lua_State* L);
int dkQuitGame(lua_State* L);
int dkAddInfoIconOnCell(lua_State* L);
int dkAddInfoIconOnCharacter(lua_State* L);
int dkAddInfoIconOnProp(lua_State* L);
int dkRemoveInfoIcon(lua_State* L);

// LuaScenarioWorld.cpp: the scenario world and the campaign.
int dkAddFowPoint(lua_State* L);
int dkRemoveFowPoint(lua_State* L);
int dkUnlockCard(lua_State* L);
int dkSetInterScenarioData(lua_State* L);
int dkGetInterScenarioData(lua_State* L);
int dkCreateScenarioPet(lua_State* L);
int dkAttachPet(lua_State* L);
int dkDetachPet(lua_State* L);
int dkTeleportPet(lua_State* L);
int dkGetPetCurrentCell(lua_State* L);
int dkGetScenarioType(lua_State* L);
int dkSetLightsSc34(lua_State* L);

// LuaWorldMap.cpp: the world map: travels and raid points.
int dkWorldMapStartTravel(lua_State* L);
// RegisterLuaWorldMap registers the ten functions of this group under their C++ names. A new one
// needs its declaration here, a body in this namespace and a line there; without the last, that
// group doesn't offer it to scripts.
int dkWorldMapUpdateTravel(lua_State* L);
int dkWorldMapGetDungeonRaidId(lua_State* L);
int dkWorldMapGetRaidDungeonId(lua_State* L);
int dkSetWorldMapState(lua_State* L);
int dkGetWorldMapState(lua_State* L);
int dkWorldMapGetRaidDiff(lua_State* L);
int dkWorldMapGetRaidType(lua_State* L);
int dkWorldMapSetPointVisible(lua_State* L);
int dkWorldMapGetPointVisible(lua_State* L);

// LuaConfig.cpp: the general configuration's values.
int dkGetConfigPrisonerTime(lua_State* L);
int dkGetConfigPrisonerDropQty(lua_State* L);
int dkGetShockLossAggress(lua_State* L);
int dkGetTrainLossAggress(lua_State* L);
int dkGetPrisonerTrainAggress(lua_State* L);
int dkGetEatGainAggress(lua_State* L);
int dkGetTrainingXP(lua_State* L);
int dkGetMushPerMeal(lua_State* L);
int dkGetHPPerMeal(lua_State* L);
int dkGetAgressBonusStart(lua_State* L);
int dkGetAgressMalusStart(lua_State* L);
int dkGetRaidRefreshTime(lua_State* L);
int dkGetExtraAttackRadius(lua_State* L);
int dkGetMonsterDenTreasureGain(lua_State* L);
int dkGetMonsterDenWaitTime(lua_State* L);
int dkGetSpawnPoints(lua_State* L);

// LuaSound.cpp: sounds, voices and music.
int dkPlayMusic(lua_State* L);
// Event music has its own play and stop functions beside dkPlayMusic and dkStopMusic, so keep each
// start with the stop of the same name.
int dkPlayEventMusic(lua_State* L);
int dkStopMusic(lua_State* L);
int dkStopEventMusic(lua_State* L);
int dkPlay2DSound(lua_State* L);
int dkPlay3DSound(lua_State* L);
int dkPlay3DSoundProp(lua_State* L);
// Only dkPlay3DSound and dkPlay3DSoundProp have a stop function of matching name. The character,
// cell and voice forms have none declared here.
int dkStop3DSoundProp(lua_State* L);
int dkPlay3DSoundCharacter(lua_State* L);
int dkPlay3DVoice(lua_State* L);
int dkPlay3DDLVoice(lua_State* L);
int dkPlay3DSoundCell(lua_State* L);
int dkStop3DSound(lua_State* L);
int dkPlayHitSound(lua_State* L);
int dkPlaySwingSound(lua_State* L);
int dkPlayAttackSounds(lua_State* L);

} // namespace Gnar::LuaBindings
