// The player controller: its set-up for the local dungeon and its selection.
#include "Src/Actors/Controller/ActorController.h"

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Gfx/World.h"

namespace Gnar
{
// Sets up the controller for one dungeon and keeps a list of selected unit ids in which no id
// appears twice. Init stores the dungeon index before ShowLocalDungeon reads it, and only then
// initialises the state machine.
bool CActorController::Init(int8_t localDungeon)
{
    m_iLocalDungeon = localDungeon;
    ShowLocalDungeon();
    return CStateMachine::Init();
}

void CActorController::ShowLocalDungeon() const
{
    // Index 0 and the initial -1 count as no dungeon here, so neither adds an octree.
    const CActorDungeon* dungeon = m_iLocalDungeon > 0 ? m_rSession.GetDungeon(m_iLocalDungeon) : nullptr;
    Gfx::CWorld* world = m_rSession.GetHost().GetGraphicsWorld();
    if (!dungeon || !world || dungeon->GetOctreeIndex() < 0)
        return;
    world->AddOctreeToSet(dungeon->GetOctreeIndex());
}

void CActorController::Select(uint16_t id)
{
    if (m_aSelectedIds.Find(id) < 0)
        m_aSelectedIds.Add(id);
}

void CActorController::Deselect(uint16_t id)
{
    const int32_t at = m_aSelectedIds.Find(id);
    if (at >= 0)
        m_aSelectedIds.RemoveAt(at);
}
} // namespace Gnar
