// The room actor: its placement and creation from the sheet, its coroutine and the messages it
// sends it, its worker, users and prisoners, activation, lights and highlight.
#include "Src/Actors/Room/ActorRoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
namespace
{
// Runs a dungeon room as a level node, a sheet of settings and a script coroutine. Init ties them
// together: it reads the sheet, sorts the node's interest points by kind and sizes the user, hero
// and prisoner slots from them. Start then names and launches the coroutine, and later events
// reach the script as packed integers through ResumeRoom and Post. Step advances the coroutine,
// while Update moves only props and lights. Activate and Deactivate mirror each other in script
// messages and reputation. An id of 0 means a free slot or no worker throughout.
constexpr const char* kWorkRegisterFunction = "RoomWorkRegister";
constexpr int32_t kTeleportSpell = 2;
// Level node types a room's node may hang under and then belongs to the room.
constexpr int32_t kRoomNodeType = 28;
constexpr int32_t kElementNodeType = 31;
constexpr int32_t kDungeonNodeType = 32;

// The sheet name a room node is known by: a registered prefab's, else its own name.
const char* NameOf(const CLevelNodeGroup& node)
{
    // The registration name is never null, only empty when the node has none, so its first
    // character decides.
    return *node.GetRegistrationName() ? node.GetRegistrationName() : node.GetName();
}

void CopyText(char* field, int size, const CSheetText& text)
{
    // A null sheet text becomes an empty string, and a text too long for the field is cut but
    // still terminated.
    std::snprintf(field, size_t(size), "%s", text.Get() ? text.Get() : "");
}
} // namespace

// Leaves Init out: no sheet is read, no slots are allocated and no coroutine is made. MakeForRead
// uses it for a room that is being read back.
CActorRoom::CActorRoom(CActorSession& session) : m_session(session) {}

// If the node cannot be placed, Init still runs with the given sheet name, so the room gets its
// sheet values and coroutine but has no interest points, slots or lights.
CActorRoom::CActorRoom(CActorSession& session, int8_t dungeon, const char* sheetName,
                       const Common::Quaternion& rotation, const Common::Vector3& position)
    : m_session(session), m_iDungeon(dungeon)
{
    m_pLevelNode = PlaceRoomLevelNode(session, dungeon, sheetName, rotation, position);
    Init(m_pLevelNode ? NameOf(*m_pLevelNode) : sheetName);
}

// Takes on a node that already stands in the level instead of placing a new one; the sheet is then
// found by the node's own name.
CActorRoom::CActorRoom(CActorSession& session, CLevelNodeGroup& node, int8_t dungeon)
    : m_session(session), m_iDungeon(dungeon), m_pLevelNode(&node)
{
    Init(NameOf(node));
}

// Gives null when the manager knows no session to own the room.
CActorRoom* CActorRoom::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    CActorSession* session = CActorSession::GetReadOwner(manager);
    return session ? new CActorRoom(*session) : nullptr;
}

CActorRoom::~CActorRoom()
{
    DeletePropMoves();
    DeleteLevelNode();
    if (m_pCoroutine)
        m_pCoroutine->Clear();
    delete m_pCoroutine;
}

// The interest lists hold indices into the node's links and the prop list holds pointers taken
// from them, so they are emptied along with the node pointer. After this GetInterest gives null
// and GetInterestCount 0.
void CActorRoom::DeleteLevelNode()
{
    CLevelNodeGroup* node = m_pLevelNode;
    m_pLevelNode = nullptr;
    for (Common::TArray<int32_t>& list : m_aInterests)
        list.RemoveAll();
    m_aPropAnims.RemoveAll();
    if (!node)
        return;
    auto* parent = dynamic_cast<CLevelNodeGroup*>(node->GetParent());
    const int32_t type = parent ? parent->GetType() : 0;
    // Otherwise the level keeps the node.
    if (type == kRoomNodeType || type == kElementNodeType || type == kDungeonNodeType)
        parent->RemoveChild(node);
}

// Takes a pose relative to the dungeon's root node, turns it into a world pose and hands that to
// PlaceRoomLevelNode, which expects world values. Gives null when the dungeon or its node is
// absent.
CLevelNodeRoom* CActorRoom::CreateRoomLevelNode(CActorSession& session, int8_t dungeon, const char* sheetName,
                                                const Common::Quaternion& rotation,
                                                const Common::Vector3& position)
{
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    const CLevelNodeDungeon* root = owner ? owner->GetLevelNode() : nullptr;
    if (!root)
        return nullptr;
    const NodeTransform world =
        NodeTransform{root->GetRotation(), root->GetPosition()}.Place({rotation, position});
    return PlaceRoomLevelNode(session, dungeon, sheetName, world.m_rotation, world.m_position);
}

