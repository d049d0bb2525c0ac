// The game world's saved body: every member in its saved order, the steps only a load takes
// (prefabs registered again, the scenario found by name, the camera placed, fog and link object
// rebuilt) and the checks that a read body holds one consistent world.
#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Common/Serialization/OwnedPointer.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Ground.h"
#include "Src/Gfx/World.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PathFinder.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Net/PlayerSetup.h"
#include "Src/Projectile/Projectile.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar
{
namespace
{
constexpr int kPlayerSlots = 4;
constexpr int32_t kPrefabNameSize = 32;
constexpr int32_t kFogPlaneBytes = CPlayerFogOfWar::kPlaneSide * CPlayerFogOfWar::kPlaneSide;

// A fixed name field, byte by byte; a read name must end inside its field.
bool SerializeNameField(ZorRenderer::Serializer& s, char* name, uint32_t size)
{
    s.GetManager().TransferBytes(name, size);
    if (!s.IsReading() || s.HasFailed())
        return !s.HasFailed();
    if (std::memchr(name, 0, size) == nullptr)
    {
        name[size - 1] = 0;
        s.Fail("a name does not end inside its field");
        return false;
    }
    return true;
}

// What the body gained after its first layout, behind a version word: version 1 adds the
// shared generator; version 2 puts every dungeon's dug marks, in dungeon order, before it (the
// cells they keep Digged go on counting down after a load; a refused mark leaves the generator
// untouched). A body that ends before the word is of the first layout; it leaves the generator
// as it is.
constexpr int32_t kAdditionsVersion = 2;

void SerializeAdditions(ZorRenderer::Serializer& s, Common::CRandom& generator,
                        const Common::TArray<CActorDungeon*>& dungeons)
{
    if (s.HasFailed())
        return;
    ZorRenderer::SerializationManager& manager = s.GetManager();
    manager.Flush();
    if (s.IsReading() && manager.GetRemaining() == 0)
        return;
    int32_t version = kAdditionsVersion;
    s.SerializeInteger(&version);
    if (s.IsReading() && !s.HasFailed() && (version < 1 || version > kAdditionsVersion))
    {
        s.Fail("the additions of the body are of another version");
        return;
    }
    for (int32_t i = 0; version >= 2 && i < dungeons.Count() && !s.HasFailed(); ++i)
    {
        CNavMap empty;
        CNavMap* grid = dungeons[i]->GetGrid();
        (grid ? *grid : empty).SerializeDugMarks(s);
    }
    if (!s.HasFailed())
        generator.SerializeState(s);
}

// The effects the read objects make again while the body is read keep off the saved ids.
class CRestoringFx
{
public:
    explicit CRestoringFx(Gfx::CFxManager* fx) : m_pFx(fx)
    {
        if (m_pFx)
            m_pFx->SetRestoring(true);
    }
    ~CRestoringFx()
    {
        if (m_pFx)
            m_pFx->SetRestoring(false);
    }
    CRestoringFx(const CRestoringFx&) = delete;
    CRestoringFx& operator=(const CRestoringFx&) = delete;

private:
    Gfx::CFxManager* m_pFx;
};
// The player dungeons' repair and transport orders, once every dungeon is read.
void RestoreOrders(ZorRenderer::Serializer& s, CActorSession& world)
{
    for (CActorDungeon* dungeon : world.GetDungeons())
    {
        const auto* own = dynamic_cast<const CActorPlayerDungeon*>(dungeon);
        if (!own)
            continue;
        for (CRepairRequest* repair : own->GetRepairRequests())
            if (!repair->OnWorldRead(s.GetManager(), world))
                return;
        for (CTransportRequest* transport : own->GetTransportRequests())
            if (!transport->OnWorldRead(s.GetManager(), world))
                return;
    }
}
} // namespace

CActorSession* CActorSession::GetReadOwner(ZorRenderer::SerializationManager& manager)
{
    return static_cast<CActorSession*>(manager.GetOwner());
}

void CActorSession::Serialize(ZorRenderer::Serializer s)
{
    ZorRenderer::SerializationManager& manager = s.GetManager();
    const bool reading = s.IsReading();
    if (!reading && m_pActiveCutSceneZone)
    {
        s.Fail("the world is not saved while a cut scene plays");
        return;
    }
    if (reading && (m_aDungeons.Count() || m_aCharacters.Count() || m_kSquads.Count() || m_aTraps.Count() ||
                    m_kPets.Count() || m_aProjectiles.Count() || m_kNoticeRegistry.Count()))
    {
        s.Fail("a save is read only into a world that holds nothing yet");
        return;
    }
    void* const previousOwner = manager.GetOwner();
    manager.SetOwner(this);
    {
        Gfx::CWorld* graphics = reading ? m_host.GetGraphicsWorld() : nullptr;
        const CRestoringFx restoring(graphics ? graphics->GetFxManager() : nullptr);
        SerializeBody(s);
        manager.Flush();
    }
    manager.SetOwner(previousOwner);
}

void CActorSession::SerializeBody(ZorRenderer::Serializer& s)
{
    // Once the run has failed nothing more is read or touched: the arrays may hold buffers the
    // run has not filled, which it frees when it ends.
    const bool reading = s.IsReading();
    m_host.SerializeScriptCounters(s);
    Gfx::CWorld* world = m_host.GetGraphicsWorld();
    Gfx::CFxManager* fx = world ? world->GetFxManager() : nullptr;
    int32_t nextFx = fx ? fx->GetNextFxId() : 1;
    s.SerializeInteger(&nextFx);
    if (s.HasFailed())
        return;
    if (reading && fx)
    {
        if (fx->GetNextFxId() != 1)
            Common::ShowAssert("At least one fx has already been created. You can't change the next fx id");
        fx->SetNextFxId(nextFx);
    }
    SerializePlayerTable(s);
    SerializeRoomPrefabs(s);
    SerializeObjects(s);
    if (s.HasFailed())
        return;
    SerializePets(s);
    SerializeScenarioName(s);
    s.SerializeOwnedArray(m_aProjectiles);
    s.SerializeByte(&m_uPlayerCount);
    s.SerializeInteger(&m_iDifficulty);
    s.SerializeByte(&m_bCampaign);
    if (s.HasFailed())
        return;
    if (reading)
    {
        for (const CProjectile* projectile : m_aProjectiles)
            if (!projectile)
                s.Fail("a projectile is missing");
        if (m_bCampaign > 1)
            s.Fail("the campaign flag is not a flag");
    }
    SerializeCamera(s);
    if (s.HasFailed())
        return;
    if (reading)
    {
        // What only the scenario's set-up made: the fog over the central zone and the link object.
        if (CActorCentralZone* central = GetCentralZone())
        {
            const SBounds bounds = ComputeFogBounds();
            central->CreateFogOfWar(bounds.m_fMinX, bounds.m_fMinY, bounds.m_fMaxX, bounds.m_fMaxY);
        }
        CreateLinkObject();
    }
    SerializeFogOfWar(s);
    SerializeKeptFx(s);
    if (reading && !s.HasFailed())
        for (CActorDungeon* dungeon : m_aDungeons)
            if (CLevelNode* node = dungeon->GetLevelNode())
                node->Activate();
    s.SerializeUInt(&m_uCurrentMusic);
    s.SerializeUInt(&m_uEventMusic);
    SerializeInfoIcons(s);
    if (reading && !s.HasFailed())
        PreloadAnimations();
    // The generator is taken last, so nothing the load itself does draws from it.
    SerializeAdditions(s, m_host.GetRandom(), m_aDungeons);
}

void CActorSession::SerializePlayerTable(ZorRenderer::Serializer& s)
{
    uint8_t table[kPlayerSlots * PlayerSetup::kWireSize] = {};
    if (!s.IsReading())
        for (int slot = 0; slot < kPlayerSlots; ++slot)
            m_host.GetPlayerSetup(slot).Write(table + slot * PlayerSetup::kWireSize);
    s.GetManager().TransferBytes(table, sizeof(table));
    if (!s.IsReading() || s.HasFailed())
        return;
    for (int slot = 0; slot < kPlayerSlots; ++slot)
    {
        PlayerSetup setup;
        setup.Read(table + slot * PlayerSetup::kWireSize);
        m_host.SetPlayerSetup(slot, setup);
    }
}

void CActorSession::SerializeRoomPrefabs(ZorRenderer::Serializer& s)
{
    CLevel* level = m_host.GetLevel();
    int32_t count = 0;
    if (!s.IsReading() && level)
        count = level->GetRoomPrefabs().Count();
    s.SerializeInteger(&count);
    if (s.IsReading() &&
        (s.HasFailed() || !s.GetManager().CheckCount(count, kPrefabNameSize, kPrefabNameSize)))
        return;
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        char name[kPrefabNameSize] = {};
        if (!s.IsReading())
        {
            const CLevelNodeRoom* prefab = level->GetRoomPrefabs().GetAt(i);
            // The name it was registered under, which registers it again; registered names are
            // shorter than the field (the level keeps 31 characters).
            const char* own = prefab ? prefab->GetRegistrationName() : "";
            std::memcpy(name, own, std::min(std::strlen(own), sizeof(name) - 1));
        }
        if (SerializeNameField(s, name, kPrefabNameSize) && s.IsReading() && level)
            level->RegisterRoom(name);
    }
}

