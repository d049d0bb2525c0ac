// CActorSession: the game world of one running game. It owns every dungeon and zone,
// character, squad, trap, pet and projectile, the path finder, the world map, the player
// controller and the script notice registry, and advances them all in a fixed order every
// simulation step (Step) and every frame (Update). Everything Step touches is lockstep state:
// it draws only from the host's shared generator and iterates arrays, bags and sorted maps in
// their order. The program's services are reached through the host the world is made with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Bag.h"
#include "Common/Utils/Map.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Game/StateMachine.h"
#include "Src/Gfx/Ground.h"
#include "Src/Navigation/NavigationWorld.h"

namespace Common
{
class CRandom;
}

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
namespace Gfx
{
class CObject;
}
class CActorCentralZone;
class CActorController;
class CActorCutSceneZone;
class CActorDungeon;
class CActorPlayerDungeon;
class CActorSquad;
class CActorTrap;
class CDataSheet_Config;
class CDataSheet_FX;
class CDataSheet_Scenario;
class CDataSheet_SquadPet;
class CDataSheet_Trap;
class CLevel;
class CPathFinder;
class CProjectile;
class CSquadPet;
class CWorldMap;
class ISessionHost;
struct NetSyncCrcs;
struct PlayerSetup;

class CActorSession : public CStateMachine, public INavigationWorld
{
public:
    using TraceFunction = std::function<void(const char* what, float value)>;

    static constexpr uint16_t kMaxGenericId = 65535;
    static constexpr int kCharacterReserve = 256;
    static constexpr int kSquadBagSize = 64;
    static constexpr int kMegaTextSize = 128;
    static constexpr int kPackageKinds = 4;
    static constexpr int32_t kCampaignStyleKey = 204;
    static constexpr float kLinkOctreeSize = 32768.0f;
    static constexpr int32_t kLinkOctreeDepth = 1;
    static constexpr float kLinkOctreeHeight = 7700.0f;
    static constexpr float kLinkObjectHeight = 300.0f;
    static constexpr int kCutSceneSoundGroup = 0;
    static constexpr float kCutSceneVolume = 0.5f;

    // The record the dig order fills and builds the ground with.
    using SDigQuery = Gfx::CGround::SBuildRecord;

    // The world is made by the game actor with the program's services (the application
    // object's, unless a test gives its own).
    explicit CActorSession(ISessionHost& host);
    ~CActorSession() override;

    // Set-up from the scenario sheet (null: a world without dungeons) in the game-load state.
    using CStateMachine::Init;
    bool Init(const CDataSheet_Scenario* scenario, int32_t difficulty, bool campaign);
    // Entering the play state: props start their sounds, the controller takes its mode, and a
    // new game starts its dungeons and world map; notice 9.
    void StartPlay();
    // One 50 ms simulation step, in the fixed order of the world.
    void Step(float stepMs) override;
    // One frame; world objects get 0 ms while a cut-scene zone is active.
    int Update(const float* frameMs) override;
    // Deletes everything the world owns; the world may be set up again.
    void Clear();
    void Shutdown() override { Clear(); }
    // The world's saved body, written or read as the serializer's stream goes. Reading goes
    // into a world set up for a load (nothing made yet) and fails, leaving nothing half read,
    // on any body that does not hold a consistent world. Writing fails while a cut scene plays.
    void Serialize(ZorRenderer::Serializer s) override;
    // The world a read run makes its objects for (the one whose Serialize runs), or null.
    static CActorSession* GetReadOwner(ZorRenderer::SerializationManager& manager);
    // The dungeon whose saved body is being read (its rooms are placed in it), or null.
    CActorDungeon* GetDungeonBeingRead() const { return m_pDungeonBeingRead; }
    void SetDungeonBeingRead(CActorDungeon* dungeon) { m_pDungeonBeingRead = dungeon; }
    template <typename T> static T* MakeForReadOwner(ZorRenderer::SerializationManager& manager)
    {
        CActorSession* session = GetReadOwner(manager);
        return session ? new T(*session) : nullptr;
    }
    // The longest scenario name a save holds (its field is 48 bytes with the terminator).
    static constexpr size_t kScenarioNameSize = 48;

