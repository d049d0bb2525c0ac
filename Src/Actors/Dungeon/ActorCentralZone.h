// CActorCentralZone: dungeon 0 of the game world, the ground between the player dungeons. This
// small form holds the fog-of-war records, one per player from 1, once they are created.
#pragma once

#include <memory>
#include <vector>

#include "Src/Actors/Dungeon/ActorDungeon.h"

namespace Gnar
{
class CPlayerFogOfWar;

class CActorCentralZone : public CActorDungeon
{
public:
    explicit CActorCentralZone(CActorSession& session);
    ~CActorCentralZone() override;

    uint32_t GetClassId() const override;
    // One record per player index 1..players over the rectangle; "Fow already created" when
    // done twice.
    void CreateFogOfWar(int32_t players, float minX, float minY, float maxX, float maxY);
    bool IsFogOfWarCreated() const { return m_bFogCreated; }
    // The record of a player; "No fog of war??" when there is none.
    CPlayerFogOfWar* GetFogOfWar(int32_t player) const;

private:
    std::vector<std::unique_ptr<CPlayerFogOfWar>> m_kFog;
    bool m_bFogCreated = false;
};
} // namespace Gnar
