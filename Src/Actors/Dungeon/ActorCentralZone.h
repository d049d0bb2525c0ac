// CActorCentralZone: dungeon 0 of the game world, the ground between the player dungeons. It
// registers the gateway rooms that lead into the player dungeons (the k-th into dungeon k + 1,
// painted in player k's colour), runs "StartScenario", holds the fog-of-war records, one per
// team, rebuilt from its units and the scripts' fog-of-war points after every step.
#pragma once

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/Map.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/AnimatedTiles.h"

namespace Gnar
{
class CFowPoint;
class CPlayerFogOfWar;

class CActorCentralZone : public CActorDungeon
{
public:
    static constexpr const char* kStartFunction = "StartScenario";
    static constexpr float kUnitVisionRadius = 1200.0f;
    static constexpr int32_t kGatewayPaintTiles = 10;
    static constexpr const char* kGatewayPaintGroup = "ColourGroup";
    // One gateway per player slot.
    static constexpr int32_t kMaxGateways = 4;

    explicit CActorCentralZone(CActorSession& session);
    ~CActorCentralZone() override;

    uint32_t GetClassId() const override;
    // Set-up from the scenario's own dungeon sheet: the colour of team 0, dungeon 0 with
    // every clan's nodes of its level, its animated tiles, team 0.
    bool Init(const CDataSheet_DungeonInfo* info);
    // Deletes the fog-of-war points and records, then the base's rooms.
    void DeleteRooms() override;
    // A named room node becomes a room of the zone under its cell's zone; the room of that
    // zone is activated (nothing while a save is read: the rooms come from it).
    void AddLevelRoom(CLevelNode* room, const Common::Quaternion& parentRotation, bool flag) override;
    // The base step, then the vision rebuild of every fog record.
    void Step(float stepMs) override;
    // The base frame, then the animated tiles.
    void Update(float frameMs) override;
    // Paints the room's "ColourGroup" tiles in player k's colour, then appends it.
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
    // The base body, then the fog-of-war points, the next point id and the gateway room ids;
    // a read repaints the gateways and builds the animated tiles.
    void Serialize(ZorRenderer::Serializer s) override;

    // One record per team of the player dungeons (one in a campaign) over the rectangle; "Fow
    // already created" when done twice. A second record of a team replaces the first.
    void CreateFogOfWar(float minX, float minY, float maxX, float maxY);
    bool IsFogOfWarCreated() const { return m_bFogCreated; }
    // The record of a team; "No fog of war??" and null when there is none.
    CPlayerFogOfWar* GetFogOfWar(int32_t team) const;
    // The same without the message.
    CPlayerFogOfWar* FindFogOfWar(int32_t team) const;
    const Common::TMap<int8_t, CPlayerFogOfWar*>& GetFogRecords() const { return m_kFog; }

    // A script's vision point of a team; its id (ids are never reused within a game).
    int32_t AddFowPoint(const Common::FixedVector3& centre, int64_t radius, int8_t team);
    // Nothing for an unknown id.
    void RemoveFowPoint(int32_t id);
    const Common::TMap<int32_t, CFowPoint*>& GetFowPoints() const { return m_kFowPoints; }
    int32_t GetNextFowPointId() const { return m_iNextFowPointId; }
    const Common::TArray<uint16_t>& GetGatewayRooms() const { return m_aGatewayRooms; }
    const Common::TArray<CPropAnim*>& GetAnimatedTiles() const { return m_kAnimatedTiles.Get(); }

private:
    using CActorDungeon::Init;

    void PaintGateway(int32_t player, uint16_t roomId) const;
    void RebuildVision();
    void DeleteFowPoints();
    void DeleteFogRecords();
    void SerializeFowPoints(ZorRenderer::Serializer& s);

    Common::TMap<int32_t, CFowPoint*> m_kFowPoints; // owned
    int32_t m_iNextFowPointId = 1;
    Common::TArray<uint16_t> m_aGatewayRooms;
    Common::TMap<int8_t, CPlayerFogOfWar*> m_kFog; // owned
    CAnimatedTiles m_kAnimatedTiles;
    bool m_bFogCreated = false;
};
} // namespace Gnar