    // The next generic id of characters, squads, traps, pets and props ("GenericId Overflow"
    // once the counter stands at its last id, and the count starts again at 1, past every id
    // in use); 0 when no id is free.
    uint16_t IssueGenericId();
    // World objects. Every creation draws a generic id; none is made when no id is free.
    // A unit of the sheet owned by the dungeon, standing on the cell of the current dungeon, at
    // that level, holding its weapon when the flag is set; null (and no id kept) when the cell
    // or the sheet does not exist.
    CActorCharacter* SpawnCharacter(int8_t dungeon, int32_t cell, const char* sheetName,
                                    int32_t currentDungeon, int32_t level, int32_t withWeapon);
    void MarkCharacterForDeletion(CActorCharacter* character);
    void DestroyCharacter(CActorCharacter* character);
    // A squad of the dungeon in the first free slot of the squad bag (its squad id), held by the
    // dungeon's economy in the preferred squad slot when that one is free.
    CActorSquad* CreateSquad(int8_t dungeon, int32_t preferredSlot);
    // A trap of the sheet (".trap" appended unless present) on the cell of the dungeon, owned by
    // the owner dungeon, whose trap ids get its id; the angle keeps its remainder of 360 with its
    // sign. Null, with a log line and no id drawn, for a name of no trap sheet.
    CActorTrap* CreateTrap(int8_t dungeon, int8_t owner, const char* sheetName, int32_t cell, int32_t angle);
    CActorTrap* GetTrap(int32_t id) const;
    void DestroyTrap(int32_t id);
    // Takes ownership of a projectile in flight.
    void AddProjectile(CProjectile* projectile);
    // A projectile fired by a character at a character or a prop of its dungeon, or by a trap
    // from a start position at a character (which delivers "DeliverNoticeProjectileHit"), in
    // the world's list; null, with a log line, for a speed of 0 or less.
    CProjectile* AddCharacterProjectile(uint16_t source, int32_t fxId, uint16_t target, int32_t speed,
                                        int32_t damage, const CDataSheet_FX* impactFx, bool critical,
                                        float targetHeight, bool targetIsProp);
    CProjectile* AddTrapProjectile(uint16_t target, int32_t fxId, int32_t speed, int32_t damage,
                                   const CDataSheet_FX* impactFx, bool critical, float targetHeight,
                                   const Common::FixedVector3& start);
    // Scenario pets; 0 when none was made.
    uint16_t CreateScenarioPet(const CDataSheet_SquadPet* sheet, int8_t dungeon, int32_t cell);
    void AttachPet(uint16_t pet, uint16_t holder);
    void DetachPet(uint16_t pet);
    void TeleportPet(uint16_t pet, int8_t dungeon, int32_t cell);
    CNavCell* GetPetCell(uint16_t pet) const;
    CSquadPet* GetPet(uint16_t pet) const;
    // Zones at the next dungeon index; their index, -1 when none was made.
    int32_t CreateRaidZone(int32_t point, int32_t raidSheetId, int32_t raidDungeonSheetId);
    int32_t StartCutSceneZone(const char* name, const char* argument);
    // Stored and started at the end of the next step.
    void RequestMegaCutScene(const char* zoneName, const char* text);
    // Ends the running full cut scene (its zone leaves the world at the next update) and gives
    // play back: the speed, the camera and the interface ("Can't stop a cut scene that doesn't
    // exist" when none plays).
    void StopMegaCutScene();

    // Script notice registry.
    void RegisterNotice(int32_t notice, int32_t coroutine);
    void UnregisterNotice(int32_t notice, int32_t coroutine);
    void GetNoticeSubscribers(int32_t notice, Common::TArray<int32_t>& subscribers) const;