void CActorSession::SerializeObjects(ZorRenderer::Serializer& s)
{
    s.SerializeFloat(&m_fGameTime);
    s.SerializeInt16(&m_uGenericIdCounter);
    s.SerializeByte(&m_iLocalDungeon);
    s.SerializeMap(m_kCharacterSlots);
    s.SerializeOwnedArray(m_aDungeons);
    s.SerializeOwnedArray(m_aCharacters);
    s.SerializeArray(m_aTeams);
    s.Serialize(m_kSquads);
    s.SerializeArray(m_aCharactersToDelete);
    s.SerializeOwnedArray(m_aTraps);
    s.SerializeArray(m_aTrapsToDelete);
    SerializeDropTable(m_kDropTable, s);
    ZorRenderer::SerializeOwnedUnique(s, m_pPathFinder, m_pSavedPathFinder);
    ZorRenderer::SerializeOwnedUnique(s, m_pWorldMap, m_pSavedWorldMap);
    s.SerializeMap(m_kNoticeRegistry);
    if (!s.IsReading() || s.HasFailed() || !CheckReadObjects(s))
        return;
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
        m_kSquads.Get(slot)->OnRead();
    RestoreOrders(s, *this);
}

bool CActorSession::CheckReadDungeons(ZorRenderer::Serializer& s) const
{
    for (int i = 0; i < m_aDungeons.Count(); ++i)
    {
        const CActorDungeon* dungeon = m_aDungeons[i];
        const bool central = dynamic_cast<const CActorCentralZone*>(dungeon) != nullptr;
        if (!dungeon || dungeon->GetIndex() != i || central != (i == 0))
        {
            s.Fail("a dungeon is missing or out of its place");
            return false;
        }
    }
    if (m_aDungeons.Count() > 1 && !dynamic_cast<const CActorPlayerDungeon*>(GetDungeon(m_iLocalDungeon)))
    {
        s.Fail("the local dungeon is no player dungeon");
        return false;
    }
    return true;
}

