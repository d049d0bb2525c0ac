// CActorDungeon: a dungeon or zone of the game world, the base of the central zone, the player
// dungeons and the raid and cut-scene zones: its index and team, its placed level (the level
// node and the ground with the cell grid it takes over), its octree, its rooms by id, its
// props, its trap and character id lists and the root of its script coroutines. Each step it
// runs its scripts, rooms and props, pushes its overlapping characters apart and adds its sums.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/BaseObject.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Src/Gfx/DungeonLighting.h"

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
class CActorCharacter;
class CActorRoom;
class CActorSession;
class CDataSheet_DungeonInfo;
class CDungeonProps;
class CDungeonAchievements;
class CLevelNode;
class CLevelNodeDungeon;
class CLuaCoroutine;
class CLuaParams;
class CNavCell;
class CNavMap;
struct NetSyncCrcs;
struct NodeTransform;

class CActorDungeon
{
public:
    static constexpr int kKindCount = 8;
    static constexpr int8_t kNoDungeon = -1;
    // The room id that asks AddRoom for a new zone of the grid (-1 as a 16-bit id).
    static constexpr uint16_t kNewRoomId = 0xFFFF;
    static constexpr int32_t kTrapTypeWaypoint = 5;
    // The ground a dungeon stands on when the world has no level loader, in world units a side.
    static constexpr uint32_t kGroundSize = 2000;

    explicit CActorDungeon(CActorSession& session);
    CActorDungeon(const CActorDungeon&) = delete;
    CActorDungeon& operator=(const CActorDungeon&) = delete;

    // The 18 operations, in their slot order.
    virtual ~CActorDungeon();
    // "You forgot to specify CLASS_ID for your virtual class" and 0: every saved dungeon
    // class gives its own.
    virtual uint32_t GetClassId() const;
    // Sets the dungeon up from its sheet: the root coroutine, the placement (the sheet's
    // rotation in degrees about z at its x, y), the level node, the octree (the central zone
    // re-centres the shared one), the level file loaded with the clan's nodes, its ground
    // taken over and its rooms placed. False without a sheet or when no ground came of it; the
    // dungeon then stands on a plain ground of kGroundSize, as in a world without a level
    // loader.
    virtual bool Init(int8_t index, const CDataSheet_DungeonInfo* info, int32_t clan);
    // Deletes the rooms, the props, the level node, the root coroutine and the ground.
    virtual void DeleteRooms();
    virtual void DeleteProps();
    // Builds the room of one room node of the level (the base builds none). The parent rotation
    // is the level node's; flag is set for a new dungeon and clear for one read from a save.
    virtual void AddLevelRoom(CLevelNode* room, const Common::Quaternion& parentRotation, bool flag);
    // One simulation step: the dug marks (they time out in steps, alike on every peer), the
    // script tree, the rooms, the props, the characters pushed apart and moved, the sums.
    virtual void Step(float stepMs);
    // Per frame: the rooms, the props.
    virtual void Update(float frameMs);
    virtual void AddKindId(int32_t kind, uint16_t id);
    // Removes the first occurrence, keeping the order of the others; an absent id is ignored.
    virtual void RemoveKindId(int32_t kind, uint16_t id);
    // The gateway slots: the base shows "pure virtual" and answers 0 or false.
    virtual void SetGatewayRoom(uint16_t roomId);
    // The cell a path takes to leave this dungeon towards the target dungeon.
    virtual int32_t GetGatewayCell(int32_t target) const;
    virtual bool HasGatewayTo(int32_t dungeon) const;
    virtual bool CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const;
    // Starts the dungeon's script under the root coroutine; the base shows "pure virtual".
    virtual bool Start();
    // The signed index, the room count and the eight list counts to "Dungeon" and to "Crc".
    virtual void AddSyncValues(NetSyncCrcs& sums) const;
    virtual void DebugDump() const;
    // The saved body of the base (ActorDungeonSave.cpp); reading makes again what Init made.
    virtual void Serialize(ZorRenderer::Serializer s);

