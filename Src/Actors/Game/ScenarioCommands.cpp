// The player's answers to a dungeon's scenario scripts, executed on every peer: a cancelled or
// delivered click, a skipped dialogue, and the resumption of a script coroutine.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommands.h"

namespace Gnar
{
namespace
{
CDungeonScenario* ScenarioOf(const CCommandWorld& world, int32_t dungeon)
{
    const CActorPlayerDungeon* player = world.GetPlayerDungeon(dungeon);
    return player ? player->GetScenario() : nullptr;
}
} // namespace

bool CNetCommandCancelWaitForClick::Execute()
{
    if (CDungeonScenario* scenario = ScenarioOf(CCommandWorld(*this), m_kData.m_uDungeon))
        scenario->CancelWaitForClick();
    return true;
}

bool CNetCommandSendClickForWait::Execute()
{
    const CCommandWorld world(*this);
    CDungeonScenario* scenario = ScenarioOf(world, m_kData.m_uDungeon);
    if (!scenario)
        return true;
    // The click names a dungeon and a cell of its grid (0 for a click without a cell): a peer's
    // record that names neither is not delivered.
    const CNavMap* grid = CCommandWorld::GetGrid(world.GetDungeon(m_kData.m_uClickedDungeon));
    if (!grid || (m_kData.m_iCellIndex != 0 && !CCommandWorld::IsCellIndexInGrid(grid, m_kData.m_iCellIndex)))
        return true;
    scenario->ResumeWaitForClick(m_kData.m_uClickedDungeon, m_kData.m_iCellIndex,
                                 static_cast<int16_t>(m_kData.m_uOrderKind), m_kData.m_iExtra);
    return true;
}

bool CNetCommandSkipDialog::Execute()
{
    if (CDungeonScenario* scenario = ScenarioOf(CCommandWorld(*this), m_kData.m_uDungeon))
        scenario->EndDialog();
    return true;
}

bool CNetCommandResumeCoroutine::Execute()
{
    // Needs no running game. The index comes from a peer: both ends are checked.
    if (CLuaCoroutine* coroutine = CLuaManager::FindCoroutineById(m_kData.m_iCoroutine))
        coroutine->Resume();
    return true;
}
} // namespace Gnar
