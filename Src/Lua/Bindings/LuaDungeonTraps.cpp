// The script functions of traps: made, set off, shown, animated and cleared by the trap and
// scenario scripts, the characters on them and the wall cells they take. They act at once on
// every peer and queue no command; the wait for a trap's place suspends its script.
#include <memory>

#include "Common/Assert.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerPoseTrap.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaClickWait.h"
#include "Src/Lua/Bindings/LuaStatusMask.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
// Within this many world units of an action cell a character may stand on the trap.
constexpr float kOnTrapRange = 300.0f;
// The cursor of a trap placement wait.
constexpr int32_t kPoseTrapCursor = 4;

// Null without a world or when the world yields no trap, so callers test the result. A trap that
// is not null also proves there is a world, which dkGetCharactersOnTrap relies on.
CActorTrap* Trap(const CLuaArgs& args, int index)
{
    CActorSession* world = args.World();
    return world ? world->GetTrap(args.Id(index)) : nullptr;
}

// The trap sheet a trap recipe makes, or null.
const CDataSheet_Trap* RecipeTrapSheet(const CLuaArgs& args, int index)
{
    CActorSession* world = args.World();
    // The argument is a recipe id, not a trap sheet id; the sheet is reached through the recipe's
    // product, so a recipe without a product gives null just like an unknown recipe.
    const CDataSheet_RecipeTrap* recipe =
        world ? Gnar::GetSheetById<CDataSheet_RecipeTrap>(world->GetHost().GetSheets(), args.Int(index))
              : nullptr;
    return recipe ? recipe->Product.Get() : nullptr;
}

// The cell of the dungeon's grid, or null (after the grid's message).
const CNavCell* GridCell(CActorSession& world, int8_t dungeon, int32_t cell)
{
    const CActorDungeon* owner = world.GetDungeon(dungeon);
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    return grid ? grid->GetCell(cell) : nullptr;
}

// A trap of the sheet name made by arguments dungeon (1), owner (2), cell (4) and angle (5);
// 0 and nothing made for an unknown sheet, a cell outside the grid or an owner that is no
// player dungeon.
int CreateTrapNamed(const CLuaArgs& args, const char* sheetName)
{
    CActorSession* world = args.World();
    if (!world)
        return args.PushInt(0);
    // The casts keep the low byte, so 257 would name dungeon 1. The dungeon that holds the trap
    // and the one that owns it are separate and may differ.
    const int8_t dungeon = int8_t(args.TruncatedInt(1));
    const int8_t owner = int8_t(args.TruncatedInt(2));
    const int32_t cell = args.Int(4);
    // The angle is optional and reads as 0 when the call ends at the cell.
    const int32_t angle = args.IsPresent(5) ? args.Int(5) : 0;
    // The owner is looked up only to prove that it is a player dungeon. The cell is tested in the
    // grid of the dungeon that receives the trap, not in the owner's.
    if (!sheetName || !args.PlayerDungeonAt(owner) || !GridCell(*world, dungeon, cell))
        return args.PushInt(0);
    const CActorTrap* trap = world->CreateTrap(dungeon, owner, sheetName, cell, angle);
    if (!trap)
        CLuaArgs::Message("No trap sheet of that name: no trap made");
    return args.PushInt(trap ? trap->GetId() : 0);
}

// The local player's placement mode for the recipe, over the idle mode or in place of the
// current one; the pending wait goes first.
void OpenPlacement(const CLuaArgs& args, CDungeonScenario& scenario, uint8_t dungeon, int32_t recipeId,
                   const CDataSheet_Trap* sheet)
{
    // Comes before the controller test, so an earlier wait is dropped even when there is no
    // controller to open a mode on.
    scenario.CancelWaitForClick();
    CActorController* controller = args.World()->GetController();
    if (!controller)
        return;
    // The mode it replaces must not cancel the new wait.
    if (auto* previous = dynamic_cast<CStateControllerPoseTrap*>(controller->GetCurrentState()))
        previous->Supersede();
    CLuaBindingContext* context = args.Context();
    // Held by a unique_ptr until the machine accepts it. The driver may be null when the call has
    // no binding context.
    auto mode = std::make_unique<CStateControllerPoseTrap>(context ? context->GetDriver() : nullptr, dungeon);
    mode->Setup(recipeId, sheet);
    // The machine owns the mode once it took it.
    const bool taken = IsControllerIdle(controller->GetCurrentState()) ? controller->PushState(mode.get())
                                                                       : controller->ChangeState(mode.get());
    // Released only after the push or change succeeded, as the machine would otherwise be left
    // with a deleted mode. A refused mode stays owned here and is deleted on return.
    if (taken)
        static_cast<void>(mode.release());
}
} // namespace

