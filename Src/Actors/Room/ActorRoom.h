// CActorRoom: one built room of a dungeon: the level node of its prefab placed on the
// dungeon's grid, the values of its room sheet, the script coroutine that runs its behaviour
// (the sheet's script name + "Room"), the characters registered to it (one worker, users,
// hero users, prisoners) by id, its active state and the reputation it gives, the level of
// its lights, and the interest points and props of its prefab. Everything that changes the
// game runs in commands, scripts or the step, alike on every peer; the lights and effects
// follow in the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/SlotList.h"
#include "Src/Actors/Room/RoomTypes.h"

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
template <typename T> class CPropMove;
class CActorCharacter;
class CActorDungeon;
class CActorPlayerDungeon;
class CActorSession;
class CDataSheet_Room;
class CLevelNode;
class CLevelNodeGroup;
class CLevelNodeLightPoint;
class CLevelNodeRoom;
class CLuaCoroutine;
class CNavCell;
class CNetManager;
class CPropAnim;
struct InterestPointLink;

class CActorRoom
{
public:
    static constexpr int32_t kTypeStorehouse = RoomStorehouse;
    static constexpr int32_t kTypeTreasure = RoomTreasure;
    static constexpr int32_t kTypeGateway = RoomGateway;
    static constexpr int32_t kTypeSacrifice = RoomSacrifice;
    static constexpr int kNoticeHighlight = 21;
    static constexpr int kNameSize = 32;
    static constexpr int kTextSize = 256;
    static constexpr int kMaxLights = 128;
    static constexpr int kMaxPropNodes = 32;
    static constexpr int kGameplayPropGroups = 4;
    static constexpr int kMaxUpdateValues = 4;
    static constexpr float kDefaultRepairTime = 6.5f;
    // The room id of a room not started yet.
    static constexpr uint16_t kNoId = 0xFFFF;

    // A room of the dungeon from the registered prefab of that sheet name, turned by rotation
    // and placed at position (world frame). Without such a prefab the room has no level node.
    CActorRoom(CActorSession& session, int8_t dungeon, const char* sheetName,
               const Common::Quaternion& rotation, const Common::Vector3& position);
    // A room of the dungeon on a level node placed already (a level's own room node).
    CActorRoom(CActorSession& session, CLevelNodeGroup& node, int8_t dungeon);
    // A room of the read run's world, filled by its record.
    static CActorRoom* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    ~CActorRoom();
    CActorRoom(const CActorRoom&) = delete;
    CActorRoom& operator=(const CActorRoom&) = delete;

    // Copies the prefab of the sheet name into a new room node under the dungeon's level node,
    // placed by the dungeon's transform composed with rotation and position (dungeon frame),
    // its interest points tied to the dungeon's cells; null without such a prefab or dungeon.
    static CLevelNodeRoom* CreateRoomLevelNode(CActorSession& session, int8_t dungeon, const char* sheetName,
                                               const Common::Quaternion& rotation,
                                               const Common::Vector3& position);

    // Takes the id, sets the activation cell of the room's zone and starts the coroutine
    // (script name + "Room") with (dungeon, id).
    void Start(uint16_t id);
    // The coroutine, then the prop moves.
    void Step(float stepMs);
    // The prop moves and animations, then the lights.
    void Update(float frameMs);

    // Hands the action and its values to the coroutine: at once, or at its next update, as
    // each action does; RegisterUser and unknown actions only assert.
    void ResumeRoom(int32_t action, const int32_t* values, int32_t count);
    // UpdateState with at most four values ("Too many params to copy!" beyond).
    void UpdateState(const int32_t* values, int32_t count);
    // Action (a, b, c) at the next update, unless the room is busy.
    void RoomAction(int32_t a, int32_t b, int32_t c);
    // The local player's order of an action for this room: a room action command (dungeon,
    // room id, action and the two values) joins the driver's outgoing commands.
    void QueueRoomAction(CNetManager& driver, int32_t action, int32_t first, uint16_t second) const;

