// CActorCentralZone: dungeon 0 of the game world, the ground between the player dungeons. It
// registers the gateway rooms that lead into the player dungeons (the k-th into dungeon k + 1),
// runs "StartScenario" and holds the fog-of-war records, one per player from 1, once they are
// created. Its fog-of-war points, the gateways' paint and its animated tiles come with the
// zone's scenario layer.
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
    static constexpr const char* kStartFunction = "StartScenario";

    explicit CActorCentralZone(CActorSession& session);
    ~CActorCentralZone() override;

    uint32_t GetClassId() const override;
    // Set-up from the scenario's own dungeon sheet: the colour of team 0, dungeon 0 with
    // every clan's nodes of its level, team 0.
    bool Init(const CDataSheet_DungeonInfo* info);
    // Appends the room to the gateways.
    void SetGatewayRoom(uint16_t roomId) override;
    // The gateway cell of the room registered for player dungeon 1..gateways (0 when the
    // room is gone); "index out of range" and 0 for any other index.
    int32_t GetGatewayCell(int32_t target) const override;
    // True for every index, as an unsigned number, up to the number of gateways (0 too).
    bool HasGatewayTo(int32_t dungeon) const override;
    // True towards the central zone and towards the character's own dungeon.
    bool CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const override;
    // Runs "StartScenario" with the dungeon index under the root coroutine.
    bool Start() override;
    // The base body, then the fog-of-war points (none yet: a count of 0), the next point id
    // and the gateway room ids.
    void Serialize(ZorRenderer::Serializer s) override;
    // One record per player index 1..players over the rectangle; "Fow already created" when
    // done twice.
    void CreateFogOfWar(int32_t players, float minX, float minY, float maxX, float maxY);
    bool IsFogOfWarCreated() const { return m_bFogCreated; }
    // The record of a player; "No fog of war??" when there is none.
    CPlayerFogOfWar* GetFogOfWar(int32_t player) const;
    const Common::TArray<uint16_t>& GetGatewayRooms() const { return m_aGatewayRooms; }

private:
    using CActorDungeon::Init;

    int32_t m_iNextFowPointId = 1;
    Common::TArray<uint16_t> m_aGatewayRooms;
    std::vector<std::unique_ptr<CPlayerFogOfWar>> m_kFog;
    bool m_bFogCreated = false;
};
} // namespace Gnar
