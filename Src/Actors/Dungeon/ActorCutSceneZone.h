// CActorCutSceneZone: a zone of the game world in which a full cut scene plays: a level of its
// own with its characters, script and path finder. The world keeps the zone by name once made:
// its level, ground and rooms stay for the next entry, its characters, props and root coroutine
// go when the scene is left. While it is the world's active zone the world's step runs the
// scene in place of its own rules, so that every peer plays it alike; only the visuals (the
// animated tiles, the characters' motion actors marked to run on the real frame time) follow
// the frame.
#pragma once

#include <memory>
#include <string>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/AnimatedTiles.h"

namespace Gnar
{
class CPathFinder;

class CActorCutSceneZone : public CActorDungeon
{
public:
    static constexpr size_t kStartFunctionLength = 127;

    explicit CActorCutSceneZone(CActorSession& session);
    ~CActorCutSceneZone() override;

    // First entry: the zone's sheet, team 0 in the central zone's colour, the level, its own
    // path finder, the start function (cut to 127 characters) and the animated tiles.
    bool Init(int8_t index, const CDataSheet_DungeonInfo* info, const char* startFunction);
    // A later entry at a new index, with a new root coroutine and maybe another start function;
    // level, ground and rooms stay from the first.
    bool Restart(int8_t index, const char* startFunction);
    // One step of the scene: the root coroutine, the characters, every player's scenario
    // state, the pushes and the path finder. False once the scene is asked to stop.
    bool Run(float stepMs);
    // Whether the scene goes on, without running a step of it.
    bool IsRunning() const { return !m_bStopRequested; }
    // The script asks the scene to stop: the next run reports its end.
    void EndCutScene() { m_bStopRequested = true; }

    uint32_t GetClassId() const override;
    // Its props, then its path finder, then the base's rooms.
    void DeleteRooms() override;
    // Destroys every character still in the zone, then the props, then the root coroutine.
    void DeleteProps() override;
    // Never called: says so, then runs the base step.
    void Step(float stepMs) override;
    // The base frame, then the animated tiles.
    void Update(float frameMs) override;
    // The base list operations; a character listed in the zone plays its animations on the
    // real frame time while the world's time stands still.
    void AddKindId(int32_t kind, uint16_t id) override;
    void RemoveKindId(int32_t kind, uint16_t id) override;
    // Runs the start function with the dungeon index under the root coroutine.
    bool Start() override;

    CPathFinder* GetPathFinder() const { return m_pPathFinder.get(); }
    const CDataSheet_DungeonInfo* GetSheet() const { return m_pSheet; }
    const std::string& GetArgument() const { return m_startFunction; }
    const Common::TArray<CPropAnim*>& GetAnimatedTiles() const { return m_kAnimatedTiles.Get(); }

private:
    using CActorDungeon::Init;

    void TakeCentralColour();
    void SetStartFunction(const char* startFunction);
    void MarkRealTime(uint16_t id, bool on) const;

    const CDataSheet_DungeonInfo* m_pSheet = nullptr; // not owned
    bool m_bStopRequested = false;
    std::string m_startFunction;
    std::unique_ptr<CPathFinder> m_pPathFinder;
    CAnimatedTiles m_kAnimatedTiles;
};
} // namespace Gnar