bool CActorSession::CheckReadObjects(ZorRenderer::Serializer& s) const
{
    if (!CheckReadDungeons(s))
        return false;
    // Slot 0 is empty; every other slot holds a unit of a dungeon, mapped from its id.
    const int32_t characters = m_aCharacters.Count();
    bool charactersAgree = characters == 0 ? m_kCharacterSlots.Count() == 0
                                           : !m_aCharacters[0] && m_kCharacterSlots.Count() == characters - 1;
    for (int32_t slot = 1; charactersAgree && slot < characters; ++slot)
    {
        const CActorCharacter* character = m_aCharacters[slot];
        const uint16_t* mapped = character ? m_kCharacterSlots.Find(character->GetId()) : nullptr;
        charactersAgree = mapped && *mapped == slot && character->GetDungeon() >= 0 &&
                          character->GetDungeon() < m_aDungeons.Count();
    }
    if (!charactersAgree)
    {
        s.Fail("the units and their id map do not agree");
        return false;
    }
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
    {
        const CActorSquad* squad = m_kSquads.Get(slot);
        if (!squad || squad->GetSquadId() != slot)
        {
            s.Fail("a squad is missing or out of its slot");
            return false;
        }
    }
    for (const CActorTrap* trap : m_aTraps)
    {
        if (!trap)
        {
            s.Fail("a trap is missing");
            return false;
        }
    }
    // The units own their path requests: every queued one is a read unit's.
    if (m_pPathFinder && !CheckReadPathQueue())
    {
        s.Fail("a queued path request has no unit");
        return false;
    }
    for (const auto& entry : m_kNoticeRegistry)
    {
        if (!entry.value)
        {
            s.Fail("a notice has no list of subscribers");
            return false;
        }
    }
    return CheckReadDungeonIds(s);
}

