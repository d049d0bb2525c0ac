// The script functions of who is where in a dungeon and of the state a scenario steers by: the
// characters of a zone or an owner, friends around a character, clans, teams and avatars, the
// cells of a raid, the quest lists, the winning team, the gameplay lock and the wait for the
// player's click. They act at once on every peer and queue no command; the click wait
// suspends its script.
#include <cstdio>
#include <cstring>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaClickWait.h"
#include "Src/Lua/Bindings/LuaStatusMask.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
// Added by dkGetDungeonCharactersWithName to a name that does not contain it yet.
constexpr const char* kCharacterSuffix = ".character";
// The name with its suffix fits this buffer, terminator included.
constexpr size_t kCharacterNameSize = 256;
// Dungeon 255 names the local player, whoever it is.
constexpr int32_t kLocalPlayer = 255;

// The zone of the dungeon's grid (the zone array's message past its end), or null.
const CNavZone* ZoneOf(const CLuaArgs& args, int index)
{
    // The dungeon is read from argument 1 regardless of the index parameter, which is the position
    // of the zone argument alone.
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    // The cast wraps modulo 65536: a zone of -1 is looked up as 65535, and 65536 as 0.
    return grid ? grid->GetZones()[uint16_t(args.Int(index))] : nullptr;
}

// The ids of the world's characters, in slot order, of the owner that pass the test.
template <typename Test> int PushCharactersOf(const CLuaArgs& args, int8_t owner, Test test)
{
    // Ownership is the parent dungeon, so a character that stands in someone else's dungeon is
    // still listed for its owner. Empty slots of the world's array are skipped, and without a
    // world the script gets an empty list.
    Common::TArray<int32_t> ids;
    if (const CActorSession* world = args.World())
        for (const CActorCharacter* character : world->GetCharacters())
            if (character && character->GetParentDungeon() == owner && test(*character))
                ids.Add(character->GetId());
    // Element 0 does not exist in an empty array, so null and a count of 0 are handed over
    // instead.
    return args.PushIntTable(ids.IsEmpty() ? nullptr : &ids[0], ids.Count());
}

// A raid zone's cell of its raid-dungeon sheet; "Cell is 0" and 0 for none.
template <typename Cell> int PushRaidCell(const CLuaArgs& args, Cell cellOf)
{
    // The cast gives null both for a missing dungeon and for one that is not a raid zone, so both
    // end at cell 0 below.
    const auto* raid = dynamic_cast<const CActorRaidZone*>(args.DungeonAt(args.Dungeon(1)));
    const CDataSheet_RaidDungeon* sheet = raid ? raid->GetRaidDungeon() : nullptr;
    // 0 doubles as the mark for no cell, so a sheet whose cell is 0 is reported the same way as a
    // missing sheet.
    const int32_t cell = sheet ? cellOf(*sheet) : 0;
    if (cell == 0)
        CLuaArgs::Message("Cell is 0");
    return args.PushInt(cell);
}
} // namespace

// Two arguments count the whole zone. A third names an owner to count for, and a fourth tells
// whether to count that owner's characters (true) or the others (false).
int dkGetNbCharacterInZone(lua_State* L)
{
    CLuaArgs args(L, "dkGetNbCharacterInZone", "Bad arguments");
    // A wrong count is handled here, ahead of Check, so that the script still receives the number
    // 0 as its result.
    if (!args.CountIn(2, 4))
    {
        args.Fail();
        return args.PushInt(0);
    }
    args.Check(2, 4, "nnnb");
    const CNavZone* zone = ZoneOf(args, 2);
    if (!zone)
        return args.PushInt(0);
    // This form is the plain length of the zone's id list. The filtered form below resolves each
    // id and leaves out those without a character, so the two need not add up.
    if (args.Count() == 2)
        return args.PushInt(zone->m_aCharacters.Count());
    const int8_t owner = args.Dungeon(3);
    const bool same = args.Count() == 4 ? args.Truth(4) : true;
    int32_t count = 0;
    // A character counts when the answer to "does the owner match" equals the wanted answer. With
    // owner 2 and parents 2, 2 and 3 in the zone, same = true counts 2 and same = false counts 1.
    for (const uint16_t id : zone->m_aCharacters)
        if (const CActorCharacter* character = args.World()->GetCharacterById(id))
            count += (character->GetParentDungeon() == owner) == same ? 1 : 0;
    return args.PushInt(count);
}