CLevelNodeRoom* CActorRoom::PlaceRoomLevelNode(CActorSession& session, int8_t dungeon, const char* sheetName,
                                               const Common::Quaternion& rotation,
                                               const Common::Vector3& position)
{
    CLevel* level = session.GetLevel();
    const int32_t index = level ? level->FindRoomIndex(sheetName) : -1;
    // While a dungeon is being read, that one is used if its index matches; otherwise the
    // session's own entry is.
    CActorDungeon* owner = session.GetDungeonBeingRead();
    if (!owner || owner->GetIndex() != dungeon)
        owner = session.GetDungeon(dungeon);
    // An unknown sheet name, a session with no level, and a dungeon with no node all end here,
    // before the placing flag is touched.
    if (index < 0 || !owner || !owner->GetLevelNode())
        return nullptr;
    const CLevelNodeRoom* prefab = level->GetRoomPrefabs().GetAt(index);
    // The flag covers both the copying of the prefab and its insertion, and has to be cleared
    // again before returning.
    level->SetPlacingRoom(true);
    auto room = std::make_unique<CLevelNodeRoom>(*prefab, owner->GetOctreeIndex(), kRoomNodeType);
    auto* placed = static_cast<CLevelNodeRoom*>(
        PlaceGroupInDungeon(*owner->GetLevelNode(), owner->GetGrid(), std::move(room), {rotation, position}));
    level->SetPlacingRoom(false);
    return placed;
}

// Creation.

void CActorRoom::Init(const char* sheetName)
{
    // The room stays hidden until Activate shows it.
    if (m_pLevelNode)
        m_pLevelNode->SetVisible(false);
    ComputeAngle();
    ReadSheet(sheetName);
    m_pCoroutine = new CLuaCoroutine();
    // Has to come before the destroyed flags and AllocateSlots, since both take their sizes from
    // the interest counts it fills.
    CollectInterests();
    m_aDestroyed.RemoveAll();
    for (int32_t i = 0; i < GetInterestCount(InterestDeactivation); ++i)
        m_aDestroyed.Add(0);
    CollectLightPoints();
    AllocateSlots();
    CollectGameplayProps();
    Paint();
}

void CActorRoom::ComputeAngle()
{
    // The room's angle is first taken from its own node, then reduced by the dungeon's turn so
    // that it is relative to the dungeon. With a room angle of 90 and a dungeon yaw of 180 the
    // result is 90 - 180 = -90.
    m_iAngle = m_pLevelNode ? QuarterTurnOf(YawDegrees(m_pLevelNode->GetRotation())) : 0;
    const CActorDungeon* owner = GetDungeonActor();
    const CLevelNodeDungeon* root = owner ? owner->GetLevelNode() : nullptr;
    const int32_t e = root ? YawDegrees(root->GetRotation()) : 0;
    if (e < 45 || e > 325)
        return;
    // Not normalised: the room's angle may go below 0.
    m_iAngle -= e < 135 ? 90 : (e < 225 ? 180 : 270);
}

// An unknown name asserts and leaves the sheet pointer null with the other fields untouched.
// GetSheetName copes with that by giving an empty name.
void CActorRoom::ReadSheet(const char* sheetName)
{
    m_pSheet = Gnar::GetSheet<CDataSheet_Room>(m_session.GetHost().GetSheets(), sheetName ? sheetName : "");
    if (!m_pSheet)
    {
        Common::ShowAssert("Room not referenced in DataSheet");
        return;
    }
    // This name is the stem for the coroutine name in Start and for both skill names, so a change
    // here changes which script functions are looked up.
    CopyText(m_szScriptName, kNameSize, m_pSheet->SkillName);
    CopyText(m_szSecondName, kNameSize, m_pSheet->Name);
    CopyText(m_szFirstText, kTextSize, m_pSheet->Text11);
    CopyText(m_szSecondText, kTextSize, m_pSheet->Text12);
    m_iReputationType = m_pSheet->ReputationType;
    m_iReputation = m_pSheet->Reputation;
    m_bWorkerRequired = m_pSheet->WorkerRequired;
    m_bWorkerUser = m_pSheet->WorkerIsUser;
    m_iThirdValue = m_pSheet->Price;
    m_iType = m_pSheet->RoomType;
    m_fRepairTime = m_pSheet->RepairTime;
}