bool CActorSession::CheckReadPathQueue() const
{
    for (const CPathFindRequest* request : m_pPathFinder->GetQueue())
    {
        const CActorCharacter* owner = request ? GetCharacterById(request->m_uCharacterId) : nullptr;
        if (!owner || owner->GetPathRequest() != request)
            return false;
    }
    return true;
}

bool CActorSession::CheckReadDungeonIds(ZorRenderer::Serializer& s) const
{
    // Every id a dungeon lists names a live unit, or a trap of the world.
    for (const CActorDungeon* dungeon : m_aDungeons)
    {
        for (int32_t kind = 0; kind < CActorDungeon::kKindCount; ++kind)
        {
            for (const uint16_t id : dungeon->GetKindIds(kind))
            {
                if (!GetCharacterById(id))
                {
                    s.Fail("a dungeon lists a unit the world does not hold");
                    return false;
                }
            }
        }
        for (const uint16_t id : dungeon->GetTrapIds())
        {
            if (!GetTrap(id))
            {
                s.Fail("a dungeon lists a trap the world does not hold");
                return false;
            }
        }
    }
    return true;
}

void CActorSession::SerializePets(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    // The count comes first, so a reader knows how many pets follow.
    int32_t count = m_kPets.Count();
    s.SerializeInteger(&count);
    if (!s.IsReading())
    {
        for (auto& entry : m_kPets)
        {
            uint16_t id = entry.key;
            uint16_t holder = entry.value->GetHolder();
            s.SerializeInt16(&id);
            s.SerializeInt16(&holder);
            entry.value->Serialize(s, holder);
        }
        return;
    }
    // A pet takes at least 9 bytes: ids, sheet id, dungeon and cell.
    if (s.HasFailed() || !s.GetManager().CheckCount(count, 13, sizeof(CSquadPet)))
        return;
    s.AddUndo(&m_kPets, [](void* pets) { static_cast<Common::TMap<uint16_t, CSquadPet*>*>(pets)->Clear(); });
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        uint16_t id = 0;
        uint16_t holder = 0;
        s.SerializeInt16(&id);
        s.SerializeInt16(&holder);
        if (s.HasFailed())
            return;
        if (id == 0 || m_kPets.Find(id))
        {
            s.Fail("a pet id is 0 or used twice");
            return;
        }
        CSquadPet* pet = new CSquadPet(*this);
        s.GetManager().RecordCreated(pet, &ZorRenderer::SerialDetail::DeleteObject<CSquadPet>);
        pet->SetId(id);
        pet->Serialize(s, GetCharacterById(holder) ? holder : 0);
        m_kPets.Set(id, pet);
    }
}