    // Workers.
    bool RegisterWorker(uint16_t id);
    void UnregisterWorker();
    bool RequestWorker(bool wanted, bool teleport);

    // Users, hero users and prisoners: the lowest free slot, or -1 when full.
    int32_t AddUser(uint16_t id);
    int32_t AddHeroUser(uint16_t id);
    int32_t AddPrisoner(uint16_t id);
    int32_t AddUserAt(int32_t slot, uint16_t id);
    // Frees the user (hero user, prisoner) slot holding the id (count one less); false when none
    // holds it.
    bool RemoveUser(uint16_t id);
    bool RemoveHeroUser(uint16_t id);
    bool RemovePrisoner(uint16_t id);
    bool HasUserSpace() const;
    void StartPrisoner(int32_t slot);

    void Activate();
    void Deactivate();
    // Light level + delta within 0..1, reached over time seconds in the frame update.
    void FadeLights(float delta, float time);
    // Notice 21 for the local dungeon while the interface is in play.
    void SetHighlighted(bool highlighted);
    void ClearHighlight() { m_bHighlighted = false; }
    bool CanCraft() const;
    // The grid cell under the level node's position, or null.
    CNavCell* GetRoomCell() const;
    // Script name + "Work", + "HeroUse" (a buffer of kNameSize + 8).
    void GetWorkSkillName(char* buffer, int size) const;
    void GetHeroUseSkillName(char* buffer, int size) const;

    // Interest points (ActorRoomProps.cpp): the cell and the target cell of point i of a kind,
    // 0 when there is none.
    int32_t GetInterestCell(int32_t kind, int32_t i) const;
    int32_t GetInterestTargetCell(int32_t kind, int32_t i) const;
    int32_t GetInterestCount(int32_t kind) const;
    // Deactivation point i's prop is destroyed and its effect hidden ("TArray Index out of
    // range" past the points).
    void AddDestroyedInterest(int32_t i);
    // Plays the animation (CRC-32 of the name) on the point's prop with the flags (1 loop, 2
    // hold); its duration in seconds, 0 when nothing played.
    static constexpr int16_t kPropLoop = 1;
    static constexpr int16_t kPropHold = 2;
    float PlayPropAnim(int32_t kind, int32_t i, const char* name, int16_t flags, float speed, bool restart);
    // Plays it once so that it lasts time seconds (backwards for a negative time); whether it
    // played. A time of 0 plays nothing.
    bool PlayPropAnimTime(int32_t kind, int32_t i, const char* name, bool hold, float time);
    // The destruction animation's name of the point, null without the point.
    const char* GetDestructionAnim(int32_t kind, int32_t i) const;
    bool IsPropAnim(int32_t kind, int32_t i, const char* name) const;
    // The point's prop's destruction sound at the prop, in that dungeon sound scene.
    void PlayPropDestructSound(int32_t kind, int32_t i, int32_t dungeonSound);

    // Gameplay props, item k of group g (0..3): "Prop Index out of range" for a group past 3,
    // "item Index out of range" and the slot list's message for an item past the group; such a
    // call does nothing.
    void SetAllGameplayPropsVisible(bool visible);
    void SetGameplayPropVisible(int32_t g, int32_t k, bool visible);
    // The render object at the zero position, then the node at the position.
    void SetGameplayPropPosition(int32_t g, int32_t k, const Common::Vector3& position);
    Common::Vector3 GetGameplayPropPosition(int32_t g, int32_t k) const;
    // The render object's rotation back to none, then the node's rotation.
    void SetGameplayPropOrientation(int32_t g, int32_t k, const Common::Quaternion& rotation);
    Common::Quaternion GetGameplayPropOrientation(int32_t g, int32_t k) const;
    // The item's render object, or null.
    Gfx::CObject* GetGameplayProp(int32_t g, int32_t k) const;
    // A move of the item to the centre of the target cell at that height and speed (world units
    // a second); earlier moves of the item go on.
    void MoveGameplayProp(int32_t g, int32_t k, int32_t targetCell, float height, float speed);
    // Every move of the item's render object ends.
    void StopGameplayPropMove(int32_t g, int32_t k);
    // A storehouse shows its share of the dungeon's stored goods, a treasury its pile at the
    // height of the dungeon's gold; other rooms show nothing.
    void UpdateStockProps();