// Sorts the node's interest links by kind. Each list stores link indices, not links, so
// GetInterest must go back to the node to resolve them.
void CActorRoom::CollectInterests()
{
    for (Common::TArray<int32_t>& list : m_aInterests)
        list.RemoveAll();
    m_aPropAnims.RemoveAll();
    if (!m_pLevelNode)
        return;
    const Common::TArray<InterestPointLink>& links = m_pLevelNode->GetInterestLinks();
    for (int32_t i = 0; i < links.Count(); ++i)
    {
        const InterestPointLink& link = links[i];
        CPropAnim* anim = link.m_pPropAnim.get();
        // Several links may share one prop animation; it is listed once. This happens before the
        // kind check, so an animation on a link of unknown kind is still collected.
        if (anim && m_aPropAnims.Find(anim) < 0)
            m_aPropAnims.Add(anim);
        if (link.m_iInterest >= 0 && link.m_iInterest < kInterestKinds)
            m_aInterests[link.m_iInterest].Add(i);
    }
}

// Fills m_lights and m_afBaseIntensities in step, so index i means the same light in both;
// UpdateLights relies on that.
void CActorRoom::CollectLightPoints()
{
    m_lights.Clear();
    m_afBaseIntensities.RemoveAll();
    if (!m_pLevelNode)
        return;
    const Common::TArray<CLevelNode*>& children = m_pLevelNode->GetChildren();
    // Walks the children from last to first, so when there are more than kMaxLights lights it is
    // the earliest children that are left out.
    for (int32_t i = children.Count() - 1; i >= 0 && m_lights.Count() < kMaxLights; --i)
    {
        auto* light = dynamic_cast<CLevelNodeLightPoint*>(children[i]);
        // The type is compared as well as the class, which skips nodes that derive from a light
        // point but carry another type.
        if (!light || light->GetType() != CLevelNodeLightPoint::kType)
            continue;
        m_lights.Append(light);
        m_afBaseIntensities.Add(light->GetIntensity());
    }
}

void CActorRoom::AllocateSlots()
{
    m_uUserCapacity = uint16_t(GetInterestCount(InterestUser));
    m_uHeroUserCapacity = uint16_t(GetInterestCount(InterestHeroUser));
    m_uPrisonerCapacity = uint16_t(GetInterestCount(InterestPrisoner));
    // The arrays start zeroed, and 0 marks a free slot, so no separate clearing is needed. Running
    // this again forgets all registered ids.
    m_pUsers = std::make_unique<uint16_t[]>(m_uUserCapacity);
    m_pHeroUsers = std::make_unique<uint16_t[]>(m_uHeroUserCapacity);
    m_pPrisoners = std::make_unique<uint16_t[]>(m_uPrisonerCapacity);
    m_uUserCount = 0;
    m_uHeroUserCount = 0;
    m_uPrisonerCount = 0;
}

void CActorRoom::Paint()
{
    const CActorDungeon* owner = GetDungeonActor();
    // Only rooms of dungeons numbered 1 and up take their owner's colour.
    if (!m_pLevelNode || m_iDungeon <= 0 || !owner)
        return;
    CLevelNodeGroup::NodeList tiles(kMaxPropNodes);
    m_pLevelNode->CollectTilesUnder(tiles, "ColourGroup");
    for (int i = 0; i < tiles.Count(); ++i)
        if (auto* tile = dynamic_cast<CLevelNodeTile*>(tiles.GetAt(i)))
            Gfx::CObject::SetMaterialVec3(tile->GetObject(), owner->GetColour(), "PAINTCOLOR10");
}

// Start, step and frame.

CActorDungeon* CActorRoom::GetDungeonActor() const
{
    // Prefers the dungeon that is being read when it has this room's index, as PlaceRoomLevelNode
    // does, so a room created during a read finds the right owner.
    CActorDungeon* reading = m_session.GetDungeonBeingRead();
    if (reading && reading->GetIndex() == m_iDungeon)
        return reading;
    return m_session.GetDungeon(m_iDungeon);
}

// Resolves the i-th point of a kind in two hops: the kind's list gives a link index, and the
// node's links give the point. A room with no node, a kind or position out of range, or an index
// past the links gives null.
const InterestPointLink* CActorRoom::GetInterest(int32_t kind, int32_t i) const
{
    if (!m_pLevelNode || kind < 0 || kind >= kInterestKinds || i < 0 || i >= m_aInterests[kind].Count())
        return nullptr;
    const int32_t index = m_aInterests[kind][i];
    const Common::TArray<InterestPointLink>& links = m_pLevelNode->GetInterestLinks();
    return index < links.Count() ? &links[index] : nullptr;
}

int32_t CActorRoom::GetInterestCount(int32_t kind) const
{
    return kind >= 0 && kind < kInterestKinds ? m_aInterests[kind].Count() : 0;
}

// The room's id doubles as its zone number in the dungeon's grid, so this only works once Start
// has set m_uId. Without a grid or a matching zone nothing happens.
void CActorRoom::SetZoneActivationCell()
{
    const CActorDungeon* owner = GetDungeonActor();
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || m_uId >= grid->GetZoneCount())
        return;
    if (CNavZone* zone = grid->GetZone(m_uId))
        zone->m_iActivationCell = GetInterestCell(InterestActivation, 0);
}