    // Queries.
    CActorCentralZone* GetCentralZone() const;
    CActorDungeon* GetDungeon(int32_t index) const;
    CActorCharacter* GetCharacterById(uint16_t id) const;
    CActorSquad* GetSquad(int32_t slot) const;
    // Null, after its message, for an index that is no player dungeon.
    CActorPlayerDungeon* GetPlayerDungeon(int32_t index) const;
    int32_t GetLocalTeam() const;
    CActorCharacter* GetLocalAvatar() const;
    Common::Vector3 GetPlayerColor(int32_t colourIndex) const;
    void ApplyCharacterVisibility();
    // The style of the player of a slot 0 to 3, which is the clan of its dungeon's level.
    int32_t GetSlotStyle(int32_t slot) const;
    // Whether a level file is the level of one of the scenario's dungeon sheets: the main
    // dungeon, a player dungeon or a raid dungeon of its raids and world map.
    bool IsScenarioLevelFile(const char* file) const;
    // The scratch array of push records the dungeons' steps share; it only grows.
    CPushRecordArray& GetPushRecords() { return m_kPushRecords; }
    void ReservePushRecords(int32_t capacity) { m_kPushRecords.ReservePushRecords(capacity); }
    // What makes the dungeons' push records: BuildOverlapPairs, or a test's reference of it.
    OverlapPairBuilder GetOverlapPairBuilder() const { return m_pfnOverlapPairBuilder; }
    void SetOverlapPairBuilder(OverlapPairBuilder builder) { m_pfnOverlapPairBuilder = builder; }

    static float GetAngleBetweenVectors(const Common::Vector3& a, const Common::Vector3& b);
    static void DeletePathFinder(std::unique_ptr<CPathFinder>& pathFinder);

    // INavigationWorld.
    CNavMap* GetDungeonGrid(int32_t dungeon) override;
    int32_t GetDungeonTeam(int32_t dungeon) override;
    int32_t GetGatewayCell(int32_t dungeon, int32_t target) override;
    bool IsFogOfWarCreated() override;
    CPlayerFogOfWar* GetFogOfWar(int32_t team) override;
    CActorCharacter* FindCharacter(uint16_t id) override;
    CNavCell* GetCharacterCell(const CActorCharacter* character) override;
    int32_t GetCharacterZone(const CActorCharacter* character) override;
    Common::FixedVector3 GetCharacterPosition(const CActorCharacter* character) override;
    int32_t GetCharacterDungeon(const CActorCharacter* character) override;
    int32_t GetCharacterTeam(const CActorCharacter* character) override;
    uint32_t GetCharacterStateFlags(const CActorCharacter* character) override;
    CPathFindRequest* GetCharacterRequest(const CActorCharacter* character) override;
    void SetCharacterPathReady(CActorCharacter* character, bool ready) override;

    // What the world's objects reach through it.
    ISessionHost& GetHost() const { return m_host; }
    // The level the world's rooms and elements come from: the host's, else the current one.
    CLevel* GetLevel() const;
    Common::CRandom& GetRandom() const;
    NetSyncCrcs& GetSums() const;
    // Told the name (and a value: an id, an index or a time) of each call the world and its
    // objects make in a step or a frame (diagnosis and tests).
    void SetTrace(TraceFunction trace) { m_fnTrace = std::move(trace); }
    void Trace(const char* what, float value = 0.0f) const
    {
        if (m_fnTrace)
            m_fnTrace(what, value);
    }

