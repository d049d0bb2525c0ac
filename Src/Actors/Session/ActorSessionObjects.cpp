// The game world's objects: generic ids, characters, squads, traps, scenario pets, raid and
// cut-scene zones, the mega cut scene, the deferred deletions and the script notice registry.
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraConstruction.h"
#include "Src/Actors/Camera/States/StateCameraFollow.h"
#include "Src/Actors/Camera/States/StateCameraPlay.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameNotice.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Projectile/Projectile.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar
{
namespace
{
// The code creates, finds and destroys the objects of the world and runs the cut-scene zones, with
// one generic id space shared by characters, squads, traps and pets. Creation takes an id first
// and gives up when none is left. Removal of characters and traps has two steps: an id is queued
// while the game runs, and RemoveZombieTraps later deletes the objects. A mega cut scene is
// likewise requested first and started by a separate call. Raid and cut-scene zones join the same
// dungeon array as the bases, and their position in it is their index.
constexpr int32_t kFullCircle = 360;
constexpr uint32_t kMinSpawnOffset = 1;
constexpr uint32_t kMaxSpawnOffset = 25;
constexpr int kGameplayStateCutScene = 9;
constexpr int kGameplayStateLastBase = 10;
constexpr int kDialogueSoundCategory = 3;
constexpr int kVoiceSoundCategory = 4;
// Dungeon indices are passed as int8_t, so 127 is the last one that survives the cast; 128 would
// turn into -128.
constexpr int32_t kMaxDungeonIndex = 127;

// The id is narrowed to a signed 16-bit field. An id above 32767 arrives negative, for example
// 40000 as -25536, and reads right again only after a cast to uint16_t.
NoticeParams MakeNotice(int32_t value, int32_t id)
{
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(id);
    return params;
}

// The kinds a dungeon keeps an id list of.
bool IsKindListed(int32_t kind)
{
    // Guards both AddKindId and RemoveKindId, so a unit of a kind outside the range is skipped
    // alike on spawn and on destruction.
    return kind >= 0 && kind < CActorDungeon::kKindCount;
}

// The comparison is strict to leave room for the terminating zero. Null is refused too, so the
// callers may pass script strings unchecked.
bool FitsMegaText(const char* text)
{
    return text && std::strlen(text) < CActorSession::kMegaTextSize;
}
} // namespace

// Generic ids.

bool CActorSession::IsGenericIdLive(uint16_t id) const
{
    // An object waiting in a deletion list still counts as live here for as long as the world
    // holds it, so its id is not handed out before RemoveZombieTraps has run.
    if (GetCharacterById(id) || m_kPets.Find(id) || GetTrap(id))
        return true;
    // Props belong to their dungeons rather than to an array of the world, so each dungeon is
    // asked in turn.
    for (const CActorDungeon* dungeon : m_aDungeons)
        if (dungeon && dungeon->GetProp(id))
            return true;
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
        if (m_kSquads.Get(slot)->GetGenericId() == id)
            return true;
    return false;
}

// Returns 0 when every id is taken, and every caller must then drop the object it was about to
// make. The id is not reserved: it counts as used only once the object that carries it is
// registered.
uint16_t CActorSession::IssueGenericId()
{
    if (m_uGenericIdCounter == kMaxGenericId)
        Common::ShowAssert("GenericId Overflow");
    // Past the last id the counter starts again at 1 and skips every id still in use, so no
    // two objects ever share an id and 0 keeps meaning none.
    uint16_t candidate = m_uGenericIdCounter;
    // kMaxGenericId tries visit each id from 1 to the maximum exactly once, wherever the counter
    // stands.
    for (int32_t tries = 0; tries < kMaxGenericId; ++tries)
    {
        candidate = candidate == kMaxGenericId ? 1 : static_cast<uint16_t>(candidate + 1);
        if (IsGenericIdLive(candidate))
            continue;
        // The counter moves only on success and keeps the last id given out, so the next search
        // starts right behind it. It is part of the save, which keeps the sequence going after a
        // load.
        m_uGenericIdCounter = candidate;
        return candidate;
    }
    LogMessage(LOG_POS, "No free generic id: the object is not created");
    return 0;
}

// Null stands for a missing dungeon, a dungeon without a grid and a cell out of range alike. With
// 100 cells, 0 to 99 are valid and -1 or 100 gives null.
CNavCell* CActorSession::GetDungeonCell(int8_t dungeon, int32_t cell) const
{
    const CActorDungeon* found = GetDungeon(dungeon);
    const CNavMap* grid = found ? found->GetGrid() : nullptr;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
        return nullptr;
    return grid->GetCell(cell);
}

// Characters.

CActorCharacter* CActorSession::SpawnCharacter(int8_t dungeon, int32_t cell, const char* sheetName,
                                               int32_t currentDungeon, int32_t level, int32_t withWeapon)
{
    // The cell is one of the current dungeon's.
    const int8_t current = static_cast<int8_t>(currentDungeon);
    const CNavCell* spawnCell = GetDungeonCell(current, cell);
    // Two dungeons matter here: the owner, whose kind list will hold the unit, and the current
    // one, in whose grid the cell lies. Both must exist before an id is spent or anything is
    // allocated.
    if (!spawnCell || !GetDungeon(dungeon))
    {
        LogMessage(LOG_POS, "Spawn of '%s' refused: cell %d is not in dungeon %d", sheetName ? sheetName : "",
                   cell, currentDungeon);
        return nullptr;
    }
    const uint16_t id = IssueGenericId();
    if (id == 0)
        return nullptr;
    CActorCharacter* character = new CActorCharacter(*this);
    m_aCharacters.Add(character);
    // The array and the id map are filled before Init, so the unit can already be reached through
    // them while it sets itself up. A failed Init therefore has to undo both.
    m_kCharacterSlots.Set(id, static_cast<uint16_t>(m_aCharacters.Count() - 1));
    Common::FixedVector3 position = GetDungeon(current)->GetGrid()->GetCellPosition(*spawnCell);
    // The shift along x keeps units spawned on the same cell from all standing on exactly the same
    // point. It draws from the shared generator, so every spawn that gets this far advances that
    // generator's state.
    const uint32_t offset = GetRandom().Rand32Range(kMaxSpawnOffset, kMinSpawnOffset);
    position.x += Common::FixedVector3::FromWorld(static_cast<float>(offset));
    if (!character->Init(sheetName, id, dungeon, current, position, level, withWeapon != 0))
    {
        // No unit stays: its slot and its id go with it.
        m_kCharacterSlots.Remove(id);
        // The entry is taken off the end, which relies on Init not having appended another unit.
        m_aCharacters.RemoveAt(m_aCharacters.Count() - 1);
        delete character;
        return nullptr;
    }
    character->StartAI();
    CActorDungeon* owner = GetDungeon(dungeon);
    if (IsKindListed(character->GetKind()))
        owner->AddKindId(character->GetKind(), id);
    // While a cut-scene zone is active, spawned monsters are not announced to the notice's
    // listeners.
    if (character->GetKind() == ECharacterType::Monster && !m_pActiveCutSceneZone)
        m_host.DeliverNotice(NoticeMonsterAdded, MakeNotice(0, id));
    return character;
}

// Hides the unit at once but leaves it in the world, so pointers and ids held during the current
// step stay usable. RemoveZombieTraps destroys it later. A second call for the same unit returns
// early, so the removal notice goes out once.
void CActorSession::MarkCharacterForDeletion(CActorCharacter* character)
{
    if (!character || m_aCharactersToDelete.Find(character->GetId()) >= 0)
        return;
    character->SetStateFlags(character->GetStateFlags() | ECharacterStatus::Hidden);
    character->GetRenderLink().Hide();
    if (character->GetKind() == ECharacterType::Monster)
        m_host.DeliverNotice(NoticeMonsterRemoved, MakeNotice(0, character->GetId()));
    m_aCharactersToDelete.Add(character->GetId());
}

// Deletes immediately, so nobody may use the pointer afterwards. The dungeon list and the id map
// are cleaned first, while the unit can still tell its id, kind and dungeon.
void CActorSession::DestroyCharacter(CActorCharacter* character)
{
    if (!character)
        return;
    const uint16_t id = character->GetId();
    CActorDungeon* dungeon = GetDungeon(character->GetParentDungeon());
    if (dungeon && IsKindListed(character->GetKind()))
        dungeon->RemoveKindId(character->GetKind(), id);
    int32_t slot = m_aCharacters.Find(character);
    if (m_kCharacterSlots.Find(id))
        m_kCharacterSlots.Remove(id);
    else
        Common::ShowAssert("character not found in map");
    character->Release();
    delete character;
    // Slot 0 is kept empty and -1 means not found, so in both cases there is no array entry to
    // take out.
    if (slot <= 0)
        return;
    m_aCharacters.RemoveAt(slot);
    // Every unit behind the removed one has moved down a slot and its map entry is now one too
    // high. With units in slots 1 to 4, removing slot 2 sends the ids of old slots 3 and 4 to 2
    // and 3.
    MapCharacterSlots(slot);
}

// Rewrites the id map from firstSlot to the end. Those slots must all hold units, since each one
// is dereferenced; starting at the empty slot 0 would fail.
void CActorSession::MapCharacterSlots(int32_t firstSlot)
{
    for (int32_t slot = firstSlot; slot < m_aCharacters.Count(); ++slot)
        m_kCharacterSlots.Set(m_aCharacters[slot]->GetId(), static_cast<uint16_t>(slot));
}

// Squads.

CActorSquad* CActorSession::CreateSquad(int8_t dungeon, int32_t preferredSlot)
{
    CActorSquad* squad = new CActorSquad(*this);
    // The slot is taken before the id because Init needs both. A negative slot means there was no
    // room, and then no id is drawn at all.
    const int32_t slot = m_kSquads.Add(squad);
    const uint16_t id = slot < 0 ? 0 : IssueGenericId();
    if (id == 0)
    {
        if (slot >= 0)
            m_kSquads.Remove(slot);
        delete squad;
        return nullptr;
    }
    squad->Init(dungeon, id, static_cast<int16_t>(slot), preferredSlot);
    return squad;
}

// Traps.

CActorTrap* CActorSession::CreateTrap(int8_t dungeon, int8_t owner, const char* sheetName, int32_t cell,
                                      int32_t angle)
{
    // The remainder lies between -359 and 359: 450 becomes 90 and -450 becomes -90.
    const int32_t facing = angle % kFullCircle; // keeps the sign of the angle
    char name[CActorTrap::kSheetNameSize];
    // The sheet is resolved before an id is issued, so an unknown name costs neither an id nor an
    // object. The trap is built from the name FindSheet wrote, not from the one passed in.
    if (!CActorTrap::FindSheet(*this, sheetName, name))
    {
        LogMessage(LOG_POS, "No trap sheet %s: no trap made", name);
        return nullptr;
    }
    const uint16_t id = IssueGenericId();
    if (id == 0)
        return nullptr;
    CActorTrap* trap = new CActorTrap(*this, id, dungeon, owner, name, cell, facing);
    m_aTraps.Add(trap);
    if (CActorDungeon* ownerDungeon = GetDungeon(owner))
        ownerDungeon->AddTrapId(id);
    // Sent last, when the trap is already in the world array and in its owner's list, so whoever
    // reacts can find it there.
    trap->NotifyCreated();
    return trap;
}

CActorTrap* CActorSession::GetTrap(int32_t id) const
{
    for (CActorTrap* trap : m_aTraps)
        if (trap->GetId() == id)
            return trap;
    return nullptr;
}

// The owner's list forgets the trap at once, while the object stays findable through GetTrap until
// RemoveZombieTraps runs. Calling it twice queues the id twice, and the second pass then simply
// finds no trap.
void CActorSession::DestroyTrap(int32_t id)
{
    if (const CActorTrap* trap = GetTrap(id))
    {
        if (CActorDungeon* owner = GetDungeon(trap->GetOwner()))
            owner->RemoveTrapId(static_cast<uint16_t>(id));
    }
    m_aTrapsToDelete.Add(id);
}

// Carries out the deletions queued by MarkCharacterForDeletion and DestroyTrap. It must run when
// nothing else is walking the character or trap arrays, since both shrink here.
void CActorSession::RemoveZombieTraps()
{
    // The queue holds ids because slots shift with each destroyed unit. An id whose unit is
    // already gone is skipped.
    for (const uint16_t id : m_aCharactersToDelete)
        if (CActorCharacter* character = GetCharacterById(id))
            DestroyCharacter(character);
    m_aCharactersToDelete.RemoveAll();
    for (const int32_t id : m_aTrapsToDelete)
    {
        for (int i = 0; i < m_aTraps.Count(); ++i)
        {
            if (m_aTraps[i]->GetId() != id)
                continue;
            CActorTrap* trap = m_aTraps[i];
            // The last trap takes the freed place, so the order of the traps is not kept. Leaving
            // the loop right after makes the changed index harmless.
            m_aTraps.RemoveSwap(i);
            delete trap;
            break;
        }
        LogMessage(LOG_POS, "removing zombTraps!");
    }
    m_aTrapsToDelete.RemoveAll();
}

void CActorSession::AddProjectile(CProjectile* projectile)
{
    if (projectile)
        m_aProjectiles.Add(projectile);
}

namespace
{
// Returns true when the projectile must not be made; both creating methods ask before they
// allocate.
bool RefusesSpeed(int32_t speed)
{
    if (speed > 0)
        return false;
    LogMessage(LOG_POS, "Projectile refused: its speed %d is not above 0", speed);
    return true;
}
} // namespace

// Returns null when the speed is refused, so the result needs a check. Otherwise the world owns
// the projectile and the pointer is only lent to the caller.
CProjectile* CActorSession::AddCharacterProjectile(uint16_t source, int32_t fxId, uint16_t target,
                                                   int32_t speed, int32_t damage,
                                                   const CDataSheet_FX* impactFx, bool critical,
                                                   float targetHeight, bool targetIsProp)
{
    if (RefusesSpeed(speed))
        return nullptr;
    auto* projectile = new CProjectile(*this);
    projectile->InitFromCharacter(source, fxId, target, speed, damage, impactFx, critical, targetHeight,
                                  targetIsProp);
    m_aProjectiles.Add(projectile);
    return projectile;
}

CProjectile* CActorSession::AddTrapProjectile(uint16_t target, int32_t fxId, int32_t speed, int32_t damage,
                                              const CDataSheet_FX* impactFx, bool critical,
                                              float targetHeight, const Common::FixedVector3& start)
{
    if (RefusesSpeed(speed))
        return nullptr;
    auto* projectile = new CProjectile(*this);
    projectile->InitFromTrap(target, fxId, speed, damage, impactFx, critical, targetHeight, start);
    // Only projectiles made for traps get this switched on here; those of characters keep the
    // setting they were constructed with.
    projectile->SetNotify(true);
    m_aProjectiles.Add(projectile);
    return projectile;
}

// Scenario pets.

CSquadPet* CActorSession::GetPet(uint16_t pet) const
{
    CSquadPet* const* found = m_kPets.Find(pet);
    return found ? *found : nullptr;
}

uint16_t CActorSession::CreateScenarioPet(const CDataSheet_SquadPet* sheet, int8_t dungeon, int32_t cell)
{
    CSquadPet* pet = new CSquadPet(*this);
    // A cell outside the dungeon's grid is passed on as -1 instead of failing the creation.
    pet->CreateAt(sheet, dungeon, GetDungeonCell(dungeon, cell) ? cell : -1);
    const uint16_t id = IssueGenericId();
    if (id == 0)
    {
        delete pet;
        return 0;
    }
    pet->SetId(id);
    // Registered only after the id is set, so the map key and the pet's own id agree. The world
    // owns the pet, and scripts refer to it by this id.
    m_kPets.Set(id, pet);
    return id;
}

void CActorSession::AttachPet(uint16_t pet, uint16_t holder)
{
    CSquadPet* found = GetPet(pet);
    if (!found)
        return;
    // A holder of 0 means the pet is free; DetachPet sets it back to that, so a pet should be
    // detached before it goes to another holder.
    if (found->GetHolder() != 0)
        Common::ShowAssert("Pet already has an holder");
    found->SetHolder(holder);
}

void CActorSession::DetachPet(uint16_t pet)
{
    if (CSquadPet* found = GetPet(pet))
        found->SetHolder(0);
}

void CActorSession::TeleportPet(uint16_t pet, int8_t dungeon, int32_t cell)
{
    if (CSquadPet* found = GetPet(pet))
        found->Teleport(dungeon, GetDungeonCell(dungeon, cell) ? cell : -1);
}

// Null covers both an unknown pet and whatever null GetCell itself returns, so a caller cannot
// tell the two apart.
CNavCell* CActorSession::GetPetCell(uint16_t pet) const
{
    const CSquadPet* found = GetPet(pet);
    return found ? found->GetCell() : nullptr;
}

// Zones.

int32_t CActorSession::CreateRaidZone(int32_t point, int32_t raidSheetId, int32_t raidDungeonSheetId)
{
    // The zone is appended next, so the current count becomes its index. Index and array position
    // must stay equal: a load refuses a dungeon whose index differs from its place.
    const int32_t index = m_aDungeons.Count();
    if (index > kMaxDungeonIndex)
    {
        LogMessage(LOG_POS, "Raid zone refused: no dungeon index left");
        return -1;
    }
    CActorRaidZone* zone = new CActorRaidZone(*this);
    m_aDungeons.Add(zone);
    const CDataSheet_Raid* raid = GetSheetById<CDataSheet_Raid>(m_host.GetSheets(), raidSheetId);
    const CDataSheet_RaidDungeon* raidDungeon =
        GetSheetById<CDataSheet_RaidDungeon>(m_host.GetSheets(), raidDungeonSheetId);
    zone->Init(raid, static_cast<int8_t>(index), raidDungeon, point);
    StartDungeon(*zone);
    // Links the map point to the zone through the index. Without a world map, or with an unknown
    // point, the zone still exists and starts.
    if (WorldMapPoint* mapPoint =
            m_pWorldMap ? m_pWorldMap->FindPoint(static_cast<uint32_t>(point)) : nullptr)
        mapPoint->raidDungeonId = static_cast<uint8_t>(index);
    return index;
}

// Zones are kept by the checksum of their name and used again. A zone in the dungeon array returns
// its present index, one that has left the array is appended and restarted, and an unknown one is
// made and initialised. Returns -1 when no index is left.
int32_t CActorSession::StartCutSceneZone(const char* name, const char* argument)
{
    const uint32_t key = Common::Crc32String(name ? name : "", 0xFFFFFFFFu);
    CActorCutSceneZone* const* kept = m_kCutSceneZones.Find(key);
    if (kept && m_aDungeons.Find(*kept) >= 0)
    {
        // Still playing or not yet left: the zone stays where it is.
        LogMessage(LOG_POS, "Cut-scene zone %s is already in the world", name ? name : "");
        return (*kept)->GetIndex();
    }
    const int32_t index = m_aDungeons.Count();
    if (index > kMaxDungeonIndex)
    {
        LogMessage(LOG_POS, "Cut-scene zone refused: no dungeon index left");
        return -1;
    }
    CActorCutSceneZone* zone = kept ? *kept : new CActorCutSceneZone(*this);
    // From here on new mega cut scenes are refused, monsters spawn without a notice and the world
    // cannot be saved, until the pointer is cleared.
    m_pActiveCutSceneZone = zone;
    m_aDungeons.Add(zone);
    if (kept)
    {
        zone->Restart(static_cast<int8_t>(index), argument);
    }
    else
    {
        const CDataSheet_DungeonInfo* info = GetSheet<CDataSheet_DungeonInfo>(m_host.GetSheets(), name);
        zone->Init(static_cast<int8_t>(index), info, argument);
        m_kCutSceneZones.Set(key, zone);
    }
    m_host.SetSoundGroupVolume(kCutSceneSoundGroup, kCutSceneVolume);
    return index;
}

// Only stores the request; StartMegaCutScene does the work later. A null or overlong string drops
// the whole request rather than cutting it short.
void CActorSession::RequestMegaCutScene(const char* zoneName, const char* text)
{
    // One at a time: a second zone would take the running one's place while it still plays.
    if (m_pActiveCutSceneZone)
    {
        Common::ShowAssert("Mega cut scene already playing");
        return;
    }
    if (!FitsMegaText(zoneName) || !FitsMegaText(text))
        return;
    std::snprintf(m_szMegaZoneName, sizeof(m_szMegaZoneName), "%s", zoneName);
    std::snprintf(m_szMegaText, sizeof(m_szMegaText), "%s", text);
    // Set last, so the flag never stands without both strings in place.
    m_bMegaCutScenePending = 1;
}

void CActorSession::StopMegaCutScene()
{
    LogMessage(LOG_POS, "Stopping Mega CutScene");
    // The flag and the gameplay lock undo what StartMegaCutScene set at its end.
    m_host.SetCutSceneFlag(false);
    m_host.DeliverNotice(NoticeGameplayLock, MakeNotice(0, 0));
    if (m_pActiveCutSceneZone)
        m_pActiveCutSceneZone->EndCutScene();
    else
        Common::ShowAssert("Can't stop a cut scene that doesn't exist");
    // The camera leaves the zone it followed and whatever the scene pushed over it, down to
    // the play or construction camera.
    if (CActorCamera* camera = m_host.GetCamera())
        while (camera->GetStateStack().Count() > 1 &&
               !dynamic_cast<CStateCameraPlay*>(camera->GetCurrentState()) &&
               !dynamic_cast<CStateCameraConstruction*>(camera->GetCurrentState()))
            camera->PopState();
    m_host.DeliverNotice(NoticeGotoGameplayState, MakeNotice(kGameplayStateLastBase, 0));
    // Every player's dialog ends alike on every peer: its end resumes a script coroutine.
    for (int32_t player = 1; player <= m_uPlayerCount; ++player)
        if (CActorPlayerDungeon* dungeon = GetPlayerDungeon(player))
            dungeon->EndDialogue();
}

void CActorSession::StartMegaCutScene()
{
    LogMessage(LOG_POS, "Starting Mega CutScene");
    m_host.ClearInGameTexts();
    m_host.StopSoundCategory(kDialogueSoundCategory);
    m_host.StopSoundCategory(kVoiceSoundCategory);
    // Every player's dialog ends alike on every peer: its end resumes a script coroutine.
    for (int32_t player = 1; player <= m_uPlayerCount; ++player)
        if (CActorPlayerDungeon* dungeon = GetPlayerDungeon(player))
            dungeon->EndDialogue();
    LogMessage(LOG_POS, "All Text removed");
    // Cleared before the zone is tried, so a scene that cannot start is dropped instead of being
    // tried again.
    m_bMegaCutScenePending = 0;
    const int32_t index = StartCutSceneZone(m_szMegaZoneName, m_szMegaText);
    if (index < 0)
        return;
    // The world's speed factor stays: the scene runs in the lockstep steps, which go on.
    m_host.DeliverNotice(NoticeGotoGameplayState, MakeNotice(kGameplayStateCutScene, index));
    if (CActorCamera* camera = m_host.GetCamera())
        camera->PushState(new CStateCameraFollow(index));
    // Started only after the game state and the camera have switched, so the zone begins with the
    // camera already following it.
    StartDungeon(*m_aDungeons[index]);
    m_host.SetCutSceneFlag(true);
    m_host.DeliverNotice(NoticeGameplayLock, MakeNotice(1, 0));
    m_host.ClearPanelDisplayFlags();
}

// Script notice registry.

void CActorSession::RegisterNotice(int32_t notice, int32_t coroutine)
{
    Common::TArray<int32_t>** found = m_kNoticeRegistry.Find(notice);
    if (!found)
    {
        Common::TArray<int32_t>* subscribers = new Common::TArray<int32_t>();
        subscribers->Add(coroutine);
        m_kNoticeRegistry.Set(notice, subscribers);
        return;
    }
    if ((*found)->Find(coroutine) >= 0)
    {
        Common::ShowAssert("Notice already registered");
        return;
    }
    (*found)->Add(coroutine);
}

// Unknown notices and coroutines are ignored. The last entry fills the gap, so subscribers do not
// keep their order of registration, and a list that runs empty stays in the registry for the next
// subscriber.
void CActorSession::UnregisterNotice(int32_t notice, int32_t coroutine)
{
    Common::TArray<int32_t>** found = m_kNoticeRegistry.Find(notice);
    if (!found)
        return;
    const int position = (*found)->Find(coroutine);
    if (position >= 0)
        (*found)->RemoveSwap(position);
}

// Appends copies and does not clear the output first. The caller walks its own list, so a
// coroutine may register or unregister during delivery without disturbing the walk.
void CActorSession::GetNoticeSubscribers(int32_t notice, Common::TArray<int32_t>& subscribers) const
{
    Common::TArray<int32_t>* const* found = m_kNoticeRegistry.Find(notice);
    if (!found)
        return;
    for (const int32_t coroutine : **found)
        subscribers.Add(coroutine);
}
} // namespace Gnar
