// CActorPlayerDungeon: one player's dungeon. Beside the dungeon base it owns the player's
// economy, crafter, spells and scenario state, the room-build, repair and transport orders, the
// idle workers, its cut-scene queue, potions, quests, ladders and the counters the scripts keep;
// its script coroutines are children of the dungeon's root coroutine. Each step it hands pending orders to
// the nearest idle workers through their skill scripts.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Common/Utils/Pair.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Request/Build/BuildOrderDungeon.h"

namespace Gnar
{
class CActorCharacter;
class CActorCrafter;
class CBuildRequest;
class CDataSheet_DungeonLordUpgrade;
class CDataSheet_HallLight;
class CDataSheet_PackageCard;
class CDataSheet_Potion;
class CDataSheet_Spell;
class CDungeonScenario;
class CDungeonSpells;
class CHallProp;
class CLuaCoroutine;
class CLuaParams;
class CNavCell;
class CRepairRequest;
class CTransportRequest;
struct SAvatarAppearance;

class CActorPlayerDungeon : public CActorDungeon, public IBuildOrderDungeon
{
public:
    static constexpr const char* kStartFunction = "StartDungeon";
    static constexpr int kPotionSlots = 4;
    // Distances start from here: a worker farther away is never chosen.
    static constexpr float kFarDistance = 1000000.0f;

    // One cut scene the dungeon's scripts asked for: the coroutine that waits on it and whether
    // it takes the player's controls.
    using CutScene = Common::CPair<int32_t, bool>;
    // A completed quest: the CRC-32 of its name and the script's data.
    using CompletedQuest = Common::CPair<uint32_t, int32_t>;
    // A named value of the scripts: an owned 128-byte name and its value.
    using NamedValue = Common::CPair<char*, int32_t>;
    static constexpr int kNamedValueSize = 128;

    explicit CActorPlayerDungeon(CActorSession& session);
    ~CActorPlayerDungeon() override;
    CActorPlayerDungeon(const CActorPlayerDungeon&) = delete;
    CActorPlayerDungeon& operator=(const CActorPlayerDungeon&) = delete;

    uint32_t GetClassId() const override;
    // Sets the dungeon up for a new game: team, style, colour and the base's level.
    bool Init(int32_t style, int8_t index, const CDataSheet_DungeonInfo* info, int32_t colourIndex,
              uint8_t team);
    // Deletes what the dungeon owns, then the base's rooms.
    void DeleteRooms() override;
    // Builds the room of a room node of the level at once, unpaid, on the cell its corner
    // stands on (nothing off the grid): the registered prefab of the node's name, else the node
    // itself, turned as the node is against the parent, under the node's zone id (a new zone
    // without one) and, with flag, with the halls its closed gateways need.
    void AddLevelRoom(CLevelNode* room, const Common::Quaternion& parentRotation, bool flag) override;
    // The base step (the coroutines with it), then the dungeon's own: spells, scenario, orders,
    // workers and the economy's sum.
    void Step(float stepMs) override;
    void Update(float frameMs) override;
    // "Gateway already defined" when one is set; the new one replaces it.
    void SetGatewayRoom(uint16_t roomId) override;
    // Whatever the target: the gateway room's gateway cell, 0 without one.
    int32_t GetGatewayCell(int32_t target) const override;
    // True towards the central zone (0) once a gateway is set.
    bool HasGatewayTo(int32_t dungeon) const override;
    // True when the dungeon index, as a signed byte, is at most the world's player count.
    bool CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const override;
    // Runs "StartDungeon" with the dungeon index under the root coroutine.
    bool Start() override;
    // The player dungeon's saved body (the dungeon base first).
    void Serialize(ZorRenderer::Serializer s) override;
    // Ends the dialogue the dungeon's scenario state may be running.
    void EndDialogue();

