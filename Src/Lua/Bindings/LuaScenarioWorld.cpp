// The script functions of the scenario world: fog-of-war points, scenario pets, the scenario's
// type and the lights of the lantern level (alike on every peer); package cards unlocked into
// the addressed player's profile, and the values the current campaign carries from one
// scenario to the next (each machine's own profile).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::LuaBindings
{
namespace
{
// A fog point's radius in world units becomes fixed point at this scale.
constexpr float kRadiusScale = 671088.625f;
// Below the largest int64, as a float.
constexpr float kMaxRadius = 9.0e18f;
constexpr int kMaxPlayers = 4;
constexpr int kCardNameSize = 256;
constexpr const char* kCardSuffix = ".packagecard";
constexpr const char* kNoCampaign = "No campaign set??";
// Keys 200 to 203 end the campaign's chapters: achievements 24 to 27.
constexpr int32_t kFirstChapterKey = 200;
constexpr int32_t kChapterKeys = 4;
constexpr int kFirstChapterAchievement = 24;
constexpr const char* kLanternNode = "Lanternfold";
constexpr int kMaxLanterns = 128;

// The current campaign record of this machine's profile, or null after the message.
CCampaignInfo* CurrentCampaign(const CLuaArgs& args)
{
    CActorSession* world = args.World();
    const CProfile* profile = world ? world->GetHost().GetProfile() : nullptr;
    CCampaignInfo* campaign = profile ? profile->GetCurrentCampaign() : nullptr;
    if (!campaign)
        CLuaArgs::Message(kNoCampaign);
    return campaign;
}

// The centre of a cell of a dungeon's grid; false for a dungeon or cell that is not there.
bool CellCentre(CActorSession& world, int8_t dungeon, int32_t cell, Common::FixedVector3& centre)
{
    const CNavMap* grid = dungeon >= 0 ? world.GetDungeonGrid(dungeon) : nullptr;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
        return false;
    centre = grid->CellToPosition(cell % grid->GetWidth(), cell / grid->GetWidth());
    return true;
}
} // namespace

// (player dungeon or -1, dungeon of the cell, cell, radius): a point of that player's team (of
// every player's, by player number, for -1) at the cell's centre; its id, or the table of ids.
int dkAddFowPoint(lua_State* L)
{
    CLuaArgs args(L, "dkAddFowPoint", kBadArguments);
    if (!args.Check(4, 4, "nnnn"))
        return args.PushInt(0);
    CActorSession* world = args.World();
    CActorCentralZone* zone = world ? world->GetCentralZone() : nullptr;
    Common::FixedVector3 centre;
    if (!zone || !CellCentre(*world, args.Dungeon(2), args.Int(3), centre))
    {
        CLuaArgs::Message("dkAddFowPoint: the cell is not in a dungeon of the world");
        return args.PushInt(0);
    }
    // A script's radius in fixed point; one beyond the range or not a number stops at its ends, 0.
    const float scaled = args.Float(4) * kRadiusScale + 0.5f;
    const int64_t radius =
        std::isnan(scaled) ? 0 : static_cast<int64_t>(std::clamp(scaled, -kMaxRadius, kMaxRadius));
    const int8_t player = args.Dungeon(1);
    if (player != -1)
    {
        const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(player);
        return args.PushInt(
            dungeon ? zone->AddFowPoint(centre, radius, static_cast<int8_t>(dungeon->GetTeam())) : 0);
    }
    int32_t ids[kMaxPlayers] = {};
    const int count = std::min(world->GetPlayerCount(), kMaxPlayers);
    for (int i = 0; i < count; ++i)
        if (const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(static_cast<int8_t>(i + 1)))
            ids[i] = zone->AddFowPoint(centre, radius, static_cast<int8_t>(dungeon->GetTeam()));
    return args.PushIntTable(ids, count);
}
// (point id): the central zone lets go of the point; an unknown id changes nothing.
int dkRemoveFowPoint(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveFowPoint", kBadArguments);
    if (!args.Check(1, 1, ""))
        return 0;
    CActorSession* world = args.World();
    if (CActorCentralZone* zone = world ? world->GetCentralZone() : nullptr)
        zone->RemoveFowPoint(args.Int(1));
    return 0;
}
// (player dungeon or -1, card): on that player's machine (every machine for -1) the card joins
// the profile's unlocked cards; a card new to them joins the local dungeon's cards of this game.
int dkUnlockCard(lua_State* L)
{
    CLuaArgs args(L, "dkUnlockCard", kBadArguments);
    if (!args.Check(2, 2, "ns"))
        return 0;
    CActorSession* world = args.World();
    const int8_t player = args.Dungeon(1);
    if (!world || (player != -1 && player != world->GetLocalDungeonIndex()))
        return 0;
    const char* given = args.Text(2, "");
    char name[kCardNameSize];
    std::snprintf(name, sizeof(name), std::strstr(given, kCardSuffix) ? "%s" : "%s.packagecard", given);
    auto* card = Gnar::GetSheet<CDataSheet_PackageCard>(world->GetHost().GetSheets(), name);
    if (!card)
    {
        CLuaArgs::Message("Card name not valid.");
        return 0;
    }
    CProfile* profile = world->GetHost().GetProfile();
    if (!profile || profile->GetUnlockedCards().Find(card) >= 0)
        return 0;
    profile->UnlockCard(card);
    if (profile->GetUnlockedCards().Find(card) < 0)
        return 0;
    if (CActorPlayerDungeon* local = world->GetPlayerDungeon(world->GetLocalDungeonIndex()))
        local->AddUnlockedCard(card);
    return 0;
}
// (key, value): stored in the current campaign; the keys that end a chapter set its achievement.
int dkSetInterScenarioData(lua_State* L)
{
    CLuaArgs args(L, "dkSetInterScenarioData", kBadArguments);
    args.Check(2, 2, "nn");
    CCampaignInfo* campaign = CurrentCampaign(args);
    if (!campaign)
        return 0;
    const int32_t key = args.Int(1);
    campaign->SetInterScenarioData(key, args.Int(2));
    if (key >= kFirstChapterKey && key < kFirstChapterKey + kChapterKeys)
        args.World()->GetHost().SetAchievement(kFirstChapterAchievement + (key - kFirstChapterKey));
    return 0;
}
// (key): the current campaign's value of the key, -1 when it has none.
int dkGetInterScenarioData(lua_State* L)
{
    CLuaArgs args(L, "dkGetInterScenarioData", kBadArguments);
    args.Check(1, 1, "n");
    const CCampaignInfo* campaign = CurrentCampaign(args);
    return args.PushInt(campaign ? campaign->GetInterScenarioData(args.Int(1)) : -1);
}
// (pet sheet, dungeon, cell): a pet of the scenario at the cell's centre, unplaced for a cell
// that is not there; its id (an unknown sheet makes an unplaced pet too, after its messages).
int dkCreateScenarioPet(lua_State* L)
{
    CLuaArgs args(L, "dkCreateScenarioPet", kBadArguments);
    if (!args.Check(3, 3, "snn"))
        return args.PushInt(0);
    CActorSession* world = args.World();
    if (!world)
        return args.PushInt(0);
    const char* name = args.Text(1, "");
    const auto* sheet = Gnar::GetSheet<CDataSheet_SquadPet>(world->GetHost().GetSheets(), name);
    if (!sheet)
    {
        LogMessage(LOG_POS, "pet %s does not exist", name);
        Common::ShowAssert("Trying to create a pet that does not exist!");
    }
    return args.PushInt(world->CreateScenarioPet(sheet, args.Dungeon(2), args.Int(3)));
}
// (pet, character): the character holds the pet (no one for an unknown character).
int dkAttachPet(lua_State* L)
{
    CLuaArgs args(L, "dkAttachPet", kBadArguments);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (CActorSession* world = args.World())
        world->AttachPet(args.Id(1), args.Character(2) ? args.Id(2) : 0);
    return 0;
}
int dkDetachPet(lua_State* L)
{
    CLuaArgs args(L, "dkDetachPet", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (CActorSession* world = args.World())
        world->DetachPet(args.Id(1));
    return 0;
}
// (pet, dungeon, cell): the pet stands at once on the cell (unplaced for a cell not there).
int dkTeleportPet(lua_State* L)
{
    CLuaArgs args(L, "dkTeleportPet", kBadArguments);
    if (!args.Check(3, 3, "nnn"))
        return 0;
    if (CActorSession* world = args.World())
        world->TeleportPet(args.Id(1), args.Dungeon(2), args.Int(3));
    return 0;
}
// (pet): its cell index, 0 for an unknown pet.
int dkGetPetCurrentCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetPetCurrentCell", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return args.PushInt(0);
    const CActorSession* world = args.World();
    const CSquadPet* pet = world ? world->GetPet(args.Id(1)) : nullptr;
    return args.PushInt(pet ? pet->GetCellIndex() : 0);
}
// The running scenario's type (0 without a scenario).
int dkGetScenarioType(lua_State* L)
{
    CLuaArgs args(L, "dkGetScenarioType", kBadArguments);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    const CDataSheet_Scenario* scenario = world ? world->GetScenario() : nullptr;
    return args.PushInt(scenario ? scenario->ScenarioType : 0);
}
// (intensity): the lights under the central zone's "Lanternfold" node take it as their
// intensity and the alpha of their colour.
int dkSetLightsSc34(lua_State* L)
{
    CLuaArgs args(L, "dkSetLightsSc34", kBadArguments);
    args.Check(1, 1, "n");
    const CActorSession* world = args.World();
    const CActorCentralZone* zone = world ? world->GetCentralZone() : nullptr;
    const CLevelNodeDungeon* level = zone ? zone->GetLevelNode() : nullptr;
    if (!level)
        return 0;
    CLevelNodeGroup::NodeList lanterns(kMaxLanterns);
    level->CollectNodesUnder(lanterns, kLanternNode);
    const float intensity = args.Float(1);
    for (int i = 0; i < lanterns.Count(); ++i)
    {
        if (auto* light = dynamic_cast<CLevelNodeLightPoint*>(lanterns.GetAt(i)))
            light->SetIntensity(intensity);
    }
    return 0;
}
} // namespace Gnar::LuaBindings