    // State.
    uint16_t GetGenericIdCounter() const { return m_uGenericIdCounter; }
    // The counter as a save restores it.
    void SetGenericIdCounter(uint16_t counter) { m_uGenericIdCounter = counter; }
    int8_t GetLocalDungeonIndex() const { return m_iLocalDungeon; }
    // The dungeon this machine shows (the local one until the camera shows another); display
    // state, never saved.
    int8_t GetDisplayedDungeon() const
    {
        return m_iDisplayedDungeon >= 0 ? m_iDisplayedDungeon : m_iLocalDungeon;
    }
    void SetDisplayedDungeon(int8_t dungeon) { m_iDisplayedDungeon = dungeon; }
    CActorController* GetController() const { return m_pController.get(); }
    const Common::TArray<CActorDungeon*>& GetDungeons() const { return m_aDungeons; }
    const Common::TArray<CActorCharacter*>& GetCharacters() const { return m_aCharacters; }
    const Common::TArray<CActorTrap*>& GetTraps() const { return m_aTraps; }
    const Common::TArray<CProjectile*>& GetProjectiles() const { return m_aProjectiles; }
    const Common::TArray<uint8_t>& GetTeams() const { return m_aTeams; }
    // A new team number, the length of the team list, which it joins.
    int32_t CreateTeam();
    CActorCutSceneZone* GetActiveCutSceneZone() const { return m_pActiveCutSceneZone; }
    CPathFinder* GetPathFinder() const { return m_pPathFinder.get(); }
    CWorldMap* GetWorldMap() const { return m_pWorldMap.get(); }
    // The loot rolls of the game: filled from the scenario's drop sheet.
    SDropTable& GetDropTable() { return m_kDropTable; }
    const SDropTable& GetDropTable() const { return m_kDropTable; }
    Gfx::CObject* GetLinkObject() const { return m_pLinkObject.get(); }
    int32_t GetLinkOctree() const { return m_iLinkOctree; }
    const CDataSheet_Config* GetConfig() const { return m_pConfig; }
    const CDataSheet_Scenario* GetScenario() const { return m_pScenario; }
    float GetGameTime() const { return m_fGameTime; }
    bool IsLoaded() const { return m_bLoaded != 0; }
    bool IsWorldShown() const { return m_bWorldShown != 0; }
    void SetWorldShown(bool shown) { m_bWorldShown = shown ? 1 : 0; }
    const Common::TArray<int32_t>& GetExperienceThresholds() const { return m_aExperienceThresholds; }
    // The tech points a package of that tier costs (tier 0 and unknown tiers: 0).
    int32_t GetUnlockPrice(int32_t tier) const;
    int32_t GetPlayerCount() const { return m_uPlayerCount; }
    int32_t GetDifficulty() const { return m_iDifficulty; }
    // The difficulty with one step per player past the first (none in a campaign), in 1..8.
    int32_t GetDifficultyRank() const;
    bool IsCampaign() const { return m_bCampaign != 0; }
    // The team the scenario declared the winner (kNoWinningTeam until then); the end screen reads it.
    static constexpr int32_t kNoWinningTeam = -1;
    int32_t GetWinningTeam() const { return m_iWinningTeam; }
    void SetWinningTeam(int32_t team) { m_iWinningTeam = team; }
    bool IsMegaCutScenePending() const { return m_bMegaCutScenePending != 0; }
    SDigQuery& GetDigQuery() { return m_kDigQuery; }
    // The CRC-32 of the names of the music playing and of the event music.
    void SetMusic(uint32_t current, uint32_t event)
    {
        m_uCurrentMusic = current;
        m_uEventMusic = event;
    }
    uint32_t GetCurrentMusic() const { return m_uCurrentMusic; }
    uint32_t GetEventMusic() const { return m_uEventMusic; }
    // The script icons a read game brought back, until the play screen's icons take them.
    CInfoIconManager::ScriptIcons& GetRestoredInfoIcons() { return m_kRestoredInfoIcons; }

private:
    using SBounds = CActorCamera::SBounds;

    void CacheConfig();
    void CreateDungeons(const CDataSheet_Scenario& scenario);
    int32_t DungeonStyle(const PlayerSetup& setup) const;
    void CreateLinkObject();
    void PreloadAnimations();
    // The rectangle of the first dungeons' grids.
    SBounds ComputeBounds(int32_t dungeons) const;
    // The fog's rectangle: the dungeons the world was made with (the central zone and the player
    // dungeons), alike after a save is read, whatever zones came since.
    SBounds ComputeFogBounds() const;
    void ComputeWorldBounds();
    void StepProjectiles(float stepMs);
    void StepSquads(float stepMs);
    void RemoveZombieTraps();
    void StartMegaCutScene();
    void RemoveEndedCutSceneZone();
    void StepCutScene(float stepMs);
    // Starts a dungeon's script, then lets the host give the dungeon what a test needs there.
    void StartDungeon(CActorDungeon& dungeon);
    bool IsGenericIdLive(uint16_t id) const;
    CNavCell* GetDungeonCell(int8_t dungeon, int32_t cell) const;
    void MapCharacterSlots(int32_t firstSlot);
    void DeleteCutSceneZones();
    void DeleteDungeons();
    // The pieces of the saved body (ActorSessionSave.cpp).
    void SerializeBody(ZorRenderer::Serializer& s);
    void SerializePlayerTable(ZorRenderer::Serializer& s);
    void SerializeRoomPrefabs(ZorRenderer::Serializer& s);
    void SerializeObjects(ZorRenderer::Serializer& s);
    void SerializePets(ZorRenderer::Serializer& s);
    void SerializeScenarioName(ZorRenderer::Serializer& s);
    void SerializeCamera(ZorRenderer::Serializer& s);
    void SerializeFogOfWar(ZorRenderer::Serializer& s);
    void SerializeKeptFx(ZorRenderer::Serializer& s);
    void SerializeInfoIcons(ZorRenderer::Serializer& s);
    // Reading: whether what was read makes one consistent world.
    bool CheckReadObjects(ZorRenderer::Serializer& s) const;
    bool CheckReadDungeons(ZorRenderer::Serializer& s) const;
    bool CheckReadDungeonIds(ZorRenderer::Serializer& s) const;
    bool CheckReadPathQueue() const;