    // Orders.
    // The build order with that request id, or null.
    CBuildRequest* GetBuildRequest(int32_t id) const;
    // Takes a committed build order over.
    void AddBuildRequest(CBuildRequest* request);
    // Removes and undoes every build order whose request id or parent id is id; a worker
    // still on it stops.
    void CancelBuildRequest(int32_t id);
    // The repair order with that id, or null ("NULL pointer" for an empty slot).
    CRepairRequest* GetRepairRequest(int32_t id) const;
    // The repair command: the order goes to the idle worker nearest to its room; without any
    // idle worker it is dropped.
    void AddRepairRequest(CRepairRequest* request);
    CTransportRequest* GetTransportRequest(int32_t id) const;
    // Takes a transport order over.
    void AddTransportRequest(CTransportRequest* request);
    void DestroyTransportRequest(int32_t id);
    // The id the next build or repair order gets; counts on.
    int32_t TakeNextRequestId() { return m_iNextRequestId++; }
    // Every pending build order, and every transport order whose script answers that it is
    // available, gets the nearest idle worker (once a step each).
    void AssignWorkerJobs();
    // The idle worker nearest to an active sacrifice room starts "SacrificeWork".
    void SendWorkerToSacrifice(int32_t first, int32_t second);
    // Pays the tech points of a package of that tier (tier 0 is free, tier 3 less the
    // CheaperTechUnlock card); false (nothing paid) when the points are short.
    bool PayPackage(int32_t tier);

    // Idle workers.
    // Lists the character's id unless it is listed.
    void AddAvailableWorker(const CActorCharacter* character);
    // Unlists the id (the last id takes its place).
    void RemoveAvailableWorker(uint16_t id);
    // The idle worker nearest to the centre of the cell; ids without a character are skipped.
    CActorCharacter* FindNearestAvailableWorker(const CNavCell* cell) const;

    // Scripts and presentation.
    // Applies an appearance to the avatar (nothing without one): the lord body's upgrade and
    // part, the spells, the weapon in the first hand, the colour record, and, when it says so,
    // the dungeon's own avatar description.
    void ApplyAvatar(const SAvatarAppearance* appearance);
    // A new child of the root coroutine running the function with the dungeon index.
    void StartScriptCoroutine(const char* function);
    // Queues a cut scene; true when it starts at once.
    bool StartCutScene(int32_t coroutineId, bool takesControl);
    // Ends the running cut scene, which must be the coroutine's, and starts the next one.
    void StopCutScene(int32_t coroutineId);
    // Uses the potion of a slot 0..3 on the avatar and empties the slot.
    void UsePotion(int32_t slot);
    // In a campaign game, records the quest under the CRC-32 of its name.
    void CompleteQuest(const char* name, int32_t data);
    void AddLadder(uint16_t id);
    // Unlists the first matching id.
    void RemoveLadder(uint16_t id);
    // Counts a campaign event and tells the local player's interface.
    void CountCampaignEvent();
    // Takes away the hall decoration standing on a cell (a ladder placed there, a dug hall).
    void RemoveHallPropsAt(int32_t cell) override;

    // What its build orders use of it.
    CDungeonEconomy* GetOrderEconomy() override { return &m_kEconomy; }
    CActorCrafter* GetOrderCrafter() override { return m_pCrafter; }
    CDungeonScenario* GetOrderScenario() override { return m_pScenarioState; }
    int32_t TakeRequestId() override { return TakeNextRequestId(); }
    const Common::TArray<CBuildRequest*>& GetRequests() const override { return m_aBuildRequests; }
    void AddRequest(std::unique_ptr<CBuildRequest> request) override { AddBuildRequest(request.release()); }
    void RemoveRequest(int32_t requestId) override { CancelBuildRequest(requestId); }

    // Hall decoration: the light records of the dungeon's style, the props of the level's
    // "HallProps" groups, a prop covering five cells through its cell, and the lights across a
    // hall at a closed segment (a vestibule light mirrored on both sides). A hall passes its
    // direction (dx, dy) as (dy, dx), so the lights stand across it.
    void CollectHallLights();
    void RegisterLevelHallProps();
    void RegisterHallProp(int32_t cell, CLevelNode* node);
    void PlaceHallLights(int32_t cell, bool vestibule, int32_t dy, int32_t dx) override;
    void PlaceLight(const CDataSheet_HallLight& record, int32_t hallCell, int32_t lightCell);
    const Common::TArray<CHallProp*>& GetHallProps() const { return m_aHallProps; }
    const Common::TArray<const CDataSheet_HallLight*>& GetHallLights() const { return m_aHallLights; }
    // The package cards the local player unlocked during this game (this machine's own).
    void AddUnlockedCard(const CDataSheet_PackageCard* card) { m_aUnlockedCards.Add(card); }
    const Common::TArray<const CDataSheet_PackageCard*>& GetUnlockedCards() const { return m_aUnlockedCards; }
    const Common::TArray<const CDataSheet_HallLight*>& GetVestibuleLights() const
    {
        return m_aVestibuleLights;
    }