void CActorSession::SerializeScenarioName(ZorRenderer::Serializer& s)
{
    char name[kScenarioNameSize] = {};
    if (!s.IsReading() && m_pScenario)
    {
        const char* own = m_pScenario->GetName();
        if (std::strlen(own) >= kScenarioNameSize)
        {
            LogMessage(LOG_POS, "Save refused: the scenario name %s is longer than %d characters", own,
                       static_cast<int>(kScenarioNameSize - 1));
            s.Fail("a scenario name too long for its field");
            return;
        }
        std::memcpy(name, own, std::strlen(own));
    }
    if (!SerializeNameField(s, name, kScenarioNameSize) || !s.IsReading())
        return;
    m_pScenario = name[0] ? GetSheet<CDataSheet_Scenario>(m_host.GetSheets(), name) : nullptr;
}

void CActorSession::SerializeCamera(ZorRenderer::Serializer& s)
{
    CActorCamera* camera = m_host.GetCamera();
    Common::Vector3 eye = camera ? camera->m_eye : Common::Vector3{};
    Common::Vector3 target = camera ? camera->m_target : Common::Vector3{};
    s.SerializeVec3(&eye);
    s.SerializeVec3(&target);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_bWorldShown = 1;
    if (!camera)
        return;
    camera->m_eye = eye;
    camera->m_target = target;
    camera->UpdateOrientation();
}

void CActorSession::SerializeFogOfWar(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    const CActorCentralZone* central = GetCentralZone();
    const int32_t records = central && central->IsFogOfWarCreated() ? central->GetFogRecords().Count() : 0;
    int32_t count = records;
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading() && count != records)
    {
        s.Fail("the fog of war has another number of teams");
        return;
    }
    // Each record's team, then its explored plane.
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        int8_t team = central->GetFogRecords()[i].key;
        s.SerializeByte(&team);
        CPlayerFogOfWar* fog = s.HasFailed() ? nullptr : central->FindFogOfWar(team);
        if (!fog)
        {
            s.Fail("the fog of war of a team that has no record");
            return;
        }
        s.GetManager().TransferBytes(fog->GetExploredPlane(), kFogPlaneBytes);
    }
}

void CActorSession::SerializeKeptFx(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    Gfx::CWorld* world = m_host.GetGraphicsWorld();
    Gfx::CFxManager* own = world ? world->GetFxManager() : nullptr;
    // Without a graphics world the kept effects are read and dropped.
    Gfx::CFxManager dropped(0);
    dropped.SetNextFxId(INT32_MAX);
    Gfx::CFxManager& fx = own ? *own : dropped;
    fx.Serialize(s,
                 [this](uint16_t id) -> Gfx::CObject*
                 {
                     const CActorCharacter* character = GetCharacterById(id);
                     return character ? character->GetRenderObject() : nullptr;
                 });
    if (!s.IsReading() || s.HasFailed())
        return;
    for (CActorCharacter* character : m_aCharacters)
        if (character)
            character->TakeBackSavedFxIds();
}

void CActorSession::SerializeInfoIcons(ZorRenderer::Serializer& s)
{
    // The play screen's script icons; without one on screen, those a read game brought back
    // and no screen took yet. The count is always written, so a reader always finds the field.
    CActorGui* gui = s.IsReading() ? nullptr : m_host.GetGuiActor();
    auto* play = gui ? dynamic_cast<CStateGuiPlay*>(gui->GetCurrentState()) : nullptr;
    CInfoIconManager::SerializeScriptIcons(s, play ? play->GetInfoIconManager().GetScriptIcons()
                                                   : m_kRestoredInfoIcons);
}
} // namespace Gnar
