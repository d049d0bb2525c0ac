// RegisterLuaSystem: the system group: its functions, then the enumeration tables, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Gives scripts the system functions first and then tables of named numbers. Everything goes
// through one local helper: Function takes a string and a C++ function, while Table takes a string
// and a list of key and number pairs. The numbers are literals, so nothing here makes the compiler
// compare them with a C++ enum, and a renumbering there has to be repeated here by hand. The same
// key can carry different numbers in different tables, so a value has meaning only together with
// its table. ECharacterStatus, ESquadStatus and ECellFlag hold bits that can be combined; the
// other tables hold plain numbers.
void RegisterLuaSystem(lua_State* L)
{
    CLuaGroupRegistration group(L);
    // Both dk and Lua prefixes occur among these functions, and the prefix is part of the string a
    // script must write.
    group.Function("dkSetCoroutineReturn", dkSetCoroutineReturn);
    group.Function("LuaSetResumeParams", LuaSetResumeParams);
    group.Function("LuaWaitForClick", LuaWaitForClick);
    group.Function("LuaWait", LuaWait);
    group.Function("LuaWaitForCallback", LuaWaitForCallback);
    group.Function("LuaRandom", LuaRandom);
    group.Function("LuaSet", LuaSet);
    group.Function("LuaAssert", LuaAssert);
    group.Function("LuaLog", LuaLog);
    group.Function("LuaLogTableVar", LuaLogTableVar);
    group.Function("LuaRequire", LuaRequire);
    group.Function("dkSendCommandResumeCoroutine", dkSendCommandResumeCoroutine);
    group.Function("dkHost", dkHost);
    group.Function("dkJoin", dkJoin);
    group.Function("dkShowMsgBoxOk", dkShowMsgBoxOk);
    // Numbering starts at 1, so 0 names no type. Boss (6) and MiniBoss (7) are separate values: a
    // comparison with Boss alone misses a MiniBoss.
    group.Table("ECharacterType", {{"Avatar", 1},
                                   {"Worker", 2},
                                   {"Monster", 3},
                                   {"Hero", 4},
                                   {"NPC", 5},
                                   {"Boss", 6},
                                   {"MiniBoss", 7}});
    // Each single status is its own power of two, so one number can hold several: 12 is Fighting
    // (4) plus Limbo (8). The masks are sums of those bits. DeadMask 12582936 is Limbo 8 + Dead 16
    // + Dying 4194304 + Prisoner 8388608, and CannotOrderMask adds Busy 262144 to give 12845080.
    // MarkMask 7680 is the four Mark bits, 512 + 1024 + 2048 + 4096. DeathMask 369095 shares no
    // bit with DeadMask: it joins Moving, Digging, Fighting, MustCenter, HoldingTool, HoldingBag,
    // Striking, Untouchable, Ordered and Busy. Renumbering a bit means recomputing its masks.
    group.Table("ECharacterStatus", {{"Moving", 1},
                                     {"Digging", 2},
                                     {"Fighting", 4},
                                     {"Limbo", 8},
                                     {"Dead", 16},
                                     {"Hidden", 32},
                                     {"MustCenter", 64},
                                     {"HoldingTool", 128},
                                     {"HoldingBag", 256},
                                     {"MarkPrison", 512},
                                     {"MarkTorture", 2048},
                                     {"MarkTraining", 1024},
                                     {"MarkExtract", 4096},
                                     {"Striking", 8192},
                                     {"SPHImmune", 16384},
                                     {"Untouchable", 32768},
                                     {"Ordered", 65536},
                                     {"CombatOrdered", 131072},
                                     {"Busy", 262144},
                                     {"NonAttackable", 524288},
                                     {"Neutral", 1048576},
                                     {"NotInFormation", 2097152},
                                     {"Dying", 4194304},
                                     {"Prisoner", 8388608},
                                     {"FightingProp", 16777216},
                                     {"FreshlyTeleported", 33554432},
                                     {"DeadMask", 12582936},
                                     {"CannotOrderMask", 12845080},
                                     {"MarkMask", 7680},
                                     {"DeathMask", 369095}});
    // These are bits too, with the combined values placed among the single ones. AssignedToRaid 31
    // covers all five raid stages, 1 + 2 + 4 + 8 + 16, and UnAvailableRaid 30 is the same set
    // without GoingToRaid. Pacific 224 is Ordered 32 + Neutral 64 + NonAttackable 128. Several
    // keys also exist in ECharacterStatus with other numbers, for example Ordered, which is 32
    // here and 65536 there, so a squad value must not be tested against a character status.
    group.Table("ESquadStatus", {{"GoingToRaid", 1},
                                 {"GoingWorldMap", 2},
                                 {"InRaidDungeon", 4},
                                 {"ReturningFromRaid", 8},
                                 {"ReturningWorldMap", 16},
                                 {"AssignedToRaid", 31},
                                 {"UnAvailableRaid", 30},
                                 {"Ordered", 32},
                                 {"Neutral", 64},
                                 {"NonAttackable", 128},
                                 {"Pacific", 224},
                                 {"CombatOrdered", 256},
                                 {"Lock", 512}});
    // Cell flags are single bits up to Vestibule (32768), with three masks built from them.
    // BuildMask 224 is BuildRoomValidated 32 + BuildRoomDoor 64 + BuildHallValidated 128, so it
    // leaves out BuildRoomRed and BuildRoomGreen. HallDigMask 225 is BuildMask plus Navigable.
    // ExitRoomCellMask 15360 is the enable bit 1024 plus the three value bits 2048, 4096 and 8192.
    // RoomWheel is 0 and owns no bit: adding it to a set changes nothing, and masking with it
    // gives 0 for any cell.
    group.Table("ECellFlag", {{"Navigable", 1},
                              {"Wall", 2},
                              {"Digged", 4},
                              {"BuildRoomRed", 8},
                              {"BuildRoomGreen", 16},
                              {"BuildRoomValidated", 32},
                              {"BuildRoomDoor", 64},
                              {"BuildHallValidated", 128},
                              {"Obstructed", 256},
                              {"BuildRestriction", 512},
                              {"ExitRoomCellEnable", 1024},
                              {"ExitRoomCellValue1", 2048},
                              {"ExitRoomCellValue2", 4096},
                              {"ExitRoomCellValue3", 8192},
                              {"TrapWall", 16384},
                              {"RoomWheel", 0},
                              {"Vestibule", 32768},
                              {"BuildMask", 224},
                              {"HallDigMask", 225},
                              {"ExitRoomCellMask", 15360}});
    // Interests overlap with ESquadAction in name but not reliably in number: Patrol is 2 and
    // Leave is 8 in both, while Guard is 3 here and 7 there, and GuardDL is 13 here and 9 there.
    group.Table("EInterest", {{"Attack", 1},
                              {"Patrol", 2},
                              {"Guard", 3},
                              {"Build", 4},
                              {"Repair", 5},
                              {"Loaf", 6},
                              {"StealGold", 7},
                              {"Leave", 8},
                              {"Work", 9},
                              {"Use", 10},
                              {"Transport", 11},
                              {"Deactivation", 12},
                              {"GuardDL", 13}});
    // Numbering starts at 0 here. Lua treats 0 as true, so a script has to compare with the named
    // value; a bare truth test cannot tell Weapon from Strike.
    group.Table("EWeaponAttachement", {{"Weapon", 0}, {"Strike", 1}});
    // The keys keep a leading e, which scripts must write as well. Each negative axis is its
    // positive axis plus 3: eXAxis is 2 and eNegXAxis is 5.
    group.Table("EFxOrientation", {{"eWorld", 0},
                                   {"eParent", 1},
                                   {"eXAxis", 2},
                                   {"eYAxis", 3},
                                   {"eZAxis", 4},
                                   {"eNegXAxis", 5},
                                   {"eNegYAxis", 6},
                                   {"eNegZAxis", 7}});
    // The entries are not listed by number: Poison is 2 and Magical is 3. They are plain values to
    // compare for equality, since a bit test on 3 would also match Physical (1) and Poison (2).
    group.Table("EDamageType", {{"Physical", 1}, {"Magical", 3}, {"Poison", 2}});
    group.Table("EReputationType", {{"Rich", 1}, {"Magic", 2}, {"Evil", 3}});
    group.Table("EJobType", {{"Tank", 1}, {"DPS", 2}, {"Healer", 3}});
    // HumanM and HumanF are two values, 5 and 6, so a script that means both has to test for both.
    group.Table("EFactionType", {{"Minion", 1},
                                 {"Blooded", 2},
                                 {"Demonic", 3},
                                 {"Undead", 4},
                                 {"HumanM", 5},
                                 {"HumanF", 6},
                                 {"Dwarf", 7},
                                 {"Elf", 8}});
    group.Table("EScenarioType", {{"Skirmish", 1},
                                  {"Campaign", 2},
                                  {"Test", 3},
                                  {"KingOfTheHill", 4},
                                  {"CaptureTheFlag", 5},
                                  {"Survival", 6},
                                  {"Wagon", 7},
                                  {"FunctionalTest", 8}});
    // Keys such as Hero and Trap appear in other tables with other numbers: Hero is 6 here but 4
    // in ECharacterType, and Trap is 7 here but 5 in ERecipeType.
    group.Table("EItemType", {{"Mush", 1},
                              {"Jewels", 2},
                              {"Artifact", 3},
                              {"Contract", 4},
                              {"Material", 5},
                              {"Hero", 6},
                              {"Trap", 7}});
    group.Table("ETrapType", {{"Ground", 1}, {"Mobile", 2}, {"Wall", 3}, {"DoubleWall", 4}, {"Waypoint", 5}});
    // The values run from 0 to 29 without a gap, though XpBoostTank (23) is listed before
    // XpBoostHealer (22). The number belongs to the key and not to the place in the list, so
    // reordering lines is harmless to the values while editing a number is not.
    group.Table("ECardModifiers", {{"PrisonDrop", 0},
                                   {"MaxTraps", 1},
                                   {"MaxSquads", 2},
                                   {"FreeTP", 3},
                                   {"ExtraTechOn6", 4},
                                   {"MinionSpawnNoCooldown", 5},
                                   {"RoomBuildLessMana", 6},
                                   {"TrapCostLess", 7},
                                   {"BreweryBonus", 8},
                                   {"MaxWorkers", 9},
                                   {"TrapMoreUses", 10},
                                   {"MoreCardDrops", 11},
                                   {"MoreFreeUnit", 12},
                                   {"SpellCostLess", 13},
                                   {"FasterTraining", 14},
                                   {"MoreMush", 15},
                                   {"XpBoostMinion", 16},
                                   {"XpBoostBlooded", 17},
                                   {"XpBoostUndead", 18},
                                   {"XpBoostDemon", 19},
                                   {"PrisonerTrainingBonus", 20},
                                   {"CheaperTechUnlock", 21},
                                   {"XpBoostTank", 23},
                                   {"XpBoostHealer", 22},
                                   {"ArmorReturn", 24},
                                   {"TrapReturn", 25},
                                   {"RangeBonus", 26},
                                   {"CQCBonus", 27},
                                   {"CardExtraTechOnDeck", 28},
                                   {"LightningLessCooldown", 29}});
    // None is -1 because 0 is already a real state, Validated. Both count as true in Lua, so a
    // script must compare with None explicitly.
    group.Table("ETransportState",
                {{"None", -1}, {"Validated", 0}, {"PickedUp", 1}, {"DroppedOff", 2}, {"Expired", 3}});
    // Actions are numbered separately from the states above: DropOff is action 4, while DroppedOff
    // is state 2.
    group.Table("ETransportAction", {{"None", -1},
                                     {"IsAvailable", 0},
                                     {"GetPickUpCell", 1},
                                     {"GetDropOffCell", 2},
                                     {"Arrived", 3},
                                     {"DropOff", 4},
                                     {"TimerExpired", 5},
                                     {"Unregistered", 6}});
    // Undefined is -1 and the real points start at 0. Work is 4 here but 9 in EInterest, so an
    // interest number cannot be passed on as a point number.
    group.Table("EInterestPoint", {{"Undefined", -1},
                                   {"Activation", 0},
                                   {"Deactivation", 1},
                                   {"PickUp", 2},
                                   {"DropOff", 3},
                                   {"Work", 4},
                                   {"User", 5},
                                   {"Action", 6},
                                   {"Prisoner", 7},
                                   {"HeroUser", 8},
                                   {"Camera", 9}});
    group.Table("EAnim", {{"AttackRanged", 0}, {"AttackCQC", 1}, {"Move", 2}, {"Dig", 3}});
    // Squad actions count from 1, leaving 0 without a name; Idle is itself a numbered action and
    // does not stand for an absent one.
    group.Table("ESquadAction", {{"Idle", 1},
                                 {"Patrol", 2},
                                 {"Combat", 3},
                                 {"Raid", 4},
                                 {"Destruction", 5},
                                 {"Explore", 6},
                                 {"Guard", 7},
                                 {"Leave", 8},
                                 {"GuardDL", 9}});
    // The digit in each DungeonN key equals its value, with Central taking 0. All is -1, which
    // lies outside those numbers, so a script that loops over single dungeons should run from 0 to
    // 4.
    group.Table(
        "EDungeon",
        {{"All", -1}, {"Central", 0}, {"Dungeon1", 1}, {"Dungeon2", 2}, {"Dungeon3", 3}, {"Dungeon4", 4}});
    // As in EDungeon, 0 is a real entry, so the absent case needs -1.
    group.Table("EClan", {{"Undefined", -1}, {"TheBleedings", 0}, {"TheUnlivings", 1}});
    // Room types run from 1 to 18 without a gap, so a new type can take 19 without moving the
    // existing ones.
    group.Table("ERoomType", {{"Nursery", 1},
                              {"Cult", 2},
                              {"Dive", 3},
                              {"Kitchen", 4},
                              {"MonsterDen", 5},
                              {"Mushroom", 6},
                              {"Prison", 7},
                              {"Storehouse", 8},
                              {"Treasure", 9},
                              {"Training", 10},
                              {"Workshop", 11},
                              {"Arcanium", 12},
                              {"Brewery", 13},
                              {"Entrance", 14},
                              {"Gateway", 15},
                              {"Screamatorium", 16},
                              {"Extractor", 17},
                              {"Sacrifice", 18}});
    // PrisonerStart is an action of its own (9), separate from RegisterUser (7).
    group.Table("ERoomAction", {{"Activate", 1},
                                {"Deactivate", 2},
                                {"RegisterWorker", 3},
                                {"UnregisterWorker", 4},
                                {"UpdateState", 5},
                                {"Action", 6},
                                {"RegisterUser", 7},
                                {"UnregisterUser", 8},
                                {"PrisonerStart", 9}});
    // Scenario is listed last but has the lowest number, 1. An ordered test therefore includes it:
    // "below Medium (3)" matches both Easy (2) and Scenario (1). The numbers also differ in
    // meaning from EGameDifficulty, where 1 is VeryEasy.
    group.Table("ERaidDifficulty", {{"Easy", 2}, {"Medium", 3}, {"Hard", 4}, {"Scenario", 1}});
    // Scenario is 3 in this table and 1 in ERaidDifficulty, so a raid's type and its difficulty
    // must be kept in separate values.
    group.Table(
        "ERaidType",
        {{"Dungeon", 1}, {"Travel", 2}, {"Scenario", 3}, {"Mushroom", 4}, {"Treasure", 5}, {"Material", 6}});
    group.Table("EWorldMapPointState", {{"Available", 0}, {"Regenerating", 1}, {"Blocked", 2}, {"Timed", 3}});
    // The numbering jumps from Undefined at -1 to Room at 1, and 0 has no name here.
    group.Table("ERecipeType", {{"Undefined", -1},
                                {"Room", 1},
                                {"Character", 2},
                                {"Armor", 3},
                                {"Weapon", 4},
                                {"Trap", 5},
                                {"SquadPet", 6},
                                {"Potion", 7},
                                {"Card", 8},
                                {"ScenarioCraft", 9}});
    group.Table("EAchCategory",
                {{"Craft", 1}, {"Character", 2}, {"Room", 3}, {"Generic", 4}, {"Reputation", 5}});
    // The keys shared with EAchCategory are one lower here, because this table starts at 0 and
    // that one at 1. Room, for instance, is 2 here and 3 there, and passing one for the other
    // would select the neighbouring entry.
    group.Table(
        "EAchievementClass",
        {{"Undefined", -1}, {"Craft", 0}, {"Unit", 1}, {"Room", 2}, {"Generic", 3}, {"Reputation", 4}});
    // The values run on from 200 to 204, so they are unsuited to indexing a Lua list that starts
    // at 1.
    group.Table("EInterScenarioData", {{"Chapter1Ended", 200},
                                       {"Chapter2Ended", 201},
                                       {"Chapter3Ended", 202},
                                       {"Chapter4Ended", 203},
                                       {"AdvisorChosen", 204}});
    // The first advisor has the value 0, so 0 cannot also serve as the sign that none was chosen.
    group.Table("EPlayerAdvisor", {{"BertramHollowmere", 0},
                                   {"SelwynTheScourge", 1},
                                   {"MorgathaTheBoneQueen", 2},
                                   {"KingEdrickLancel", 3}});
    // Types run from 1 to 39 without a gap. Related entries are not always neighbours: CraftItem
    // is 1, CraftCharacter 6 and CraftFiendUnit 36, so a range test cannot pick out the Craft
    // types.
    group.Table("EAchType", {{"CraftItem", 1},
                             {"EquipArmor", 2},
                             {"UseTrap", 3},
                             {"CraftPotion", 4},
                             {"EquipBanner", 5},
                             {"CraftCharacter", 6},
                             {"LevelUpCharacter", 7},
                             {"LevelUpSquad", 8},
                             {"FreeCultCharacter", 9},
                             {"FreeTortureCharacter", 10},
                             {"FreeDiveCharacter", 11},
                             {"Dig", 12},
                             {"BuildRoom", 13},
                             {"UseCultTortDive", 14},
                             {"RaidSucces", 15},
                             {"UseMana", 16},
                             {"UseMark", 17},
                             {"GetMushroom", 18},
                             {"GetMaterial", 19},
                             {"GetMagicObject", 20},
                             {"GetBloodContract", 21},
                             {"GetJewels", 22},
                             {"LevelUpReputation", 23},
                             {"KillHero", 24},
                             {"CastLightning", 25},
                             {"TpEarnedRoom", 26},
                             {"PrisonerSold", 27},
                             {"DrunkHero", 28},
                             {"KillAvatar", 29},
                             {"CastSacrifice", 30},
                             {"UnlockRune", 31},
                             {"KillMiniBoss", 32},
                             {"TriggerGrTrap", 33},
                             {"TriggerWaTrap", 34},
                             {"TriggerDWTrap", 35},
                             {"CraftFiendUnit", 36},
                             {"CraftSoullessUnit", 37},
                             {"WinSkirmishNoDie", 38},
                             {"CraftEverything", 39}});
    // RoomWheel is 12 as a cursor but 0 as a cell flag, and Trap and TrapForbidden are separate
    // cursors, 4 and 5.
    group.Table("ECursor", {{"Normal", 0},
                            {"Select", 1},
                            {"Attack", 2},
                            {"Teleport", 3},
                            {"Trap", 4},
                            {"TrapForbidden", 5},
                            {"Move", 6},
                            {"ActivateProp", 7},
                            {"AvatarSelected", 8},
                            {"MinionSelected", 9},
                            {"Exit", 10},
                            {"No", 11},
                            {"RoomWheel", 12},
                            {"Sacrifice", 13},
                            {"Dig", 14},
                            {"Custom", 15}});
    group.Table("EWaitForClick", {{"NavigableCell", 0}, {"EnemyCharacter", 1}});
    // Trap is 4 here, as it is in ECursor, while Teleport is 2 here and 3 there; equal numbers
    // between the two tables are not a rule to build on.
    group.Table("EDungeonSpellType", {{"OnGround", 1},
                                      {"Teleport", 2},
                                      {"Lightning", 3},
                                      {"Trap", 4},
                                      {"OnSacrificeFriend", 5},
                                      {"OnAvatar", 6},
                                      {"OnEnemy", 7},
                                      {"OnFriend", 8}});
    // LastBaseState has a number of its own, 10, and does not repeat the value of an earlier
    // state. A script that compares a state with Basic (0) will not match it.
    group.Table("EGameplayState", {{"Basic", 0},
                                   {"WorldMap", 1},
                                   {"Raid", 2},
                                   {"TechTree", 3},
                                   {"Construction", 4},
                                   {"Visio", 5},
                                   {"Management", 6},
                                   {"Squads", 7},
                                   {"CutScene", 8},
                                   {"MegaCutScene", 9},
                                   {"LastBaseState", 10}});
    // Success (2) and Failed (3) are the two highest values, so a number below 2 means the search
    // has not ended.
    group.Table("EPathFindState", {{"NotBegun", 0}, {"Searching", 1}, {"Success", 2}, {"Failed", 3}});
    group.Table("EMoveType", {{"Move", 0}, {"ChangeDungeon", 1}, {"Stop", 2}});
    // Undefined is 0 in this table, whereas EClan, ERecipeType, EInterestPoint and
    // EAchievementClass use -1 for it.
    group.Table("ESkillUpdate", {{"Undefined", 0}, {"Cancel", 1}, {"Update", 2}});
    // Objective (5) is listed before Squads (4). Some keys also occur in EGameplayState: WorldMap
    // is 1 in both, but TechTree is 0 here and 3 there.
    group.Table("EGuiButton", {{"TechTree", 0},
                               {"WorldMap", 1},
                               {"SkillTree", 2},
                               {"DungeonZone", 3},
                               {"Objective", 5},
                               {"Squads", 4}});
    group.Table("EPotionType", {{"Healing", 1}, {"Fighting", 2}, {"Vitality", 3}});
    group.Table("ETextColor",
                {{"Black", 0}, {"White", 1}, {"Red", 2}, {"Green", 3}, {"Blue", 4}, {"Orange", 5}});
    group.Table("EQuestType", {{"Main", 0}, {"Secondary", 1}});
    // Values rise with the difficulty from 1 to 8, so ordered comparisons work: "at least Hard" is
    // 4 or more.
    group.Table("EGameDifficulty", {{"VeryEasy", 1},
                                    {"Easy", 2},
                                    {"Normal", 3},
                                    {"Hard", 4},
                                    {"VeryHard", 5},
                                    {"VVeryHard", 6},
                                    {"VVVeryHard", 7},
                                    {"Hardest", 8}});
    // Move and Select are 0 and 1 here but 6 and 1 in ECursor, so a cursor number does not select
    // the matching voice.
    group.Table("EDLVoice", {{"Move", 0},
                             {"Select", 1},
                             {"Grab", 2},
                             {"Active", 3},
                             {"Spell", 4},
                             {"Teleport", 5},
                             {"Kill", 6},
                             {"Rezz", 7}});
}
} // namespace Gnar