// Lists ids in the order of the zone's own list and leaves out characters with a dead status.
// dkGetNbCharacterInZone has no such test, so its count can be higher than the length of this
// table.
int dkGetCharactersInZone(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharactersInZone", "Bad arguments");
    args.Check(2, 2, "nn");
    const CNavZone* zone = ZoneOf(args, 2);
    Common::TArray<int32_t> ids;
    if (zone)
        for (const uint16_t id : zone->m_aCharacters)
            if (const CActorCharacter* character = args.World()->GetCharacterById(id);
                character && !character->HasStatus(ECharacterStatus::DeadMask))
                ids.Add(id);
    return args.PushIntTable(ids.IsEmpty() ? nullptr : &ids[0], ids.Count());
}

// The second argument is compared with the CharacterType of the character's sheet. A character
// without a sheet matches no kind.
int dkGetDungeonCharacters(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonCharacters", "Bad arguments");
    args.Check(2, 2, "nn");
    const int32_t kind = args.Int(2);
    return PushCharactersOf(args, args.Dungeon(1),
                            [kind](const CActorCharacter& character)
                            { return character.GetSheet() && character.GetSheet()->CharacterType == kind; });
}

// Matches by substring on the sheet's name: "Orc" becomes "Orc.character" and also finds a sheet
// named "BigOrc.character". Upper and lower case must agree.
int dkGetDungeonCharactersWithName(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonCharactersWithName", "Bad arguments");
    args.Check(2, 2, "ns");
    const char* given = args.Text(2, "");
    char name[kCharacterNameSize];
    // The suffix is looked for anywhere in the given name, and a name that contains it is used as
    // it stands.
    const char* suffix = std::strstr(given, kCharacterSuffix) ? "" : kCharacterSuffix;
    // snprintf returns the length the full text needs without its terminator, so 256 or more means
    // it was cut. The suffix has 10 characters: a bare name of 245 gives 255 and fits, one of 246
    // is refused. A cut name would lose the end of its suffix and could match other sheets.
    if (std::snprintf(name, sizeof(name), "%s%s", given, suffix) >= int(sizeof(name)))
    {
        CLuaArgs::Message("Character name too long: nothing found");
        return args.PushEmptyTable();
    }
    // The buffer is captured by reference, which holds because the test runs only inside this
    // call.
    return PushCharactersOf(args, args.Dungeon(1),
                            [&name](const CActorCharacter& character) {
                                return character.GetSheet() &&
                                       std::strstr(character.GetSheet()->GetName(), name);
                            });
}

// True needs at least one other counted character in range and none of another team. A character
// on its own therefore gets false, the same answer as one with an enemy nearby.
int dkHasOnlyFriendsInRange(lua_State* L)
{
    CLuaArgs args(L, "dkHasOnlyFriendsInRange", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    // The search runs in the dungeon that GetDungeon names, not in the character's parent dungeon.
    const CActorDungeon* dungeon = character ? args.World()->GetDungeon(character->GetDungeon()) : nullptr;
    CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    // A grid implies a character, as it was reached through one, so the second test can use the
    // pointer.
    if (!grid || !character->GetCurrentCell())
        return args.PushBool(false);
    Common::TArray<CActorCharacter*> near;
    grid->GetCharactersInRange(*character->GetCurrentCell(), args.Float(2), near, false);
    bool friends = false;
    for (const CActorCharacter* other : near)
    {
        // The character itself may be among those found. Counting it would make a lone character
        // appear to have a friend.
        if (!other || other == character || other->HasStatus(kUncountedMask))
            continue;
        // One character of another team settles the answer, whatever friends were seen before it.
        if (other->GetTeam() != character->GetTeam())
            return args.PushBool(false);
        friends = true;
    }
    return args.PushBool(friends);
}

// The question goes to the character's parent dungeon, and a missing character or parent answers
// false. Both arguments are narrowed before use, the id to 16 bits and the target to 8, so a
// target of 256 would arrive as 0.
int dkCharacterCanChangeDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkCharacterCanChangeDungeon", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    const CActorCharacter* character =
        world ? world->GetCharacterById(uint16_t(args.TruncatedInt(1))) : nullptr;
    const CActorDungeon* parent = character ? world->GetDungeon(character->GetParentDungeon()) : nullptr;
    return args.PushBool(parent &&
                         parent->CharacterCanChangeDungeon(character, uint8_t(args.TruncatedInt(2))));
}