// Needs the coroutine that Init makes, because it is used here unchecked. A script name of Forge
// starts the function ForgeRoom with the dungeon index and the room id as its two arguments.
void CActorRoom::Start(uint16_t id)
{
    m_uId = id;
    // Comes after the id is stored, since the zone is looked up by it.
    SetZoneActivationCell();
    char name[kNameSize];
    std::snprintf(name, sizeof(name), "%sRoom", m_szScriptName);
    m_pCoroutine->SetName(name);
    CLuaParamsInts params;
    params.SetNumParams(2);
    params.SetParam(0, m_iDungeon);
    params.SetParam(1, m_uId);
    // A start that fails has logged its own error.
    if (m_session.GetHost().StartScriptCoroutine(name, &params, m_pCoroutine))
        LogMessage(LOG_POS, "Room coroutine correctly executed");
}

void CActorRoom::Step(float stepMs)
{
    if (!m_pCoroutine)
        return;
    m_pCoroutine->Update(&stepMs);
    // A message waits for the coroutine's next resume; once it went, the room asks nothing more.
    if (m_pCoroutine->GetPendingReturns() == 0)
        m_pCoroutine->SetResumeFlag(false);
    StepPropMoves(stepMs);
}

void CActorRoom::Update(float frameMs)
{
    UpdatePropMoves(frameMs);
    UpdateLights(frameMs);
}

// The coroutine protocol.

void CActorRoom::Post(const int32_t* values, int32_t count, bool now)
{
    // The values and the resume flag belong together: the flag asks the coroutine's next update in
    // Step to deliver what is pending. With now false the message just waits for that.
    m_pCoroutine->SetPendingReturns(count, values);
    m_pCoroutine->SetResumeFlag(true);
    // Only a thread that waits in a yield is resumed now; the room's own script calling back
    // into its room runs, and gets the values at the room's next update.
    if (!now || !CLuaArgs::IsWaitingInYield(m_pCoroutine))
        return;
    m_pCoroutine->Resume();
    // Delivered: the next update has nothing to hand over (a thread that runs now keeps it).
    if (m_pCoroutine->GetPendingReturns() == 0)
        m_pCoroutine->SetResumeFlag(false);
}

// Packs an action code and its arguments for the script: the code is always the first value.
// RoomAction(7, 8, 9), for example, posts four values, the code followed by 7, 8 and 9. The third
// argument of Post decides whether a waiting script hears it at once or at the next step.
void CActorRoom::ResumeRoom(int32_t action, const int32_t* values, int32_t count)
{
    if (!m_pCoroutine)
        return;
    // Arguments the caller did not pass read as 0, so a short or null array is fine.
    auto value = [&](int32_t i) { return values && i < count ? values[i] : 0; };
    int32_t pack[CLuaCoroutine::kMaxValues] = {action};
    switch (action)
    {
    case RoomActionActivate:
    case RoomActionDeactivate:
        Post(pack, 1, true);
        // Deactivating pauses the node's sounds and activating lets them go on.
        if (m_pLevelNode)
            m_pLevelNode->PauseSounds(action == RoomActionDeactivate);
        return;
    case RoomActionRegisterWorker:
    case RoomActionUnregisterWorker:
        // The worker comes from the member, not from the arguments. RegisterWorker must therefore
        // set it before calling, and UnregisterWorker may clear it only afterwards. A registration
        // waits for the next step, while an unregistration goes out at once if the script is
        // waiting.
        pack[1] = m_uWorker;
        Post(pack, 2, action == RoomActionUnregisterWorker);
        return;
    case RoomActionUpdateState:
    {
        // A negative count sends the action code alone. The pack must hold one value more than
        // kMaxUpdateValues, because the code takes the first place.
        const int32_t n = std::clamp(count, 0, kMaxUpdateValues);
        for (int32_t i = 0; i < n; ++i)
            pack[i + 1] = value(i);
        Post(pack, n + 1, true);
        return;
    }
    case RoomActionAction:
        pack[1] = value(0);
        pack[2] = value(1);
        pack[3] = value(2);
        Post(pack, 4, false);
        return;
    case RoomActionUnregisterUser:
        pack[1] = value(0);
        Post(pack, 2, true);
        return;
    case RoomActionPrisonerStart:
        pack[1] = value(0);
        pack[2] = value(1);
        Post(pack, 3, false);
        return;
    default:
        Common::ShowAssert("ActorRoom ResumeRoom missing case in switch");
        return;
    }
}