// (dungeon, owner, sheet name, cell, [angle]): the new trap's id, or 0. The open upper count
// leaves room for the angle.
int dkCreateTrap(lua_State* L)
{
    CLuaArgs args(L, "dkCreateTrap", "Bad arguments");
    args.Check(4, -1, "nnsn");
    return CreateTrapNamed(args, args.Text(3, ""));
}

// (dungeon, owner, recipe, cell, [angle]): turns the recipe into its sheet's name and then shares
// the path of dkCreateTrap, so the other arguments must keep the same positions in both.
int dkCreateTrapFromRecipeId(lua_State* L)
{
    CLuaArgs args(L, "dkCreateTrapFromRecipeId", "Bad arguments");
    args.Check(4, -1, "nnnn");
    const CDataSheet_Trap* sheet = RecipeTrapSheet(args, 3);
    if (!sheet)
    {
        CLuaArgs::Message("No trap sheet for that recipe: no trap made");
        return args.PushInt(0);
    }
    return CreateTrapNamed(args, sheet->GetName());
}

// (trap): sets the trap off at once. This is not dkSetTrapActive, which only passes a flag to the
// trap.
int dkActivateTrap(lua_State* L)
{
    CLuaArgs args(L, "dkActivateTrap", "Bad arguments");
    args.Check(1, 1, "n");
    CActorTrap* trap = Trap(args, 1);
    if (!trap)
    {
        CLuaArgs::Message("Trap not found");
        return 0;
    }
    trap->Activate();
    return 0;
}

// (trap): the id goes straight to the world without a lookup here, so this function gives no
// message of its own.
int dkDestroyTrap(lua_State* L)
{
    CLuaArgs args(L, "dkDestroyTrap", "Bad arguments");
    args.Check(1, 1, "n");
    if (CActorSession* world = args.World())
        world->DestroyTrap(args.Id(1));
    return 0;
}

int dkGetTrapCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetTrapCell", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    return args.PushInt(trap ? trap->GetCell() : 0);
}

// (trap): the type from the trap's sheet; 0 for a trap not found and also for one without a sheet.
int dkGetTrapType(lua_State* L)
{
    CLuaArgs args(L, "dkGetTrapType", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    return args.PushInt(trap && trap->GetSheet() ? trap->GetSheet()->TrapType : 0);
}

// (dungeon, amount): the amount is handed on as given, with no range check here.
int dkAlterTrapCount(lua_State* L)
{
    CLuaArgs args(L, "dkAlterTrapCount", "Bad arguments");
    args.Check(2, 2, "nn");
    if (CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1)))
        dungeon->AlterTrapCount(args.Int(2));
    return 0;
}

// (trap): the ids of the characters standing on it. Characters are gathered around each action
// cell, then kept only if their current cell is one of the trigger cells, so being in range is not
// enough.
int dkGetCharactersOnTrap(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharactersOnTrap", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    CActorSession* world = args.World();
    const CActorDungeon* dungeon = trap ? world->GetDungeon(trap->GetDungeon()) : nullptr;
    CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    // A grid implies a trap, so the trap can be read here. Scripts get an empty table, not nil,
    // when there is nothing to search.
    if (!grid || trap->GetTriggerCells().IsEmpty() || trap->GetActionCells().IsEmpty())
        return args.PushEmptyTable();
    Common::TArray<int32_t> ids;
    for (const int32_t actionCell : trap->GetActionCells())
    {
        const CNavCell* cell = grid->GetCell(actionCell);
        if (!cell)
            continue;
        Common::TArray<CActorCharacter*> near;
        grid->GetCharactersInRange(*cell, kOnTrapRange, near, false);
        // Find gives an index, so 0 is a match too; characters with a status of the uncounted mask
        // are left out.
        for (const CActorCharacter* character : near)
            if (character && !character->HasStatus(kUncountedMask) &&
                trap->GetTriggerCells().Find(character->GetCurrentCellIndex()) >= 0)
                ids.Add(character->GetId());
    }
    // An empty array has no first element to point at, hence null with a count of 0.
    return args.PushIntTable(ids.IsEmpty() ? nullptr : &ids[0], ids.Count());
}

// (trap, visible): changes the level node alone; a trap without a node is ignored, and the trap's
// active flag is not touched.
int dkSetTrapVisible(lua_State* L)
{
    CLuaArgs args(L, "dkSetTrapVisible", "Bad arguments");
    args.Check(2, 2, "nb");
    const CActorTrap* trap = Trap(args, 1);
    if (trap && trap->GetLevelNode())
        trap->GetLevelNode()->SetVisible(args.Truth(2));
    return 0;
}

int dkSetTrapActive(lua_State* L)
{
    CLuaArgs args(L, "dkSetTrapActive", "Bad arguments");
    args.Check(2, 2, "nb");
    if (CActorTrap* trap = Trap(args, 1))
        trap->SetActive(args.Truth(2));
    return 0;
}