    // The saved record; reading places the node again from its name and placement.
    void Serialize(ZorRenderer::Serializer s);

    uint16_t GetId() const { return m_uId; }
    void SetId(uint16_t id) { m_uId = id; }
    int8_t GetDungeon() const { return m_iDungeon; }
    void SetDungeon(int8_t dungeon) { m_iDungeon = dungeon; }
    int32_t GetRoomType() const { return m_iType; }
    // The kind a maker gives a room of another kind than its sheet's.
    void SetRoomType(int32_t type) { m_iType = type; }
    const char* GetScriptName() const { return m_szScriptName; }
    const char* GetSecondName() const { return m_szSecondName; }
    const char* GetFirstText() const { return m_szFirstText; }
    const char* GetSecondText() const { return m_szSecondText; }
    // The sheet's name ("" without a sheet).
    std::string GetSheetName() const;
    const CDataSheet_Room* GetSheet() const { return m_pSheet; }
    CLevelNodeGroup* GetLevelNode() const { return m_pLevelNode; }
    CLuaCoroutine* GetCoroutine() const { return m_pCoroutine; }
    int32_t GetAngle() const { return m_iAngle; }
    void SetAngle(int32_t angle) { m_iAngle = angle; }

    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    uint16_t GetUserCount() const { return m_uUserCount; }
    uint16_t GetUserCapacity() const { return m_uUserCapacity; }
    uint16_t GetUser(int32_t slot) const { return SlotValue(m_pUsers.get(), m_uUserCapacity, slot); }
    uint16_t GetHeroUserCount() const { return m_uHeroUserCount; }
    uint16_t GetHeroUserCapacity() const { return m_uHeroUserCapacity; }
    uint16_t GetHeroUser(int32_t slot) const
    {
        return SlotValue(m_pHeroUsers.get(), m_uHeroUserCapacity, slot);
    }
    uint16_t GetPrisonerCount() const { return m_uPrisonerCount; }
    uint16_t GetPrisonerCapacity() const { return m_uPrisonerCapacity; }
    uint16_t GetPrisoner(int32_t slot) const
    {
        return SlotValue(m_pPrisoners.get(), m_uPrisonerCapacity, slot);
    }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    // The repair assignment (set by the repair bindings).
    bool IsUnderRepair() const { return m_bRepairAssigned; }
    void SetUnderRepair(bool repair) { m_bRepairAssigned = repair; }
    bool IsWorkerWanted() const { return m_bWorkerWanted; }
    void SetWorkerWanted(bool wanted) { m_bWorkerWanted = wanted; }
    bool IsWorkerRequired() const { return m_bWorkerRequired; }
    bool IsWorkerUser() const { return m_bWorkerUser; }
    bool IsInteractionEnabled() const { return m_bInteractionEnabled; }
    void SetInteractionEnabled(bool enabled) { m_bInteractionEnabled = enabled; }
    bool IsBusy() const { return m_bBusy; }
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool IsHighlighted() const { return m_bHighlighted; }
    int32_t GetReputationType() const { return m_iReputationType; }
    int32_t GetReputation() const { return m_iReputation; }
    void SetReputation(int32_t type, int32_t reputation)
    {
        m_iReputationType = type;
        m_iReputation = reputation;
    }
    int32_t GetThirdValue() const { return m_iThirdValue; }
    float GetRepairTime() const { return m_fRepairTime; }
    void SetRepairTime(float seconds) { m_fRepairTime = seconds; }
    // The gauge: its duration becomes the duration and its fill changes by the change, kept
    // within 0..1. Its value is the number scripts set beside it.
    void StartGauge(float change, float duration);
    float GetGaugeDuration() const { return m_fGaugeDuration; }
    float GetGaugeFill() const { return m_fGaugeFill; }
    float GetGaugeValue() const { return m_fGaugeValue; }
    void SetGaugeValue(float value) { m_fGaugeValue = value; }
    float GetLightLevel() const { return m_fLightLevel; }
    float GetLightFadeTime() const { return m_fLightFadeTime; }
    const Common::TSlotList<CLevelNodeLightPoint*>& GetLights() const { return m_lights; }
    const Common::TArray<float>& GetBaseIntensities() const { return m_afBaseIntensities; }
    const Common::TArray<CPropAnim*>& GetPropAnims() const { return m_aPropAnims; }
    const Common::TArray<uint8_t>& GetDestroyedFlags() const { return m_aDestroyed; }
    void SetDestroyed(int32_t i, bool destroyed);
    const Common::TSlotList<CLevelNode*>& GetGameplayProps(int group) const { return m_gameplayProps[group]; }
    const Common::TSlotList<CLevelNode*>& GetFxNodes() const { return m_fxNodes; }
    using PropMove = CPropMove<Gfx::CObject>;
    const Common::TArray<PropMove*>& GetPropMoves() const { return m_aPropMoves; }

private:
    explicit CActorRoom(CActorSession& session);
    // CreateRoomLevelNode with the transform in the world frame.
    static CLevelNodeRoom* PlaceRoomLevelNode(CActorSession& session, int8_t dungeon, const char* sheetName,
                                              const Common::Quaternion& rotation,
                                              const Common::Vector3& position);
    static uint16_t SlotValue(const uint16_t* slots, uint16_t capacity, int32_t slot)
    {
        return slot >= 0 && slot < capacity ? slots[slot] : 0;
    }