// Extra values are cut off after the assert; the first kMaxUpdateValues still reach the script.
void CActorRoom::UpdateState(const int32_t* values, int32_t count)
{
    if (count > kMaxUpdateValues)
        Common::ShowAssert("Too many params to copy!");
    ResumeRoom(RoomActionUpdateState, values, std::min(count, kMaxUpdateValues));
}

void CActorRoom::RoomAction(int32_t a, int32_t b, int32_t c)
{
    // A busy room drops the action altogether; it is not kept for later.
    if (m_bBusy)
        return;
    const int32_t values[] = {a, b, c};
    ResumeRoom(RoomActionAction, values, 3);
}

// Changes nothing in the room itself: the action is packed into a command and left pending with
// the network manager. The dungeon index travels as one byte and the room id as a signed 16-bit
// number.
void CActorRoom::QueueRoomAction(CNetManager& driver, int32_t action, int32_t first, uint16_t second) const
{
    CNetCommandRoomActionData data;
    data.m_uDungeon = static_cast<uint8_t>(m_iDungeon);
    data.m_iRoomId = static_cast<int16_t>(m_uId);
    data.m_iAction = action;
    data.m_iFirstArgument = first;
    data.m_iSecondArgument = second;
    driver.AddPendingCommand(new CNetCommandRoomAction(data));
}

// Workers.

bool CActorRoom::RegisterWorker(uint16_t id)
{
    // 0 means no worker: it is never registered.
    if (m_uWorker != 0 || id == 0)
        return false;
    // Stored before the message, which reads the id from here.
    m_uWorker = id;
    ResumeRoom(RoomActionRegisterWorker, nullptr, 0);
    return true;
}

// The script message and the clean-up of the character happen only if the worker still exists, but
// the registration is cleared in either case. If the room still wants a worker, a new one is then
// sought without teleporting.
void CActorRoom::UnregisterWorker()
{
    if (CActorCharacter* worker = m_session.GetCharacterById(m_uWorker))
    {
        const CActorCharacter::STarget registration{CActorCharacter::STarget::Room, m_uId};
        // The worker may have turned to another target since; only a target that is this very room
        // is cleared.
        if (worker->GetCombatTarget() == registration)
            worker->SetCombatTarget({});
        ResumeRoom(RoomActionUnregisterWorker, nullptr, 0);
        // Clears this one status bit and leaves the others as they were.
        worker->SetStateFlags(worker->GetStateFlags() & ~uint32_t(ECharacterStatus::SPHImmune));
    }
    // Must be cleared after the message above, which carries the id, and before a new worker is
    // requested.
    m_uWorker = 0;
    RequestWorker(m_bWorkerWanted, false);
}

// Records whether the room wants a worker and, where it can, sends for one. The result is true
// when the wish was merely recorded or a worker was set going, and false when none is wanted, none
// is free, or its thread did not start.
bool CActorRoom::RequestWorker(bool wanted, bool teleport)
{
    if (!wanted || m_iDungeon == 0)
    {
        m_bWorkerWanted = wanted;
        return wanted;
    }
    // A dungeon numbered above the player count gets no worker search; the wish is noted and
    // counts as success. With two players that applies to dungeon 3 and up.
    if (m_iDungeon > m_session.GetPlayerCount())
    {
        m_bWorkerWanted = wanted;
        return true;
    }
    CActorPlayerDungeon* dungeon = m_session.GetPlayerDungeon(m_iDungeon);
    const CNavCell* cell = GetRoomCell();
    CActorCharacter* worker = dungeon ? dungeon->FindNearestAvailableWorker(cell) : nullptr;
    if (!worker)
    {
        // With nobody free the wish is dropped, so a later UnregisterWorker will not ask again by
        // itself.
        m_bWorkerWanted = false;
        return false;
    }
    const CNavCell* at = worker->GetCurrentCell();
    // Teleporting is pointless within the same zone. An unknown cell on either side counts as
    // being elsewhere.
    const bool elsewhere = !cell || !at || at->m_iZone != cell->m_iZone;
    CDungeonSpells* spells = dungeon->GetSpells();
    if (teleport && elsewhere && spells && spells->CanCast(kTeleportSpell, 0.0f))
    {
        spells->Cast(kTeleportSpell, worker->GetId(), m_iDungeon, GetInterestCell(InterestActivation, 0));
        m_bWorkerWanted = wanted;
        return true;
    }
    // Otherwise the worker runs the registering script itself, with its own id and the room's. The
    // wish is kept even if that thread fails to start.
    TLuaParams<int32_t, int32_t> params(worker->GetId(), m_uId);
    const bool started = worker->AddThread(kWorkRegisterFunction, params, true);
    m_bWorkerWanted = wanted;
    return started;
}

// Users, hero users and prisoners.