    ISessionHost& m_host;
    TraceFunction m_fnTrace;
    CActorDungeon* m_pDungeonBeingRead = nullptr; // not owned, set while its body is read

    // The members of the world, in the order of its saved form.
    uint16_t m_uGenericIdCounter = 0;
    int8_t m_iLocalDungeon = -1;
    std::unique_ptr<CActorController> m_pController;
    Common::TMap<uint16_t, uint16_t> m_kCharacterSlots;
    Common::TArray<CActorDungeon*> m_aDungeons;
    Common::TArray<CActorCharacter*> m_aCharacters;
    Common::TArray<uint16_t> m_aCharactersToDelete;
    Common::TMap<uint16_t, CSquadPet*> m_kPets;
    CActorCutSceneZone* m_pActiveCutSceneZone = nullptr;
    Common::TMap<uint32_t, CActorCutSceneZone*> m_kCutSceneZones;
    Common::TArray<uint8_t> m_aTeams;
    Common::TArray<CActorTrap*> m_aTraps;
    Common::TArray<int32_t> m_aTrapsToDelete;
    Common::TBag<CActorSquad*> m_kSquads{nullptr};
    std::unique_ptr<CPathFinder> m_pPathFinder;
    const CDataSheet_Config* m_pConfig = nullptr;
    float m_fGameTime = 0.0f;
    uint8_t m_bLoaded = 0;
    uint8_t m_bWorldShown = 1;
    SDigQuery m_kDigQuery;
    std::unique_ptr<Gfx::CObject> m_pLinkObject;
    int32_t m_iLinkOctree = -1;
    Common::TArray<int32_t> m_aExperienceThresholds;
    std::unique_ptr<CWorldMap> m_pWorldMap;
    SDropTable m_kDropTable;
    Common::TMap<int32_t, Common::TArray<int32_t>*> m_kNoticeRegistry;
    int32_t m_aiUnlockPrices[kPackageKinds] = {};
    const CDataSheet_Scenario* m_pScenario = nullptr;
    char m_szMegaZoneName[kMegaTextSize] = {};
    char m_szMegaText[kMegaTextSize] = {};
    uint8_t m_bMegaCutScenePending = 0;
    Common::TArray<CProjectile*> m_aProjectiles;
    uint8_t m_uPlayerCount = 0;
    int32_t m_iDifficulty = 0;
    int8_t m_iDisplayedDungeon = -1; // -1: the local dungeon
    uint8_t m_bCampaign = 0;
    int32_t m_iWinningTeam = kNoWinningTeam;
    uint32_t m_uCurrentMusic = 0;
    uint32_t m_uEventMusic = 0;
    CInfoIconManager::ScriptIcons m_kRestoredInfoIcons;
    // The raw fields the path finder and the world map pass through while the world is saved
    // or read (a failed read resets them after the reading code has returned).
    CPathFinder* m_pSavedPathFinder = nullptr;
    CWorldMap* m_pSavedWorldMap = nullptr;
    CPushRecordArray m_kPushRecords;
    OverlapPairBuilder m_pfnOverlapPairBuilder = &BuildOverlapPairs;
};
} // namespace Gnar