int dkIsTrapActive(lua_State* L)
{
    CLuaArgs args(L, "dkIsTrapActive", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    return args.PushBool(trap && trap->IsActive());
}

// (trap): reads IsActivated, where dkIsTrapActive reads IsActive; the two are separate questions,
// and both answer false for a trap not found.
int dkHasTrapBeenActivated(lua_State* L)
{
    CLuaArgs args(L, "dkHasTrapBeenActivated", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    return args.PushBool(trap && trap->IsActivated());
}

// (trap): pushes nothing for a trap not found, unlike dkGetCharactersOnTrap, which gives an empty
// table.
int dkGetTrapActionCells(lua_State* L)
{
    CLuaArgs args(L, "dkGetTrapActionCells", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorTrap* trap = Trap(args, 1);
    if (!trap)
        return args.PushNothing();
    const Common::TArray<int32_t>& cells = trap->GetActionCells();
    return args.PushIntTable(cells.IsEmpty() ? nullptr : &cells[0], cells.Count());
}

int dkPlayTrapAnim(lua_State* L)
{
    CLuaArgs args(L, "dkPlayTrapAnim");
    args.Check(5, 5, "nsnbb");
    const CActorTrap* trap = Trap(args, 1);
    CPropAnim* anim = trap ? trap->GetAnim() : nullptr;
    if (!anim)
        return 0;
    // Argument 5 asks for the loop and argument 4 for the hold, while no-fade is set in every
    // case: false then true gives kPlayLoop with kPlayNoFade.
    const int16_t flags = int16_t((args.Truth(5) ? CPropAnim::kPlayLoop : 0) |
                                  (args.Truth(4) ? CPropAnim::kPlayHeld : 0) | CPropAnim::kPlayNoFade);
    anim->PlayByName(args.Text(2, ""), flags, args.Float(3), 0.0f);
    return 0;
}

// Takes a recipe first and the dungeon second, whereas dkClearTrapBuildCells takes the dungeon
// first and a sheet name third. Both reach the trap class with the sheet's trap type.
int dkSetTrapBuildCells(lua_State* L)
{
    CLuaArgs args(L, "dkSetTrapBuildCells");
    args.Check(4, 4, "nnnn");
    CActorSession* world = args.World();
    const CDataSheet_Trap* sheet = RecipeTrapSheet(args, 1);
    if (!world || !sheet)
    {
        CLuaArgs::Message("No trap sheet for that recipe: no cell marked");
        return 0;
    }
    CActorTrap::SetBuildCells(*world, sheet->TrapType, args.Dungeon(2), args.Int(3), args.Int(4));
    return 0;
}

int dkClearTrapBuildCells(lua_State* L)
{
    CLuaArgs args(L, "dkClearTrapBuildCells");
    args.Check(4, 4, "nnsn");
    CActorSession* world = args.World();
    char name[CActorTrap::kSheetNameSize];
    const CDataSheet_Trap* sheet = world ? CActorTrap::FindSheet(*world, args.Text(3, ""), name) : nullptr;
    if (!sheet)
    {
        CLuaArgs::Message("No trap sheet of that name: no cell cleared");
        return 0;
    }
    CActorTrap::ClearBuildCells(*world, sheet->TrapType, args.Dungeon(1), args.Int(2), args.Int(4));
    return 0;
}

// (dungeon, recipe): the script is suspended on every peer, but only the dungeon's own player gets
// the placement mode.
int dkWaitForTrapPose(lua_State* L)
{
    CLuaArgs args(L, "dkWaitForTrapPose", "Bad arguments");
    args.Check(2, 2, "nn");
    const int8_t dungeon = args.Dungeon(1);
    CDungeonScenario* scenario = ClickWaitScenario(args, dungeon);
    const CDataSheet_Trap* sheet = scenario ? RecipeTrapSheet(args, 2) : nullptr;
    if (!sheet)
    {
        // Without a scenario the function returns with no message of its own.
        if (scenario)
            CLuaArgs::Message("No trap sheet for that recipe: no wait");
        return 0;
    }
    // A sheet was found, so there is a world to dereference.
    CActorSession& world = *args.World();
    // A replay opens no mode. This must precede the suspension below, because OpenPlacement
    // cancels the scenario's pending wait and would otherwise drop the new one.
    if (dungeon == world.GetLocalDungeonIndex() && !world.GetHost().IsReplayPlaying())
        OpenPlacement(args, *scenario, uint8_t(dungeon), args.Int(2), sheet);
    return SuspendForClick(args, *scenario, 0, 0, kPoseTrapCursor);
}
} // namespace Gnar::LuaBindings