    // Members.
    int32_t GetStyle() const { return m_iStyle; }
    int32_t GetColourIndex() const { return m_iColourIndex; }
    uint16_t GetAvatarId() const { return m_uAvatarId; }
    void SetAvatarId(uint16_t id) { m_uAvatarId = id; }
    int32_t GetEventCounter() const { return m_iEventCounter; }
    int32_t GetNextRequestId() const { return m_iNextRequestId; }
    const Common::TArray<CBuildRequest*>& GetBuildRequests() const { return m_aBuildRequests; }
    const Common::TArray<CRepairRequest*>& GetRepairRequests() const { return m_aRepairRequests; }
    const Common::TArray<CTransportRequest*>& GetTransportRequests() const { return m_aTransportRequests; }
    CDungeonAchievements& GetAchievementRows() { return m_kAchievements; }
    const CDungeonAchievements& GetAchievementRows() const { return m_kAchievements; }
    CDungeonEconomy& GetEconomy() { return m_kEconomy; }
    const CDungeonEconomy& GetEconomy() const { return m_kEconomy; }
    CActorCrafter* GetCrafter() const { return m_pCrafter; }
    CDungeonSpells* GetSpells() const { return m_pSpells; }
    CDungeonScenario* GetScenario() const { return m_pScenarioState; }
    const SAvatarAppearance* GetAvatarAppearance() const { return m_pAvatarAppearance; }
    uint16_t GetGateway() const { return m_uGateway; }
    const Common::TArray<uint16_t>& GetAvailableWorkers() const { return m_aAvailableWorkers; }
    const Common::TArray<CutScene>& GetCutSceneQueue() const { return m_aCutSceneQueue; }
    bool IsCutSceneRunning() const { return m_bCutSceneRunning != 0; }
    const CDataSheet_Potion* GetPotion(int32_t slot) const;
    // Puts a prepared potion into a slot 0..3 (others are ignored).
    void SetPotion(int32_t slot, const CDataSheet_Potion* potion);
    const Common::TArray<CompletedQuest>& GetCompletedQuests() const { return m_aCompletedQuests; }
    const Common::TArray<uint16_t>& GetLadders() const { return m_aLadders; }
    int32_t GetAvatarDeaths() const { return m_iAvatarDeaths; }
    void SetAvatarDeaths(int32_t deaths) { m_iAvatarDeaths = deaths; }
    // The units the dungeon's own units killed (the scenario's end shows it).
    int32_t GetKillCount() const { return m_iKillCount; }
    void AddKill() { ++m_iKillCount; }
    int32_t GetBlinkingMenuFlags() const { return m_iBlinkingMenuFlags; }
    void SetBlinkingMenuFlags(int32_t flags) { m_iBlinkingMenuFlags = flags; }
    // The dungeon lord's upgrades: the points left to buy them with and the upgrades bought,
    // in order. A campaign game gives the dungeon its campaign entry's points and upgrades.
    int32_t GetLordUpgradePoints() const { return m_iLordUpgradePoints; }
    void SetLordUpgradePoints(int32_t points) { m_iLordUpgradePoints = points; }
    const Common::TArray<const CDataSheet_DungeonLordUpgrade*>& GetLordUpgrades() const
    {
        return m_aLordUpgrades;
    }
    void AddLordUpgrade(const CDataSheet_DungeonLordUpgrade* upgrade);
    // Spends a point on the upgrade and applies it to the dungeon; false (nothing spent) without
    // a point left.
    bool BuyLordUpgrade(const CDataSheet_DungeonLordUpgrade& upgrade);
    // The scripts' named values: a name of at most 127 characters (a longer one is refused,
    // false) gets its value, replacing the value it had.
    bool SetNamedValue(const char* name, int32_t value);
    // The value of a name, or null.
    const int32_t* FindNamedValue(const char* name) const;

protected:
    // The style of the dungeon's player, as Init loaded the level with.
    int32_t GetLevelClan() const override;

private:
    using CActorDungeon::Init;

