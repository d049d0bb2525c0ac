// The script functions of the scenario world: fog-of-war points, scenario pets and the
// scenario's type (alike on every peer); cards, inter-scenario data and the campaign level's
// lights say once that they are not built yet and answer their default.
#include <algorithm>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kSuffix = "Bad arguments";
// A fog point's radius in world units becomes fixed point at this scale.
constexpr float kRadiusScale = 671088.625f;
constexpr int kMaxPlayers = 4;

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
    CLuaArgs args(L, "dkAddFowPoint", kSuffix);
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
    const int64_t radius = static_cast<int64_t>(args.Float(4) * kRadiusScale + 0.5f);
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
    CLuaArgs args(L, "dkRemoveFowPoint", kSuffix);
    if (!args.Check(1, 1, ""))
        return 0;
    CActorSession* world = args.World();
    if (CActorCentralZone* zone = world ? world->GetCentralZone() : nullptr)
        zone->RemoveFowPoint(args.Int(1));
    return 0;
}
int dkUnlockCard(lua_State* L)
{
    return LuaStub(L, "dkUnlockCard", "");
}
int dkSetInterScenarioData(lua_State* L)
{
    return LuaStub(L, "dkSetInterScenarioData", "");
}
int dkGetInterScenarioData(lua_State* L)
{
    return LuaStub(L, "dkGetInterScenarioData", "-1");
}
// (pet sheet, dungeon, cell): a pet of the scenario at the cell's centre, unplaced for a cell
// that is not there; its id (an unknown sheet makes an unplaced pet too, after its messages).
int dkCreateScenarioPet(lua_State* L)
{
    CLuaArgs args(L, "dkCreateScenarioPet", kSuffix);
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
    CLuaArgs args(L, "dkAttachPet", kSuffix);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (CActorSession* world = args.World())
        world->AttachPet(args.Id(1), args.Character(2) ? args.Id(2) : 0);
    return 0;
}
int dkDetachPet(lua_State* L)
{
    CLuaArgs args(L, "dkDetachPet", kSuffix);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (CActorSession* world = args.World())
        world->DetachPet(args.Id(1));
    return 0;
}
// (pet, dungeon, cell): the pet stands at once on the cell (unplaced for a cell not there).
int dkTeleportPet(lua_State* L)
{
    CLuaArgs args(L, "dkTeleportPet", kSuffix);
    if (!args.Check(3, 3, "nnn"))
        return 0;
    if (CActorSession* world = args.World())
        world->TeleportPet(args.Id(1), args.Dungeon(2), args.Int(3));
    return 0;
}
// (pet): its cell index, 0 for an unknown pet.
int dkGetPetCurrentCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetPetCurrentCell", kSuffix);
    if (!args.Check(1, 1, "n"))
        return args.PushInt(0);
    const CActorSession* world = args.World();
    const CSquadPet* pet = world ? world->GetPet(args.Id(1)) : nullptr;
    return args.PushInt(pet ? pet->GetCellIndex() : 0);
}
// The running scenario's type (0 without a scenario).
int dkGetScenarioType(lua_State* L)
{
    CLuaArgs args(L, "dkGetScenarioType", kSuffix);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    const CDataSheet_Scenario* scenario = world ? world->GetScenario() : nullptr;
    return args.PushInt(scenario ? scenario->ScenarioType : 0);
}
int dkSetLightsSc34(lua_State* L)
{
    return LuaStub(L, "dkSetLightsSc34", "");
}
} // namespace Gnar::LuaBindings