    // A dungeon of the read run's world made again from its class id (null for a class that
    // is not saved).
    static CActorDungeon* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    // Every room node of the placed level, in order, is placed on the grid and its room added
    // (AddLevelRoom); isNew is set at set-up and clear when the dungeon is read from a save.
    void PlaceLevelRooms(bool isNew);

    // The cell a room node's room is anchored on: the node's position less its corner offset
    // (-50, -50, 0) turned with the node; null off the grid.
    CNavCell* GetRoomAnchorCell(const CLevelNode& node) const;
    // Rooms by id; the dungeon owns them. kNewRoomId takes a new zone of the grid as the id;
    // adding under a held id replaces (and deletes) the room there. A gateway room is also
    // registered as the dungeon's gateway.
    void AddRoom(CActorRoom* room, uint16_t id);
    CActorRoom* GetRoom(uint16_t id) const;
    const Common::TMap<uint16_t, CActorRoom*>& GetRooms() const { return m_kRooms; }
    // Appends the rooms of a type, in id order.
    void GetRoomsOfType(int32_t type, Common::TArray<CActorRoom*>& rooms) const;
    // The active room of the type whose room cell is nearest the character's cell; the first
    // in id order on a tie; null when none.
    CActorRoom* GetClosestRoom(int32_t type, const CActorCharacter* character) const;

    // Props in creation order; the dungeon owns them. A new prop takes the next generic id
    // ("GenericId Overflow" and none once the counter stands at its last id) and the angle
    // turned by the dungeon's rotation.
    CDungeonProps* CreateProp(const char* name, int32_t cell, int32_t angle);
    // The first prop of the id goes (the last prop takes its place); another id does nothing.
    void DestroyProp(uint16_t id);
    CDungeonProps* GetProp(uint16_t id) const;
    const Common::TArray<CDungeonProps*>& GetProps() const { return m_aProps; }

    // The ids of the world's traps placed in the dungeon; removal moves the last id into the gap.
    void AddTrapId(uint16_t id) { m_aTrapIds.Add(id); }
    void RemoveTrapId(uint16_t id);
    // The traps that are no way point, plus the scripts' adjustment (which may be negative).
    int32_t GetTrapCount() const;
    // The adjustment stops at the ends of its range, as does the count.
    void AlterTrapCount(int32_t amount);
    int32_t GetTrapCountAdjustment() const { return m_iTrapCountAdjustment; }

    // The achievements the game events of this dungeon go to (a player dungeon's), or null.
    CDungeonAchievements* GetAchievements() const { return m_pAchievements; }
    // The player dungeon hands its achievements over (they stay its own).
    void SetAchievements(CDungeonAchievements* achievements) { m_pAchievements = achievements; }

    // Every prop of the dungeon starts its sound (when play starts).
    void StartPropSounds();
    // The world position (world units) of the middle of the ground.
    Common::Vector3 GetGroundCentre() const;

    int8_t GetIndex() const { return m_iDungeonId; }
    uint8_t GetTeam() const { return m_uTeam; }
    void SetTeam(uint8_t team) { m_uTeam = team; }
    const Common::Vector3& GetColour() const { return m_colour; }
    void SetColour(const Common::Vector3& colour) { m_colour = colour; }
    int32_t GetRotationDegrees() const { return m_iRotation; }
    int32_t GetOctreeIndex() const { return m_iOctreeIndex; }
    Gfx::CGround* GetGround() const { return m_pGround.get(); }
    // The sun and bloom the frame draws the dungeon with.
    Gfx::CDungeonLighting& GetLighting() { return m_kLighting; }
    const Gfx::CDungeonLighting& GetLighting() const { return m_kLighting; }
    CNavMap* GetGrid() const;
    // The root node of the dungeon's placed level; null before Init.
    CLevelNodeDungeon* GetLevelNode() const { return m_pLevelNode.get(); }
    // The parent of the dungeon's script coroutines; null before Init.
    CLuaCoroutine* GetRootCoroutine() const { return m_pRootCoroutine; }
    int32_t GetRoomCount() const { return m_kRooms.Count(); }
    const Common::TArray<uint16_t>& GetKindIds(int32_t kind) const;
    const Common::TArray<uint16_t>& GetTrapIds() const { return m_aTrapIds; }
    // While set, the aggressiveness of the dungeon's characters does not decay.
    bool IsAggressivenessStopped() const { return m_bStopAggressiveness != 0; }
    void SetAggressivenessStopped(bool stopped) { m_bStopAggressiveness = stopped ? 1 : 0; }

