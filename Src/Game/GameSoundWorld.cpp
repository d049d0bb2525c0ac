// CGameSoundWorld: the running game as sound sees it.
#include "Src/Game/GameSoundWorld.h"

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/World.h"

namespace Gnar
{
// Answers sound's questions about the running game by looking its objects up again on each call,
// so no session pointer is held that could go stale. Most answers go through the game actor to its
// session. Either may be null, and the callers then fall back to a neutral result, such as -1 for
// an octree, 255 for the local player or 0 players.
CActorSession* CGameSoundWorld::Session() const
{
    const CActorGame* actor = m_game.GetGameActor();
    return actor ? actor->GetSession() : nullptr;
}

bool CGameSoundWorld::IsOctreeDisplayed(int octree) const
{
    const Gfx::CWorld* world = m_game.GetWorld();
    return !world || world->IsOctreeDisplayed(octree);
}

bool CGameSoundWorld::IsWaitingForPeers() const
{
    const CActorGame* actor = m_game.GetGameActor();
    return actor && actor->IsWaiting();
}

int CGameSoundWorld::GetDungeonOctree(int dungeonIndex) const
{
    const CActorSession* session = Session();
    const CActorDungeon* dungeon = session ? session->GetDungeon(dungeonIndex) : nullptr;
    return dungeon ? dungeon->GetOctreeIndex() : -1;
}

int CGameSoundWorld::GetLocalPlayerIndex() const
{
    const CActorSession* session = Session();
    // The cast to uint8_t folds a negative index into the range up to 255: -1 becomes 255, the
    // same value as without a session.
    return session ? int(uint8_t(session->GetLocalDungeonIndex())) : 255;
}

int CGameSoundWorld::GetPlayerCount() const
{
    const CActorSession* session = Session();
    return session ? session->GetPlayerCount() : 0;
}

bool CGameSoundWorld::IsNoCentralReverb() const
{
    const CActorSession* session = Session();
    const CDataSheet_Scenario* scenario = session ? session->GetScenario() : nullptr;
    return scenario && scenario->NoCentralReverb;
}

bool CGameSoundWorld::IsCutSceneActive() const
{
    const CActorSession* session = Session();
    return session && session->GetActiveCutSceneZone() != nullptr;
}

void CGameSoundWorld::SetCurrentMusic(uint32_t soundId, bool event)
{
    CActorSession* session = Session();
    if (!session)
        return;
    // SetMusic takes both ids at once, so the one that is not changing is read back and passed in
    // again.
    if (event)
        session->SetMusic(session->GetCurrentMusic(), soundId);
    else
        session->SetMusic(soundId, session->GetEventMusic());
}
} // namespace Gnar