int32_t CActorRoom::AddTo(uint16_t* slots, uint16_t capacity, uint16_t& count, uint16_t id)
{
    // Takes the first free slot and returns its index, or -1 when full or for id 0, which would
    // look like a free slot. With slots 5, 0, 7 and a count of 2, adding 9 returns 1 and raises
    // the count to 3. An id that is already present is not looked for.
    if (count >= capacity || id == 0)
        return -1;
    for (int32_t i = 0; i < capacity; ++i)
    {
        if (slots[i] != 0)
            continue;
        slots[i] = id;
        ++count;
        return i;
    }
    return -1;
}

int32_t CActorRoom::AddUser(uint16_t id)
{
    return AddTo(m_pUsers.get(), m_uUserCapacity, m_uUserCount, id);
}

int32_t CActorRoom::AddHeroUser(uint16_t id)
{
    return AddTo(m_pHeroUsers.get(), m_uHeroUserCapacity, m_uHeroUserCount, id);
}

int32_t CActorRoom::AddPrisoner(uint16_t id)
{
    return AddTo(m_pPrisoners.get(), m_uPrisonerCapacity, m_uPrisonerCount, id);
}

// Unlike AddUser, the caller picks the place. A slot out of range or already taken asserts, while
// id 0 is refused quietly; all of them return -1 and change nothing.
int32_t CActorRoom::AddUserAt(int32_t slot, uint16_t id)
{
    if (slot < 0 || slot >= m_uUserCapacity)
    {
        Common::ShowAssert("User Index out of range");
        return -1;
    }
    if (m_pUsers[slot] != 0)
    {
        Common::ShowAssert("Index already in use.");
        return -1;
    }
    if (m_uUserCount >= m_uUserCapacity || id == 0)
        return -1;
    m_pUsers[slot] = id;
    ++m_uUserCount;
    return slot;
}

// Empties the slot in place rather than closing the gap, so the slot numbers of the others stay
// valid. Only the first match is freed, and false means the id was not there.
bool CActorRoom::RemoveFrom(uint16_t* slots, uint16_t capacity, uint16_t& count, uint16_t id)
{
    // Id 0 must not be searched for: it would match a free slot and lower the count wrongly.
    for (int32_t i = 0; i < capacity && id != 0; ++i)
    {
        if (slots[i] != id)
            continue;
        slots[i] = 0;
        --count;
        return true;
    }
    return false;
}

bool CActorRoom::RemoveUser(uint16_t id)
{
    return RemoveFrom(m_pUsers.get(), m_uUserCapacity, m_uUserCount, id);
}

bool CActorRoom::RemoveHeroUser(uint16_t id)
{
    return RemoveFrom(m_pHeroUsers.get(), m_uHeroUserCapacity, m_uHeroUserCount, id);
}

bool CActorRoom::RemovePrisoner(uint16_t id)
{
    return RemoveFrom(m_pPrisoners.get(), m_uPrisonerCapacity, m_uPrisonerCount, id);
}

bool CActorRoom::HasUserSpace() const
{
    // Outside training rooms, and in them below four users, a free slot is all that counts. From
    // four users on, the layout of the places decides, so free slots alone may not be enough.
    if (m_iType != RoomTraining || m_uUserCount < 4)
        return m_uUserCount < m_uUserCapacity;
    // A prisoner's place beside a free user place; the slots past the user places are not read.
    const int32_t pairs = std::min<int32_t>(m_uPrisonerCapacity, m_uUserCapacity);
    for (int32_t i = 0; i < pairs; ++i)
        if (m_pPrisoners[i] != 0 && m_pUsers[i] == 0)
            return true;
    // Beyond twice the prisoner capacity, places pair up four apart and both must be free. With 16
    // user places and 4 prisoner places, j runs from 8 to 11 and tests 8 with 12 up to 11 with 15;
    // the bound keeps j + 4 inside the array.
    for (int32_t j = 2 * m_uPrisonerCapacity; j <= int32_t(m_uUserCapacity) - 5; ++j)
        if (m_pUsers[j] == 0 && m_pUsers[j + 4] == 0)
            return true;
    return false;
}

// Tells the script both the slot and the prisoner's id; for an empty slot the id sent is 0.
void CActorRoom::StartPrisoner(int32_t slot)
{
    if (slot < 0 || slot >= m_uPrisonerCapacity)
    {
        Common::ShowAssert("Index out of range");
        return;
    }
    const int32_t values[] = {slot, m_pPrisoners[slot]};
    ResumeRoom(RoomActionPrisonerStart, values, 2);
}

// Activation.