    // Moves every character of the list by its step velocity and push over dt (five tries,
    // halving, while it stands on a Navigable cell; once, unchecked, otherwise) and zeroes both.
    static void ApplyCharacterPushes(float stepMs, const Common::TArray<CActorCharacter*>& characters);

protected:
    CActorSession& GetSession() const { return m_session; }
    void SetIndex(int8_t index) { m_iDungeonId = index; }
    // Runs the global function as a new child of the root coroutine with the arguments
    // (CLuaManager::StartCoroutine); false when it could not be started (a log line when no
    // script host runs).
    bool StartRootScript(const char* function, CLuaParams& params);
    // A new root coroutine in place of the one the dungeon had (whose children end).
    void ResetRootCoroutine();
    // Ends the root coroutine's children and deletes it; the dungeon has none until the next reset.
    void DeleteRootCoroutine();
    // Drops the id at that place of a list: the last id takes its place.
    void DropKindIdAt(int32_t kind, int32_t position);
    // The characters of the eight lists, list 0 first, each in its order.
    void CollectCharacters(Common::TArray<CActorCharacter*>& characters) const;
    // The clan whose nodes a level read from a save loads with (a player dungeon's own).
    virtual int32_t GetLevelClan() const;

private:
    // The placement Init makes from the sheet and a read makes from the save.
    static NodeTransform PlacementOf(int32_t rotation, float x, float y);
    void CreateOctree(const NodeTransform& transform);
    // Loads the level file (none for an empty name) into a new level node; the node keeps the
    // ground it is given (a read one), else makes it, and the dungeon takes it over. False, with
    // a plain ground, when the level gave none.
    bool LoadLevel(const char* file, const NodeTransform& transform, int32_t clan);
    void DeleteAllRooms();
    void DeleteAllProps();
    // Pieces of the saved body (ActorDungeonSave.cpp).
    void SerializeGround(ZorRenderer::Serializer& s, NodeTransform& transform);
    void SerializeLevel(ZorRenderer::Serializer& s, const NodeTransform& transform);
    void SerializeRooms(ZorRenderer::Serializer& s);
    void SerializeRootCoroutine(ZorRenderer::Serializer& s);

    CActorSession& m_session;
    // The members, in the order of the dungeon's saved form.
    int8_t m_iDungeonId = kNoDungeon;
    uint8_t m_uTeam = 0;
    std::unique_ptr<Gfx::CGround> m_pGround;
    Gfx::CDungeonLighting m_kLighting;
    Common::TMap<uint16_t, CActorRoom*> m_kRooms; // owned
    Common::TArray<CDungeonProps*> m_aProps;      // owned
    Common::TArray<uint16_t> m_aTrapIds;
    int32_t m_iTrapCountAdjustment = 0;
    Common::TArray<uint16_t> m_aKindIds[kKindCount];
    std::unique_ptr<CLevelNodeDungeon> m_pLevelNode;
    int32_t m_iOctreeIndex = 0;
    CLuaCoroutine* m_pRootCoroutine = nullptr; // owned
    Common::Vector3 m_colour;
    uint8_t m_bStopAggressiveness = 0;
    int32_t m_iRotation = 0;
    CDungeonAchievements* m_pAchievements = nullptr; // not owned
};
} // namespace Gnar

// A dungeon behind a pointer is saved with its class id and made again from it.
template <> struct ZorRenderer::SavedByClassId<Gnar::CActorDungeon> : std::true_type
{
};