int dkStopAgressiveness(lua_State* L)
{
    CLuaArgs args(L, "dkStopAgressiveness", "Bad arguments");
    args.Check(2, 2, "nb");
    if (CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1)))
        dungeon->SetAggressivenessStopped(args.Truth(2));
    return 0;
}

int dkGetClan(lua_State* L)
{
    CLuaArgs args(L, "dkGetClan", "Bad arguments");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const int32_t index = args.Int(1);
    // Player dungeons run from 1 up to and including the player count. With 4 players, 1 to 4
    // pass, while 0 and 5 get the message and -1. The number is read with Int, so it is compared
    // before any narrowing to a dungeon index.
    const CActorPlayerDungeon* player =
        world && index > 0 && index <= world->GetPlayerCount() ? world->GetPlayerDungeon(index) : nullptr;
    if (!player)
    {
        CLuaArgs::Message("Call this method only with a player dungeon");
        return args.PushInt(-1);
    }
    return args.PushInt(player->GetStyle());
}

// A missing dungeon gives 0, which the script cannot tell from a dungeon whose team is 0.
int dkGetDungeonTeam(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonTeam", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    return args.PushInt(dungeon ? dungeon->GetTeam() : 0);
}

int dkGetAvatar(lua_State* L)
{
    CLuaArgs args(L, "dkGetAvatar", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1));
    return args.PushInt(player ? player->GetAvatarId() : 0);
}

// A campaign's avatar takes what the campaign holds for its dungeon, the lord colour of its
// player's setup, and the dungeon lord's level.
static void ApplyCampaignAvatar(CActorSession& world, CActorPlayerDungeon& player, CActorCharacter& avatar)
{
    ISessionHost& host = world.GetHost();
    // Without a profile the descriptions are skipped, but the colour and the level stats below are
    // still applied.
    if (const CProfile* profile = host.GetProfile())
        for (const SAvatarAppearance& description : profile->GetAvatarDescriptions(player.GetIndex()))
            player.ApplyAvatar(&description);
    // SetSkin takes colour and rank together, so the current rank is passed back in to leave it
    // unchanged.
    if (CDungeonLordModel* lord = avatar.GetLordModel())
        lord->SetSkin(CDungeonLordModel::SetupColourIndex(host, player.GetIndex()), lord->GetSkinRank());
    if (avatar.GetCombatStats())
        avatar.GetCombatStats()->ApplyLevelStats();
}

int dkSetDungeonAvatar(lua_State* L)
{
    CLuaArgs args(L, "dkSetDungeonAvatar", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1));
    CActorCharacter* avatar = args.Character(2);
    // Both must be found before anything is changed, so a bad avatar id leaves the dungeon's
    // present avatar in place.
    if (!player || !avatar)
        return 0;
    // The id is stored before the campaign's data is applied. Outside a campaign this is the whole
    // effect of the call.
    player->SetAvatarId(avatar->GetId());
    if (args.World()->IsCampaign())
        ApplyCampaignAvatar(*args.World(), *player, *avatar);
    return 0;
}

int dkAddAvatarDeath(lua_State* L)
{
    CLuaArgs args(L, "dkAddAvatarDeath", "Bad arguments");
    args.Check(1, 1, "n");
    if (CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1)))
        player->SetAvatarDeaths(player->GetAvatarDeaths() + 1);
    return 0;
}

// Gives 0 with a message unless the dungeon is a raid zone with a sheet that names an enemy cell.
int dkGetRaidEnemyCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRaidEnemyCell", "Bad arguments");
    args.Check(1, 1, "n");
    return PushRaidCell(args, [](const CDataSheet_RaidDungeon& sheet) { return sheet.EnemyCell; });
}

int dkGetRaidPropCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRaidPropCell", "Bad arguments");
    args.Check(1, 1, "n");
    return PushRaidCell(args, [](const CDataSheet_RaidDungeon& sheet) { return sheet.PropCell; });
}

// Takes no dungeon: the value is stored under the name in each player dungeon of the world.
// dkCompleteQuest, by contrast, works on a single one.
int dkAddQuest(lua_State* L)
{
    CLuaArgs args(L, "dkAddQuest", "Bad arguments");
    args.Check(2, 2, "sn");
    CActorSession* world = args.World();
    const char* name = args.Text(1, "");
    if (!world)
        return 0;
    // The equal case is refused too, since the terminator needs a place: the longest name accepted
    // is kNamedValueSize - 1 characters.
    if (std::strlen(name) >= size_t(CActorPlayerDungeon::kNamedValueSize))
    {
        CLuaArgs::Message("Quest name too long: nothing stored");
        return 0;
    }
    // Player dungeons are numbered from 1, hence the inclusive upper bound. Numbers without a
    // dungeon are passed over.
    for (int32_t index = 1; index <= world->GetPlayerCount(); ++index)
        if (CActorPlayerDungeon* player = world->GetPlayerDungeon(index))
            player->SetNamedValue(name, args.Int(2));
    return 0;
}

int dkCompleteQuest(lua_State* L)
{
    CLuaArgs args(L, "dkCompleteQuest", "Bad arguments");
    args.Check(3, 3, "nsn");
    CActorSession* world = args.World();
    const int8_t index = args.Dungeon(1);
    // Outside a campaign, or for a dungeon of 0 or less, the call ends silently before the dungeon
    // is looked up.
    if (!world || index <= 0 || !world->IsCampaign())
        return 0;
    if (CActorPlayerDungeon* player = args.PlayerDungeonAt(index))
        player->CompleteQuest(args.Text(2, ""), args.Int(3));
    return 0;
}

int dkSetWinningTeam(lua_State* L)
{
    CLuaArgs args(L, "dkSetWinningTeam", "Bad arguments");
    // Only the count is checked: a value that is no number reads 0.
    args.Check(1, 1, "-");
    if (CActorSession* world = args.World())
        world->SetWinningTeam(args.Int(1));
    return 0;
}

// Takes effect only on the machine whose local player is named, by its own index or by 255. Other
// peers run the same script line and return without a change, as does a replay.
int dkLockGameplayState(lua_State* L)
{
    CLuaArgs args(L, "dkLockGameplayState", "Bad arguments");
    args.Check(2, 2, "nb");
    CActorSession* world = args.World();
    // Not read with Dungeon, whose result is kept in 8 signed bits elsewhere here: 255 does not
    // fit there, as the highest value is 127.
    const int32_t dungeon = args.TruncatedInt(1);
    if (!world || (dungeon != kLocalPlayer && dungeon != world->GetLocalDungeonIndex()) ||
        world->GetHost().IsReplayPlaying())
        return 0;
    const bool locked = args.Truth(2);
    CLuaBindingContext* context = args.Context();
    // A missing context or game actor skips the lock itself, but the notice below is still
    // delivered.
    if (CActorGame* game = context ? context->GetGameActor() : nullptr)
        game->SetGameplayLocked(locked);
    NoticeParams params;
    // The notice is sent for both directions, and its value tells them apart: 1 for locked, 0 for
    // unlocked.
    params.m_iValue = locked ? 1 : 0;
    world->GetHost().DeliverNotice(NoticeGameplayLock, params);
    return 0;
}

int dkWaitForClick(lua_State* L)
{
    CLuaArgs args(L, "dkWaitForClick", "Bad arguments");
    args.Check(4, 4, "nnnn");
    CDungeonScenario* scenario = ClickWaitScenario(args, args.Dungeon(1));
    // The result of SuspendForClick goes straight back to Lua, because a C function that suspends
    // its script must do no further work of its own. Without a scenario the script simply runs on,
    // with no results.
    return scenario ? SuspendForClick(args, *scenario, int16_t(args.Int(2)), args.Int(3), args.Int(4)) : 0;
}
} // namespace Gnar::LuaBindings