    // The steps after the node: hidden, angle, sheet, coroutine, interest points, flags, lights,
    // slots, props, paint.
    void Init(const char* sheetName);
    void ComputeAngle();
    void ReadSheet(const char* sheetName);
    // The interest records by kind and each prop animation once.
    void CollectInterests();
    void CollectLightPoints();
    void AllocateSlots();
    void CollectGameplayProps();
    // The node of item k of group g, or null after the messages.
    CLevelNode* GetGameplayPropNode(int32_t g, int32_t k) const;
    CPropAnim* GetPropAnim(int32_t kind, int32_t i) const;
    static float GetPropAnimDuration(const CPropAnim& anim, uint32_t id);
    void StepPropMoves(float stepMs);
    void UpdatePropMoves(float frameMs);
    void DeletePropMoves();
    // Read moves go onto their gameplay props again; false for one that names none.
    bool RebindPropMoves();
    // The space of every room of this room's kind in the dungeon: rooms x the space of one.
    uint32_t GetStockSpace(const CActorPlayerDungeon& dungeon, int32_t perRoom) const;
    void ShowTreasure();
    void ShowStorehouse();
    void Paint();
    CActorDungeon* GetDungeonActor() const;
    const InterestPointLink* GetInterest(int32_t kind, int32_t i) const;
    void SetZoneActivationCell();
    // Sets the pending values; resumes now or marks the next update.
    void Post(const int32_t* values, int32_t count, bool now);
    static int32_t AddTo(uint16_t* slots, uint16_t capacity, uint16_t& count, uint16_t id);
    static bool RemoveFrom(uint16_t* slots, uint16_t capacity, uint16_t& count, uint16_t id);
    // The reputation to the dungeon's economy, in a player dungeon outside a cut scene.
    void GiveReputation(int32_t sign);
    // Cancels the current action of each living character of the slots.
    void CancelSlotActions(const uint16_t* slots, uint16_t capacity);
    // The effects of the destroyed points' props and of the FX nodes shown or hidden.
    void ShowDestroyedEffects(bool visible);
    void ShowFxNodeEffects(bool visible);
    void ShowPropEffect(const CPropAnim& anim, bool visible);
    void UpdateLights(float frameMs);
    // The lights whose flicker is on flicker (an active room's).
    void FlickerLights(float frameMs);
    void SetLightIntensity(CLevelNodeLightPoint& light, float intensity);
    void DeleteLevelNode();
    void SerializeSlots(ZorRenderer::Serializer& s, uint16_t& count, uint16_t& capacity,
                        std::unique_ptr<uint16_t[]>& slots, uint16_t prefabCapacity);
    // Reading: the node made again from its name and placement.
    bool ReadLevelNode(ZorRenderer::Serializer& s, const char* name, const Common::Quaternion& rotation,
                       const Common::Vector3& position);

