// CActorCutSceneZone: a zone of the game world in which a full cut scene plays. It owns a path
// finder of its own. This small form runs its script function when started and says its cut
// scene goes on until the scene is ended.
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

    uint32_t GetClassId() const override;
    // Set-up at its dungeon index; the argument names the script function Start runs.
    bool Init(int8_t index, const CDataSheet_DungeonInfo* info, const char* argument);
    // The zone used again at a new index.
    void Restart(int8_t index, const char* argument);
    // Per frame: true while the cut scene goes on.
    bool Run();
    // Whether the cut scene goes on, without running a frame of it.
    bool IsRunning() const { return m_bRunning; }
    // The cut scene is over (the script or a stop ended it).
    void EndCutScene() { m_bRunning = false; }
    void Start() override;

    CPathFinder* GetPathFinder() const { return m_pPathFinder.get(); }
    const std::string& GetArgument() const { return m_argument; }

private:
    using CActorDungeon::Init;

    std::unique_ptr<CPathFinder> m_pPathFinder;
    std::string m_argument;
    bool m_bRunning = false;
};
} // namespace Gnar