    bool IsLocal() const;
    // Gives the local player's controls to the cut scene.
    void TakeControl();
    // Starts the cut scene at the head of the queue.
    void StartQueuedCutScene();
    // Deletes everything the dungeon owns (orders, helpers); safe to call twice.
    void ReleaseOwned();
    // The character of an idle worker id; a dead id is unlisted (the last takes its place).
    CActorCharacter* LiveWorkerAt(int32_t position);
    // The live idle worker, not busy and accepted by the order when one is given, strictly nearer
    // to the cell than best (which becomes its distance), or null. Dead ids met on the way are
    // unlisted, with or without a cell.
    CActorCharacter* CloserWorker(const CNavCell* cell, const Common::TArray<uint16_t>& busy, float& best,
                                  CBuildRequest* accepting = nullptr);
    // The cell of this dungeon's grid that a build order works towards, or null.
    const CNavCell* TargetCell(const CBuildRequest& request) const;
    void AssignBuildJobs(Common::TArray<uint16_t>& busy);
    void AssignTransportJobs(Common::TArray<uint16_t>& busy);
    // Starts a worker's skill script with the integer arguments.
    void StartSkill(CActorCharacter& worker, const char* skill, CLuaParams& params);
    // Starts the job's skill with the worker's id and the order's id; the worker is busy for
    // the rest of the step.
    void GiveJob(CActorCharacter& worker, const char* skill, int32_t orderId, Common::TArray<uint16_t>& busy);
    void RemoveFinishedOrders(float stepMs);
    // The x-y distance in world units between a character and the centre of a cell.
    float DistanceToCell(const CActorCharacter& worker, const CNavCell& cell) const;
    // Pieces of the saved body (ActorPlayerDungeonSave.cpp).
    void SerializeNamedValues(ZorRenderer::Serializer& s);
    void SerializePotionSlots(ZorRenderer::Serializer& s);
    // Reading: checks what was read and links the restored helpers to the world.
    void RestoreAfterRead(ZorRenderer::Serializer& s);

    int32_t m_iColourIndex = 0;

    // The members, in the order of the dungeon's saved form.
    int32_t m_iStyle = 0;
    uint16_t m_uAvatarId = 0;
    int32_t m_iEventCounter = 0;
    int32_t m_iNextRequestId = 1;
    Common::TArray<CBuildRequest*> m_aBuildRequests;         // owned
    Common::TArray<CRepairRequest*> m_aRepairRequests;       // owned
    Common::TArray<CTransportRequest*> m_aTransportRequests; // owned
    CDungeonAchievements m_kAchievements;
    CDungeonEconomy m_kEconomy;
    CActorCrafter* m_pCrafter = nullptr;          // owned
    CDungeonSpells* m_pSpells = nullptr;          // owned
    CDungeonScenario* m_pScenarioState = nullptr; // owned
    const SAvatarAppearance* m_pAvatarAppearance = nullptr;
    Common::TArray<CHallProp*> m_aHallProps; // owned
    uint16_t m_uGateway = 0;
    Common::TArray<uint16_t> m_aAvailableWorkers;
    Common::TArray<CutScene> m_aCutSceneQueue;
    uint8_t m_bCutSceneRunning = 0;
    const CDataSheet_Potion* m_apPotionSlots[kPotionSlots] = {};
    Common::TArray<const CDataSheet_HallLight*> m_aHallLights;
    Common::TArray<const CDataSheet_PackageCard*> m_aUnlockedCards;
    Common::TArray<const CDataSheet_HallLight*> m_aVestibuleLights;
    Common::TArray<NamedValue> m_aNamedValues; // names owned
    Common::TArray<CompletedQuest> m_aCompletedQuests;
    Common::TArray<uint16_t> m_aLadders;
    int32_t m_iAvatarDeaths = 0;
    int32_t m_iBlinkingMenuFlags = 0;
    // Not in the saved form: the kills of this game.
    int32_t m_iKillCount = 0;
    // Not in the saved form: a loaded campaign game takes them from its campaign record again.
    int32_t m_iLordUpgradePoints = 0;
    Common::TArray<const CDataSheet_DungeonLordUpgrade*> m_aLordUpgrades;
};
} // namespace Gnar