    CActorSession& m_session;

    // The members in their order.
    uint16_t m_uId = kNoId;
    int8_t m_iDungeon = -1;
    int32_t m_iType = 0;
    char m_szScriptName[kNameSize] = {};
    char m_szSecondName[kNameSize] = {};
    char m_szFirstText[kTextSize] = {};
    char m_szSecondText[kTextSize] = {};
    CLevelNodeGroup* m_pLevelNode = nullptr; // owned when its parent is a room, element or dungeon
    const CDataSheet_Room* m_pSheet = nullptr;
    Common::TSlotList<CLevelNodeLightPoint*> m_lights{kMaxLights};
    Common::TArray<float> m_afBaseIntensities;
    float m_fLightFadeTime = -1.0f;
    float m_fLightLevel = 1.0f;
    uint16_t m_uWorker = 0;
    uint16_t m_uUserCount = 0;
    uint16_t m_uUserCapacity = 0;
    std::unique_ptr<uint16_t[]> m_pUsers;
    uint16_t m_uHeroUserCount = 0;
    uint16_t m_uHeroUserCapacity = 0;
    std::unique_ptr<uint16_t[]> m_pHeroUsers;
    uint16_t m_uPrisonerCount = 0;
    uint16_t m_uPrisonerCapacity = 0;
    std::unique_ptr<uint16_t[]> m_pPrisoners;
    bool m_bHighlighted = false;
    // Indices into the level node's interest links, by kind.
    Common::TArray<int32_t> m_aInterests[kInterestKinds];
    // Held by the node's interest links, which the room's node owns.
    Common::TArray<CPropAnim*> m_aPropAnims;
    Common::TArray<uint8_t> m_aDestroyed;
    bool m_bActive = false;
    bool m_bRepairAssigned = false;
    bool m_bWorkerWanted = false;
    bool m_bWorkerRequired = false;
    bool m_bWorkerUser = false;
    bool m_bInteractionEnabled = true;
    bool m_bBusy = false;
    int32_t m_iReputationType = 0;
    int32_t m_iReputation = 0;
    int32_t m_iThirdValue = 0;
    float m_fRepairTime = kDefaultRepairTime;
    float m_fGaugeValue = 0.0f;
    Common::TSlotList<CLevelNode*> m_gameplayProps[kGameplayPropGroups] = {
        Common::TSlotList<CLevelNode*>(kMaxPropNodes), Common::TSlotList<CLevelNode*>(kMaxPropNodes),
        Common::TSlotList<CLevelNode*>(kMaxPropNodes), Common::TSlotList<CLevelNode*>(kMaxPropNodes)};
    Common::TSlotList<CLevelNode*> m_fxNodes{kMaxPropNodes};
    Common::TArray<PropMove*> m_aPropMoves; // owned
    CLuaCoroutine* m_pCoroutine = nullptr;  // owned
    int32_t m_iAngle = 0;

    // The gauge's run (the info icon's), not saved.
    float m_fGaugeDuration = 0.0f;
    float m_fGaugeFill = 0.0f;
};
} // namespace Gnar