void CActorRoom::GiveReputation(int32_t sign)
{
    // Only dungeons 1 to 4 have reputation to change, and nothing is given or taken while a
    // cut-scene zone is active. A room worth 5 adds 5 through Activate and takes 5 back through
    // Deactivate.
    if (m_iDungeon < 1 || m_iDungeon > 4 || m_iReputation == 0 || m_session.GetActiveCutSceneZone())
        return;
    if (CActorPlayerDungeon* dungeon = m_session.GetPlayerDungeon(m_iDungeon))
        dungeon->GetEconomy().AlterReputation(sign * m_iReputation);
}

void CActorRoom::Activate()
{
    // Repeated calls do nothing, which keeps the reputation from being given twice.
    if (m_bActive)
        return;
    m_session.Trace("Room::Activate", m_uId);
    if (m_pLevelNode)
        m_pLevelNode->SetVisible(true);
    SetZoneActivationCell();
    ResumeRoom(RoomActionActivate, nullptr, 0);
    GiveReputation(1);
    m_bActive = true;
    m_bRepairAssigned = false;
    // A newly activated room has no destroyed points, whatever was marked before.
    for (uint8_t& destroyed : m_aDestroyed)
        destroyed = 0;
    ShowDestroyedEffects(true);
    ShowFxNodeEffects(true);
}

// The script hears of the deactivation first, while the worker and users are still registered. The
// user, hero and prisoner slots are only read here: their characters are told to stop, but the
// slots are not emptied by this method.
void CActorRoom::Deactivate()
{
    if (!m_bActive)
        return;
    m_session.Trace("Room::Deactivate", m_uId);
    ResumeRoom(RoomActionDeactivate, nullptr, 0);
    GiveReputation(-1);
    // UnregisterWorker clears the member, so the id is kept aside to cancel that worker's action
    // afterwards.
    const uint16_t former = m_uWorker;
    UnregisterWorker();
    if (CActorCharacter* worker = m_session.GetCharacterById(former))
        worker->CancelCurrentAction();
    CancelSlotActions(m_pUsers.get(), m_uUserCapacity);
    CancelSlotActions(m_pHeroUsers.get(), m_uHeroUserCapacity);
    CancelSlotActions(m_pPrisoners.get(), m_uPrisonerCapacity);
    m_bActive = false;
}

// Passes over free slots and ids whose character no longer exists. A dead character still holding
// a slot asserts and is skipped, and the rest are handled as usual.
void CActorRoom::CancelSlotActions(const uint16_t* slots, uint16_t capacity)
{
    for (int32_t i = 0; i < capacity; ++i)
    {
        CActorCharacter* character = slots[i] ? m_session.GetCharacterById(slots[i]) : nullptr;
        if (!character)
            continue;
        if (character->HasStatus(ECharacterStatus::Dead))
        {
            Common::ShowAssert("Shouldn't cancel a current action of a dead guy");
            continue;
        }
        character->CancelCurrentAction();
    }
}

// Only records the mark; the effects follow when ShowDestroyedEffects is next called.
void CActorRoom::SetDestroyed(int32_t i, bool destroyed)
{
    if (i < 0 || i >= m_aDestroyed.Count())
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    m_aDestroyed[i] = destroyed ? 1 : 0;
}

// Effects and lights (the frame's: cosmetic, each peer alone).

void CActorRoom::ShowPropEffect(const CPropAnim& anim, bool visible)
{
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    Gfx::CFxManager* manager = world ? world->GetFxManager() : nullptr;
    Gfx::CFx* fx = manager && anim.GetEffectId() > 0 ? manager->GetFx(anim.GetEffectId()) : nullptr;
    // Nothing to do when the effect is already in the wanted state. Otherwise the link's hidden
    // flag and m_bVisible change together, because this early exit trusts m_bVisible.
    if (!fx || fx->m_bVisible == visible)
        return;
    fx->GetLink().SetHidden(!visible);
    fx->m_bVisible = visible;
}

void CActorRoom::ShowDestroyedEffects(bool visible)
{
    for (int32_t i = 0; i < GetInterestCount(InterestDeactivation); ++i)
    {
        const InterestPointLink* link = GetInterest(InterestDeactivation, i);
        // Hiding is for the destroyed points only; showing is for every point.
        if (link && link->m_pPropAnim && (visible || (i < m_aDestroyed.Count() && m_aDestroyed[i])))
            ShowPropEffect(*link->m_pPropAnim, visible);
    }
}

void CActorRoom::ShowFxNodeEffects(bool visible)
{
    for (int i = 0; i < m_fxNodes.Count(); ++i)
    {
        const auto* particle = dynamic_cast<const CLevelNodeParticle*>(m_fxNodes.GetAt(i));
        Gfx::CFx* fx = particle ? particle->GetFx() : nullptr;
        if (!fx || fx->m_bVisible == visible)
            continue;
        fx->GetLink().SetHidden(!visible);
        fx->m_bVisible = visible;
    }
}

