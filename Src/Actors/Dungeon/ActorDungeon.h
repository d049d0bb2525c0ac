// CActorDungeon: a dungeon or zone of the game world, the base of the central zone, the player
// dungeons and the raid and cut-scene zones: its index and team, its placed level (the level
// node and the ground with the cell grid it takes over), its octree, its rooms by id, its
// props, its kind and trap id lists and the sums it adds each step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/BaseObject.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
namespace Gfx
{
class CGround;
}
class CActorRoom;
class CActorSession;
class CDataSheet_DungeonInfo;
class CDungeonProps;
class CGameEventCounters;
class CLevelNode;
class CLevelNodeDungeon;
class CNavMap;
struct NetSyncCrcs;
struct NodeTransform;

class CActorDungeon
{
public:
    static constexpr int kKindCount = 8;
    static constexpr int8_t kNoDungeon = -1;
    // The ground every dungeon of this build stands on, in world units a side.
    static constexpr uint32_t kGroundSize = 2000;

    explicit CActorDungeon(CActorSession& session);
    // The 18 operations, in their slot order.
    virtual ~CActorDungeon();
    virtual uint32_t GetClassId() const;
    // Stores the index; makes the dungeon's level node from the sheet's level file, placed by
    // the sheet (rotation in degrees, position); makes the dungeon's octree (the central zone
    // keeps the shared one, 0); loads the level file into the node with the style as clan and
    // takes over the ground the node made, then builds the level's rooms. False without a sheet
    // or when no ground came of it.
    // A world without a level loader stands the dungeon on a plain ground of kGroundSize.
    virtual bool Init(int8_t index, const CDataSheet_DungeonInfo* info, int32_t style);
    virtual void DeleteRooms();
    virtual void DeleteProps();
    // Builds the room of one room node of the level (the base builds none). The parent rotation
    // is the level node's; flag is set for a new dungeon and clear for one read from a save.
    virtual void AddLevelRoom(CLevelNode* room, const Common::Quaternion& parentRotation, bool flag);
    // One simulation step: adds the dungeon's sums.
    virtual void Step(float stepMs);
    virtual void Update(float frameMs);
    virtual void AddKindId(int32_t kind, uint16_t id);
    virtual void RemoveKindId(int32_t kind, uint16_t id);
    // Gateways: the base keeps none; SetGateway shows "pure virtual", the cell is -1 (none),
    // and no gateway and no player are known.
    virtual void SetGateway(uint16_t roomId);
    virtual int32_t GetGatewayCell() const;
    virtual bool HasGateway(bool flag) const;
    virtual bool IsPlayerInGame(int32_t argument, int32_t player) const;
    virtual void Start();
    // Index byte, room count and the eight kind-list counts to "Dungeon" and to "Crc".
    virtual void AddSyncValues(NetSyncCrcs& sums) const;
    virtual void DebugDump() const;
    // The base body: index, team, colour, the level's placement (reading places the level
    // again), kind and trap id lists.
    virtual void Serialize(ZorRenderer::Serializer s);
    // A dungeon of the read run's world made again from its class id (null for a class that
    // is not saved).
    static CActorDungeon* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    // Every room node of the placed level, in order, is placed on the grid and its room added
    // (AddLevelRoom); isNew is set at set-up and clear when the dungeon is read from a save.
    void PlaceLevelRooms(bool isNew);

    // Rooms by id; the dungeon owns them. Adding under an id held already replaces (and
    // deletes) the room there.
    void AddRoom(CActorRoom* room, uint16_t id);
    CActorRoom* GetRoom(uint16_t id) const;
    // Appends the rooms of a type, in id order.
    void GetRoomsOfType(int32_t type, Common::TArray<CActorRoom*>& rooms) const;
    // Props in creation order; the dungeon owns them.
    void AddProp(CDungeonProps* prop);
    // The prop of that id, or null.
    CDungeonProps* GetProp(uint16_t id) const;
    const Common::TArray<CDungeonProps*>& GetProps() const { return m_aProps; }
    // The achievement counters the game events of this dungeon go to (a player dungeon's), or null.
    CGameEventCounters* GetGameEventCounters() const { return m_pGameEvents; }
    // The player dungeon hands its counters over (they stay its own).
    void SetGameEventCounters(CGameEventCounters* counters) { m_pGameEvents = counters; }

    // Every prop of the dungeon starts its sound (when play starts).
    void StartPropSounds();
    // The world position (world units) of the middle of the ground.
    Common::Vector3 GetGroundCentre() const;

    int8_t GetIndex() const { return m_iIndex; }
    uint8_t GetTeam() const { return m_uTeam; }
    void SetTeam(uint8_t team) { m_uTeam = team; }
    const Common::Vector3& GetColour() const { return m_colour; }
    void SetColour(const Common::Vector3& colour) { m_colour = colour; }
    int32_t GetRotationDegrees() const { return m_iRotation; }
    int32_t GetOctreeIndex() const { return m_iOctreeIndex; }
    Gfx::CGround* GetGround() const { return m_pGround.get(); }
    CNavMap* GetGrid() const;
    // The root node of the dungeon's placed level; null before Init.
    CLevelNodeDungeon* GetLevelNode() const { return m_pLevelNode.get(); }
    int32_t GetRoomCount() const { return m_kRooms.Count(); }
    const Common::TArray<uint16_t>& GetKindIds(int32_t kind) const;
    Common::TArray<uint16_t>& GetTrapIds() { return m_aTrapIds; }
    const Common::TArray<uint16_t>& GetTrapIds() const { return m_aTrapIds; }

protected:
    CActorSession& GetSession() const { return m_session; }
    void SetIndex(int8_t index) { m_iIndex = index; }
    // The placement Init makes from the sheet: the level file turned by rotation degrees about
    // z at (x, y), loaded with the style as clan. False when no ground came of it.
    bool PlaceLevel(const char* file, int32_t rotation, float x, float y, int32_t style);

private:
    void CreateOctree(const NodeTransform& transform);
    void DeleteAllRooms();
    void DeleteAllProps();

    CActorSession& m_session;
    int8_t m_iIndex = kNoDungeon;
    uint8_t m_uTeam = 0;
    Common::Vector3 m_colour;
    std::unique_ptr<Gfx::CGround> m_pGround;
    int32_t m_iRotation = 0;
    int32_t m_iOctreeIndex = 0;
    std::unique_ptr<CLevelNodeDungeon> m_pLevelNode;
    Common::TMap<uint16_t, CActorRoom*> m_kRooms; // owned
    Common::TArray<CDungeonProps*> m_aProps;      // owned
    Common::TArray<uint16_t> m_aTrapIds;
    Common::TArray<uint16_t> m_aKindIds[kKindCount];
    CGameEventCounters* m_pGameEvents = nullptr; // not owned
    // The placement of the level, as the save keeps it.
    uint8_t m_bPlaced = 0;
    std::string m_levelFile;
    float m_fPlaceX = 0.0f;
    float m_fPlaceY = 0.0f;
    int32_t m_iLevelStyle = 0;
};
} // namespace Gnar

// A dungeon behind a pointer is saved with its class id and made again from it.
template <> struct ZorRenderer::SavedByClassId<Gnar::CActorDungeon> : std::true_type
{
};
