// CActorCutSceneZone: a zone of the game world in which a full cut scene plays. It owns a path
// finder of its own. This small form runs its script function under its root coroutine when
// started and says its cut scene goes on until the scene is ended.
#pragma once

#include <memory>
#include <string>

#include "Src/Actors/Dungeon/ActorDungeon.h"

namespace Gnar
{
class CPathFinder;

class CActorCutSceneZone : public CActorDungeon
{
public:
    explicit CActorCutSceneZone(CActorSession& session);
    ~CActorCutSceneZone() override;

    // Set-up at its dungeon index; the argument names the script function Start runs.
    bool Init(int8_t index, const CDataSheet_DungeonInfo* info, const char* argument);
    // The zone used again at a new index, with a new root coroutine.
    void Restart(int8_t index, const char* argument);
    // Per frame: true while the cut scene goes on.
    bool Run();
    // Whether the cut scene goes on, without running a frame of it.
    bool IsRunning() const { return m_bRunning; }
    // The cut scene is over (the script or a stop ended it).
    void EndCutScene() { m_bRunning = false; }
    uint32_t GetClassId() const override;
    // Runs the zone's function with the dungeon index under the root coroutine.
    bool Start() override;

    CPathFinder* GetPathFinder() const { return m_pPathFinder.get(); }
    const std::string& GetArgument() const { return m_argument; }

private:
    using CActorDungeon::Init;

    std::unique_ptr<CPathFinder> m_pPathFinder;
    std::string m_argument;
    bool m_bRunning = false;
};
} // namespace Gnar