// The level moves by delta and stays within 0 to 1: from 1.0, a delta of -0.4 gives 0.6. The time
// is in seconds and restarts the fade; UpdateLights does the actual moving.
void CActorRoom::FadeLights(float delta, float time)
{
    m_fLightFadeTime = time;
    m_fLightLevel = std::clamp(m_fLightLevel + delta, 0.0f, 1.0f);
}

void CActorRoom::SetLightIntensity(CLevelNodeLightPoint& light, float intensity)
{
    light.SetIntensity(intensity);
}

void CActorRoom::UpdateLights(float frameMs)
{
    const float seconds = frameMs * 0.001f;
    if (m_fLightFadeTime > 0.0f)
    {
        for (int i = 0; i < m_lights.Count() && i < m_afBaseIntensities.Count(); ++i)
        {
            CLevelNodeLightPoint& light = *m_lights.GetAt(i);
            const float base = m_afBaseIntensities[i];
            // Each light moves in proportion to its base intensity. With a base of 0.8, 2 seconds
            // left and a 50 ms frame the change is 0.8 / 2 * 0.05 = 0.02. The time left shrinks
            // every frame, so the change per frame grows towards the end.
            const float rate = base / m_fLightFadeTime * seconds;
            float c = light.GetIntensity();
            if (m_fLightLevel < c)
            {
                c = std::max(c - rate, m_fLightLevel);
                // A fade towards zero hides the particle effects as soon as it is under way, not
                // when the lights reach dark. The small tolerance allows for rounding in the
                // level.
                if (std::fabs(m_fLightLevel) <= 0.0001f)
                    ShowFxNodeEffects(false);
            }
            else if (m_fLightLevel > c)
                c = std::min(c + rate, std::max(base, m_fLightLevel));
            SetLightIntensity(light, c);
        }
    }
    if (m_bActive)
        FlickerLights(frameMs);
    // Runs below zero once the fade is over, which is harmless: the test above needs a positive
    // time, and FadeLights sets a new one.
    m_fLightFadeTime -= seconds;
}

void CActorRoom::FlickerLights(float frameMs)
{
    for (int i = 0; i < m_lights.Count(); ++i)
    {
        Gfx::CLight* light = m_lights.GetAt(i)->GetLight();
        // Draws from the host's cosmetic random source, as flicker belongs to the frame and not to
        // the step.
        if (light && light->m_bFlicker)
            light->UpdateFlicker(frameMs, m_session.GetHost().GetCosmeticRandom());
    }
}

// Highlight, crafting, cells and names.

void CActorRoom::SetHighlighted(bool highlighted)
{
    ISessionHost& host = m_session.GetHost();
    if (m_bHighlighted || m_iDungeon != m_session.GetLocalDungeonIndex() || !host.IsGuiInPlay())
        return;
    m_bHighlighted = highlighted;
    NoticeParams params;
    params.m_iValue = highlighted ? 1 : 0;
    params.m_iId = static_cast<int16_t>(m_uId);
    host.DeliverNotice(kNoticeHighlight, params);
}

// Kitchens and breweries can always craft. Other room types depend on the config sheet, and
// without one they cannot.
bool CActorRoom::CanCraft() const
{
    if (m_iType == RoomKitchen || m_iType == RoomBrewery)
        return true;
    const CDataSheet_Config* config = m_session.GetConfig();
    return config && config->OtherRoomsCraft > 0;
}

// The cell under the node's position, or null when the dungeon has no grid or the room no node.
// RequestWorker passes it on either way.
CNavCell* CActorRoom::GetRoomCell() const
{
    const CActorDungeon* owner = GetDungeonActor();
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || !m_pLevelNode)
        return nullptr;
    return grid->PositionToCell(Common::FixedVector3::FromVector3(m_pLevelNode->GetPosition()));
}

void CActorRoom::GetWorkSkillName(char* buffer, int size) const
{
    std::snprintf(buffer, size_t(size), "%sWork", m_szScriptName);
}

void CActorRoom::GetHeroUseSkillName(char* buffer, int size) const
{
    std::snprintf(buffer, size_t(size), "%sHeroUse", m_szScriptName);
}

std::string CActorRoom::GetSheetName() const
{
    return m_pSheet ? m_pSheet->GetName() : "";
}

// The change is added to the current fill and held within 0 to 1, so a fill of 0.75 with a change
// of 0.5 ends at 1.
void CActorRoom::StartGauge(float change, float duration)
{
    m_fGaugeDuration = duration;
    m_fGaugeFill = std::clamp(m_fGaugeFill + change, 0.0f, 1.0f);
}

} // namespace Gnar
