// The game world's life: set-up from the scenario, the start of play, the step and the frame
// in their fixed order, the clearing, and the queries.
#include "Src/Actors/Session/ActorSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Scalar.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerReplay.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Database/Sheets/DataSheet_WorldMap.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PathFinder.h"
#include "Src/Net/PlayerSetup.h"
#include "Src/Projectile/Projectile.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar
{
namespace
{
// Runs one game world from Init through StartPlay, repeated Step and Update calls, to Clear. Init
// either creates the dungeons from the scenario or has the host read a save, then sets up the
// bounds and the controller. Step advances the rules by a fixed order of subsystems, while Update
// moves what is drawn by the frame's time; an active cut scene replaces the former and freezes
// most of the latter. The dungeon array is shared by nearly all of it: index 0 is the central
// zone, the player dungeons follow, and later zones come after them. The closing queries look up
// dungeons and characters and serve the path finder.
constexpr const char* kAnimPreloadFunction = "AnimPreload";
// Half a cell: the bounds reach the outer edge of the first and last cells.
constexpr float kHalfCell = 50.0f;

// 3^exponent by repeated squaring, every product in single precision.
float PowerOfThree(int32_t exponent)
{
    float result = 1.0f;
    float base = 3.0f;
    while (exponent > 0)
    {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Truncation of a threshold; values past the 32-bit range stay at its largest value.
int32_t TruncateThreshold(float value)
{
    // The negated comparison also catches NaN, which a plain "greater or equal" test would let
    // through to the cast.
    if (!(value < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Deletes the objects from the given index on, then empties the whole array. The array must own
// its objects, and entries before that index are dropped without being deleted.
template <typename T> void DeleteAll(Common::TArray<T*>& objects, int first = 0)
{
    for (int i = first; i < objects.Count(); ++i)
        delete objects[i];
    objects.Clear();
}
} // namespace

// One set of rules for the whole process, created on first use. CacheConfig overwrites it, so the
// values of the last session to cache a config hold for all.
WorldRules& GetWorldRules()
{
    static WorldRules s_rules;
    return s_rules;
}

CActorSession::CActorSession(ISessionHost& host) : m_host(host)
{
    m_kSquads.Init(kSquadBagSize);
}

CActorSession::~CActorSession()
{
    Clear();
}

// The host's level wins; the current level is used only when the host has none.
CLevel* CActorSession::GetLevel() const
{
    CLevel* level = m_host.GetLevel();
    return level ? level : CLevel::GetCurrent();
}

Common::CRandom& CActorSession::GetRandom() const
{
    return m_host.GetRandom();
}

NetSyncCrcs& CActorSession::GetSums() const
{
    return m_host.GetSums();
}

// Sets up the world in an order that later steps rely on: prefabs are registered and the config
// cached before any dungeon is created or read, and the local dungeon is known before the
// controller starts. It returns true on every path, and a null scenario gives a world without
// dungeons.
bool CActorSession::Init(const CDataSheet_Scenario* scenario, int32_t difficulty, bool campaign)
{
    m_pScenario = scenario;
    m_uGenericIdCounter = 0;
    m_iLocalDungeon = 0;
    m_uPlayerCount = 0;
    m_iDifficulty = difficulty;
    m_bCampaign = campaign ? 1 : 0;
    m_bWorldShown = 1;
    if (Gfx::CWorld* world = m_host.GetGraphicsWorld())
        world->Init();
    if (m_host.HasScriptCoroutines())
        Common::ShowAssert("Map should be empty");
    m_host.ResetScriptCoroutines();
    // The level registers its room and element prefabs: room orders and saves name them by index.
    if (CLevel* level = m_host.GetLevel())
        level->RegisterAll();
    m_pController.reset();
    CacheConfig();
    // Set before dungeons are created or read, so that navigation code asks this session for
    // grids, teams and characters.
    SetNavigationWorld(this);
    const bool hasScript = scenario && scenario->ScriptFile.Get() && *scenario->ScriptFile.Get();
    if (m_host.IsLoadingSave())
    {
        // The scenario's script is not run again: the restored script state holds what it
        // made, and its top level would set its globals back to their start values.
        m_bLoaded = 1;
        // Restoring the save takes the place of everything in the other branch, including the
        // character array, the path finder and the world map.
        m_host.ReadSave(*this);
    }
    else
    {
        m_kSquads.Init(kSquadBagSize);
        m_bLoaded = 0;
        m_aCharacters.Reserve(kCharacterReserve);
        // Slot 0 stays empty for good, so a slot number of 0 can mean "no character". Loops over
        // the characters therefore start at 1.
        m_aCharacters.Add(nullptr);
        if (scenario)
        {
            InitDropTable(m_kDropTable, *scenario);
            // The script is loaded before the dungeons exist, and PreloadAnimations calls a script
            // function once they do.
            if (hasScript)
                m_host.LoadScriptFile(scenario->ScriptFile.Get());
            CreateDungeons(*scenario);
        }
        m_pPathFinder = std::make_unique<CPathFinder>();
        m_pWorldMap = std::make_unique<CWorldMap>(*this);
        m_pWorldMap->Init(scenario ? scenario->WorldMap.Get() : nullptr);
        PreloadAnimations();
    }
    // Both branches have filled the dungeon array by now, so the camera's bounds cover created and
    // restored dungeons alike.
    ComputeWorldBounds();
    m_pController = std::make_unique<CActorController>(*this);
    m_pController->Init(m_iLocalDungeon);
    m_host.SetAmbientColour({0.0f, 0.0f, 0.0f});
    return true;
}

// Copies the config sheet's values into the shared rules and this session's tables. Without a
// config sheet the thresholds end up empty, the price of kind 0 is zero, and the shared rules keep
// the values they had.
void CActorSession::CacheConfig()
{
    m_pConfig = GetSheet<CDataSheet_Config>(m_host.GetSheets(), CDataSheet_Config::kSheetName);
    m_aExperienceThresholds.Clear();
    m_aiUnlockPrices[0] = 0;
    if (!m_pConfig)
        return;
    WorldRules& rules = GetWorldRules();
    rules.m_iBasePrecision = m_pConfig->BasePrecision;
    rules.m_iBaseCriticalChance = m_pConfig->BaseCriticalChance;
    rules.m_iCriticalDamageMultiplier = m_pConfig->CriticalDamageMultiplier;
    rules.m_iTankAggroMultiplier = m_pConfig->TankAggroMultiplier;
    rules.m_iMeleeReach = m_pConfig->ExtraAttackRadius;
    rules.m_iStorehouseSpace = m_pConfig->StorehouseSpace;
    rules.m_iTreasureSpace = m_pConfig->TreasureSpace;
    rules.m_iMonsterLimitBase = m_pConfig->MonsterLimitBase;
    rules.m_iSquadRepsPerMember = m_pConfig->SquadRepsPerMember;
    // Only a pointer into the sheet is kept, so the config sheet must outlive the use of the
    // rules.
    rules.m_pDungeonLevels = &m_pConfig->DungeonLevels;
    const float base = static_cast<float>(m_pConfig->ThresholdBase);
    // The thresholds triple from one level to the next: a base of 100 gives 100, 300, 900, 2700.
    // With a base of 1, entry 19 is still below the limit, while entry 20 (3486784401) is held at
    // the largest 32-bit value.
    for (int32_t i = 0; i < m_pConfig->ThresholdCount; ++i)
        m_aExperienceThresholds.Add(TruncateThreshold(PowerOfThree(i) * base));
    // Kind 0 has no entry in the sheet, so each kind reads the price one place before its own
    // number: kind 1 takes entry 0.
    for (int kind = 1; kind < kPackageKinds; ++kind)
        m_aiUnlockPrices[kind] = m_pConfig->UnlockPrices.GetAt(kind - 1);
}

int32_t CActorSession::GetUnlockPrice(int32_t kind) const
{
    return kind >= 0 && kind < kPackageKinds ? m_aiUnlockPrices[kind] : 0;
}

// Slots count from 0 here, whereas the dungeon of slot 0 has index 1. A slot outside 0 to 3 has no
// clan.
int32_t CActorSession::GetSlotStyle(int32_t slot) const
{
    return slot >= 0 && slot < 4 ? DungeonStyle(m_host.GetPlayerSetup(slot)) : CLevel::kNoClan;
}

// Tells whether the scenario can use a level file, by looking through its main dungeon, its player
// dungeons, its own raids and those of its world map. The names must match exactly, including
// case, and a null file matches nothing.
bool CActorSession::IsScenarioLevelFile(const char* file) const
{
    if (!m_pScenario || !file)
        return false;
    auto isLevelOf = [file](const CDataSheet_DungeonInfo* info)
    { return info && info->LevelFile.Get() && std::strcmp(info->LevelFile.Get(), file) == 0; };
    auto inRaids = [&isLevelOf](const auto& raids)
    {
        for (int32_t i = 0; i < raids.Count(); ++i)
        {
            const CDataSheet_Raid* raid = raids.GetAt(i);
            // Testing the raid in the loop condition skips a null entry before its dungeon list is
            // touched.
            for (int32_t k = 0; raid && k < raid->RaidDungeons.Count(); ++k)
            {
                const CDataSheet_RaidDungeon* raidDungeon = raid->RaidDungeons.GetAt(k);
                if (raidDungeon && isLevelOf(raidDungeon->Dungeon.Get()))
                    return true;
            }
        }
        return false;
    };
    if (isLevelOf(&m_pScenario->MainDungeon))
        return true;
    for (int32_t i = 0; i < m_pScenario->Dungeons.Count(); ++i)
        if (isLevelOf(m_pScenario->Dungeons.GetAt(i)))
            return true;
    const CDataSheet_WorldMap* map = m_pScenario->WorldMap.Get();
    return inRaids(m_pScenario->Raids) || (map && inRaids(map->Raids));
}

// In a campaign with exactly two clans, a stored campaign value of 1 forces style 1 for whichever
// setup is passed; otherwise the player's own choice counts.
int32_t CActorSession::DungeonStyle(const PlayerSetup& setup) const
{
    const bool campaignStyle = m_bCampaign && m_pScenario && m_pScenario->Clans.Count() == 2 &&
                               m_host.GetCampaignValue(kCampaignStyleKey) == 1;
    return campaignStyle ? 1 : setup.m_uStyle;
}

// Builds the central zone and then one dungeon per player, limited by the scenario's dungeons, the
// player count and four. With four dungeons in the scenario and two players, the array holds
// indices 0, 1 and 2. It must start empty, because each player dungeon is told an index that has
// to equal its place in the array.
void CActorSession::CreateDungeons(const CDataSheet_Scenario& scenario)
{
    if (m_aDungeons.Count() != 0)
        Common::ShowAssert("Vec Dungeon should be empty here");
    // A replay takes the count from its recording, since the members present now need not match
    // it.
    const int32_t players =
        m_host.IsReplayPlaying() ? m_host.GetReplayPlayerCount() : m_host.GetMemberCount();
    m_uPlayerCount = static_cast<uint8_t>(players);
    CActorCentralZone* central = new CActorCentralZone(*this);
    m_aDungeons.Add(central);
    central->Init(&scenario.MainDungeon);
    // The central zone's team is 0. One team entry is added per dungeon, in the same order as the
    // dungeons.
    m_aTeams.Add(0);
    const int32_t localMember = m_host.GetLocalMemberId();
    for (int32_t i = 0; i < scenario.Dungeons.Count() && i < players && i < 4; ++i)
    {
        const PlayerSetup& setup = m_host.GetPlayerSetup(i);
        const int8_t index = static_cast<int8_t>(i + 1);
        if (setup.m_iMemberId == localMember)
            m_iLocalDungeon = index;
        CActorPlayerDungeon* dungeon = new CActorPlayerDungeon(*this);
        m_aDungeons.Add(dungeon);
        m_aTeams.Add(setup.m_uTeam);
        dungeon->Init(DungeonStyle(setup), index, scenario.Dungeons.GetAt(i), setup.m_uTeamColour + 1,
                      setup.m_uTeam);
        // The driver finds a leaver's dungeon by member, whatever slot the member holds later.
        m_host.RecordMemberDungeon(setup.m_iMemberId, static_cast<uint8_t>(index));
    }
    // Index 0 is the central zone, so a value still at 0 means that no setup belonged to the local
    // member.
    if (m_iLocalDungeon <= 0)
        Common::ShowAssert("Didn't Find a Dungeon for Displaying?");
    // The fog has to wait for the player dungeons, because its bounds are taken from their grids
    // as well as the central one.
    const SBounds bounds = ComputeFogBounds();
    central->CreateFogOfWar(bounds.m_fMinX, bounds.m_fMinY, bounds.m_fMaxX, bounds.m_fMaxY);
    CreateLinkObject();
}

// Places the link model halfway between the local player's ground and the central zone, turned by
// the angle between that direction and the y axis. Nothing is created if either dungeon or the
// graphics world is absent.
void CActorSession::CreateLinkObject()
{
    const CActorDungeon* local = m_iLocalDungeon > 0 ? GetDungeon(m_iLocalDungeon) : nullptr;
    const CActorDungeon* central = GetCentralZone();
    Gfx::CWorld* world = m_host.GetGraphicsWorld();
    if (!local || !central || !world)
        return;
    const Common::Vector3 from = local->GetGroundCentre();
    const Common::Vector3 to = central->GetGroundCentre();
    const Common::FixedVector3 a = Common::FixedVector3::FromVector3(from);
    const Common::FixedVector3 b = Common::FixedVector3::FromVector3(to);
    // Wrapping arithmetic: a ground read from a damaged save may sit at the range's edge.
    const auto midpoint = [](int64_t p, int64_t q)
    {
        // Halving the difference instead of the sum rounds towards p: 10 and 21 give 15, while 21
        // and 10 give 16. The unsigned casts make the subtraction and addition wrap, where signed
        // overflow would be undefined.
        const int64_t half = static_cast<int64_t>(static_cast<uint64_t>(q) - static_cast<uint64_t>(p)) / 2;
        return static_cast<int64_t>(static_cast<uint64_t>(p) + static_cast<uint64_t>(half));
    };
    const int64_t midX = midpoint(a.x, b.x);
    const int64_t midY = midpoint(a.y, b.y);
    Common::Vector3 direction = to - from;
    direction.Normalize();
    // The octree must exist before the object, whose description refers to it by index.
    m_iLinkOctree = world->CreateOctree(kLinkOctreeSize, kLinkOctreeDepth,
                                        {midX, midY, Common::FixedVector3::FromWorld(kLinkOctreeHeight)});
    if (!world->IsOctreeDisplayed(m_iLinkOctree))
        world->AddOctreeToSet(m_iLinkOctree);
    Gfx::CObjectDesc desc;
    if (m_pConfig && m_pConfig->GameModelFile.Get())
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", m_pConfig->GameModelFile.Get());
    desc.m_position = {midX, midY, Common::FixedVector3::FromWorld(kLinkObjectHeight)};
    desc.m_iOctree = m_iLinkOctree;
    m_pLinkObject = Gfx::CObject::Create(desc);
    const float angle = GetAngleBetweenVectors(direction, {0.0f, 1.0f, 0.0f});
    m_pLinkObject->GetLink().SetRotation(Common::Quaternion::FromAxisAngle(angle, {0.0f, 0.0f, 1.0f}));
}

// Tells the script which of styles 0 and 1 occur among the player dungeons. Index 0 is left out as
// the central zone, and other kinds of zone are skipped by the cast.
void CActorSession::PreloadAnimations()
{
    bool style0 = false;
    bool style1 = false;
    for (int i = 1; i < m_aDungeons.Count(); ++i)
    {
        const CActorPlayerDungeon* dungeon = dynamic_cast<const CActorPlayerDungeon*>(m_aDungeons[i]);
        if (!dungeon)
            continue;
        style0 = style0 || dungeon->GetStyle() == 0;
        style1 = style1 || dungeon->GetStyle() == 1;
    }
    TLuaParams<bool, bool> params(style0, style1);
    m_host.CallScript(kAnimPreloadFunction, &params);
}

// Grows one box over the grids of the first dungeons in the array, at most as many as asked for.
// Two opposite corner cells are enough for each grid; dungeons without a grid or with an empty one
// add nothing.
CActorSession::SBounds CActorSession::ComputeBounds(int32_t dungeons) const
{
    SBounds bounds;
    auto grow = [&bounds](const Common::FixedVector3& position)
    {
        const float x = Common::FixedVector3::ToWorld(position.x) - kHalfCell;
        const float y = Common::FixedVector3::ToWorld(position.y) - kHalfCell;
        bounds.m_fMinX = std::fmin(bounds.m_fMinX, x);
        bounds.m_fMaxX = std::fmax(bounds.m_fMaxX, x);
        bounds.m_fMinY = std::fmin(bounds.m_fMinY, y);
        bounds.m_fMaxY = std::fmax(bounds.m_fMaxY, y);
    };
    for (int32_t i = 0; i < dungeons && i < m_aDungeons.Count(); ++i)
    {
        const CNavMap* grid = m_aDungeons[i] ? m_aDungeons[i]->GetGrid() : nullptr;
        if (!grid || grid->GetCellCount() == 0)
            continue;
        grow(grid->CellToPosition(0, 0));
        grow(grid->CellToPosition(grid->GetWidth() - 1, grid->GetHeight() - 1));
    }
    return bounds;
}

CActorSession::SBounds CActorSession::ComputeFogBounds() const
{
    // The raid and cut-scene zones come after the player dungeons.
    int32_t dungeons = m_aDungeons.Count() > 0 ? 1 : 0;
    // Counts the unbroken run of player dungeons after the central zone and stops at the first
    // other entry. A central zone, two player dungeons and a raid zone give 3.
    while (dungeons < m_aDungeons.Count() && dynamic_cast<const CActorPlayerDungeon*>(m_aDungeons[dungeons]))
        ++dungeons;
    return ComputeBounds(dungeons);
}

void CActorSession::ComputeWorldBounds()
{
    const SBounds bounds = ComputeBounds(m_aDungeons.Count());
    if (CActorCamera* camera = m_host.GetCamera())
        camera->SetBounds(bounds.m_fMinX, bounds.m_fMaxX, bounds.m_fMinY, bounds.m_fMaxY);
}

// Begins play after Init. Prop sounds and the controller's state are set for new and loaded worlds
// alike, but a loaded world skips the map points and the dungeon starts.
void CActorSession::StartPlay()
{
    for (CActorDungeon* dungeon : m_aDungeons)
        dungeon->StartPropSounds();
    if (m_pController)
    {
        if (m_host.IsReplayPlaying())
            m_pController->ChangeState(new CStateControllerReplay());
        else
            m_pController->ChangeState(new CStateControllerIdle());
    }
    if (!m_bLoaded)
    {
        if (m_pWorldMap)
            m_pWorldMap->GeneratePoints();
        // The count is read again on each pass, so a dungeon appended while another starts is
        // started too.
        for (int i = 0; i < m_aDungeons.Count(); ++i)
            StartDungeon(*m_aDungeons[i]);
    }
    // Sent last, so whoever receives the notice finds the dungeons already started.
    m_host.DeliverNotice(NoticePlayStarted, NoticeParams{});
}

void CActorSession::StartDungeon(CActorDungeon& dungeon)
{
    dungeon.Start();
    m_host.OnDungeonStarted(dungeon);
}

// Advances the rules by one step in a fixed order: controller, projectiles, characters, squads,
// dungeons, traps, pets, then graphics and paths. Changing the order changes which state each part
// sees, and so the outcome of the step. While a cut scene is active, only the scene is stepped.
void CActorSession::Step(float stepMs)
{
    RemoveEndedCutSceneZone();
    if (m_pActiveCutSceneZone)
    {
        StepCutScene(stepMs);
        return;
    }
    Trace("Session::StateStep", stepMs);
    CStateMachine::Step(stepMs);
    // The step comes in milliseconds and the game time is kept in seconds: a step of 50 adds 0.05.
    m_fGameTime += stepMs * 0.001f;
    if (m_pController)
    {
        Trace("Controller::Step", stepMs);
        m_pController->Step(stepMs);
    }
    StepProjectiles(stepMs);
    for (int slot = 1; slot < m_aCharacters.Count(); ++slot)
        m_aCharacters[slot]->Update(stepMs);
    StepSquads(stepMs);
    for (int i = 0; i < m_aDungeons.Count(); ++i)
        m_aDungeons[i]->Step(stepMs);
    for (int i = 0; i < m_aTraps.Count(); ++i)
        m_aTraps[i]->Step(stepMs);
    for (int i = 0; i < m_kPets.Count(); ++i)
        m_kPets[i].value->Update(stepMs);
    if (Gfx::CWorld* world = m_host.GetGraphicsWorld())
    {
        Trace("World::PostUpdate", stepMs);
        world->PostUpdate(stepMs);
    }
    if (m_pPathFinder)
    {
        Trace("PathFinder::Update");
        // The navigation world is a setting outside the session, so it is pointed here again
        // before the path finder asks its questions.
        SetNavigationWorld(this);
        m_pPathFinder->Update();
    }
    Trace("Session::RemoveZombieTraps");
    // Comes after the loop over the traps, so none is removed from the array while it is being
    // walked.
    RemoveZombieTraps();
    // A requested scene begins only at the end, when the world's step is complete; from the next
    // step on it runs in the world's place.
    if (m_bMegaCutScenePending)
        StartMegaCutScene();
}

void CActorSession::StepCutScene(float stepMs)
{
    // The scene runs in the lockstep step in place of the world's rules, so that every peer
    // plays it alike and leaves it at the same step; the world's time stands still.
    if (!m_pActiveCutSceneZone->Run(stepMs))
        RemoveEndedCutSceneZone();
    if (m_bMegaCutScenePending)
        StartMegaCutScene();
}

void CActorSession::StepProjectiles(float stepMs)
{
    int i = 0;
    while (i < m_aProjectiles.Count())
    {
        CProjectile* projectile = m_aProjectiles[i];
        // A true result keeps the projectile in flight; false means that it is finished and gets
        // removed.
        if (projectile->CheckHit(stepMs))
        {
            ++i;
            continue;
        }
        // The last projectile takes the place and is examined at the same index.
        m_aProjectiles.RemoveSwap(i);
        delete projectile;
    }
}

// Updates the squads that have members and deletes the empty ones. Characters are stepped earlier,
// so a squad they emptied goes in the same step, while one that empties during its own update
// stays until the next.
void CActorSession::StepSquads(float stepMs)
{
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
    {
        CActorSquad* squad = m_kSquads.Get(slot);
        if (!squad->IsEmpty())
        {
            squad->Update(stepMs);
            continue;
        }
        Trace("Session::DeleteSquad", squad->GetGenericId());
        // The squad gives up its slot while it is still in the bag; only then is it removed and
        // deleted.
        squad->ReleaseSlot();
        m_kSquads.Remove(slot);
        delete squad;
    }
}

// Moves everything drawn by the frame's time, with a null pointer counting as zero. The state
// machine's result is returned unchanged.
int CActorSession::Update(const float* frameMs)
{
    const float frame = frameMs ? *frameMs : 0.0f;
    Trace("Session::StateUpdate", frame);
    const int result = CStateMachine::Update(frameMs);
    if (m_pController)
    {
        Trace("Controller::Update", frame);
        // The controller gets the real frame time even during a cut scene, unlike the dungeons,
        // traps and projectiles below.
        m_pController->Update(frameMs);
    }
    // While a cut scene plays the world's time stands still; the scene itself runs in the step.
    const CActorCutSceneZone* zone = m_pActiveCutSceneZone;
    // A zero time is passed on instead of skipping the calls, so hiding and showing still take
    // effect during a scene.
    const float worldMs = zone ? 0.0f : frame;
    for (int i = 0; i < m_aDungeons.Count(); ++i)
        m_aDungeons[i]->Update(worldMs);
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
    {
        CActorSquad* squad = m_kSquads.Get(slot);
        squad->UpdatePetFrame(worldMs);
        squad->GetPetLink().SetHidden(!m_bWorldShown);
    }
    for (int slot = 1; slot < m_aCharacters.Count(); ++slot)
    {
        CActorCharacter* character = m_aCharacters[slot];
        const bool visible = !character->IsMarkedForDeletion();
        // A character is drawn only if the world is shown and the character is not marked for
        // deletion, whereas its effects depend on the mark alone.
        character->GetRenderLink().SetHidden(!(m_bWorldShown && visible));
        character->SetFxVisible(visible);
        // The scene's characters are drawn on towards where its steps took them.
        const bool inScene = zone && character->GetDungeon() == zone->GetIndex();
        // With a 16 ms frame during a scene, characters in the scene's dungeon move on by 16 ms
        // and all others by 0.
        character->UpdateMovement(inScene ? frame : worldMs);
    }
    for (int i = 0; i < m_aTraps.Count(); ++i)
        if (m_aTraps[i]->HasAnimation())
            m_aTraps[i]->UpdateAnimation(worldMs);
    for (int i = 0; i < m_aProjectiles.Count(); ++i)
        m_aProjectiles[i]->Update(worldMs);
    for (int i = 0; i < m_kPets.Count(); ++i)
    {
        m_kPets[i].value->UpdateAnimation(worldMs);
        m_kPets[i].value->Move(worldMs);
    }
    if (Gfx::CWorld* world = m_host.GetGraphicsWorld())
    {
        Trace("World::Update", worldMs);
        world->Update(worldMs);
    }
    return result;
}

// Takes a finished cut-scene zone out of the world and does nothing while it runs or when there is
// none. The zone object is not deleted here; DeleteCutSceneZones does that for the zones that are
// kept.
void CActorSession::RemoveEndedCutSceneZone()
{
    CActorCutSceneZone* zone = m_pActiveCutSceneZone;
    if (!zone || zone->IsRunning())
        return;
    Trace("Session::EndCutSceneZone", zone->GetIndex());
    zone->DeleteProps();
    const int index = zone->GetIndex();
    // The identity check keeps another dungeon from being removed if the zone no longer stands at
    // its own index.
    if (index >= 0 && index < m_aDungeons.Count() && m_aDungeons[index] == zone)
        m_aDungeons.RemoveAt(index);
    // The zone is expected to be last: with five dungeons its index is 4, which equals the count
    // once it is gone. Had it stood earlier, the dungeons behind it would have moved to new
    // indices.
    if (index != m_aDungeons.Count())
        Common::ShowAssert("CutScene Dungeon Id error");
    m_pActiveCutSceneZone = nullptr;
    m_host.SetSoundGroupVolume(kCutSceneSoundGroup, 1.0f);
}

// Takes the world down and is also called by the destructor. Owning containers are emptied after
// their objects are deleted, so a second call finds nothing to delete again.
void CActorSession::Clear()
{
    // The camera's scripted follows let go of the units and cells of this world.
    if (CActorCamera* camera = m_host.GetCamera())
        camera->ForgetWorld(this);
    // Must come before DeleteDungeons, which would otherwise also delete the zones that still
    // stand in the dungeon array.
    DeleteCutSceneZones();
    if (m_pWorldMap)
        m_pWorldMap->Clear();
    m_pWorldMap.reset();
    m_pLinkObject.reset();
    if (m_pController)
    {
        m_pController->Shutdown();
        m_pController.reset();
    }
    for (int slot = 1; slot < m_aCharacters.Count(); ++slot)
    {
        m_aCharacters[slot]->Release();
        delete m_aCharacters[slot];
    }
    m_aCharacters.Clear();
    // This list is only emptied, as the characters themselves were deleted through their slots
    // above.
    m_aCharactersToDelete.Clear();
    for (int slot = m_kSquads.FirstUsed(); slot < m_kSquads.Capacity(); slot = m_kSquads.NextUsed(slot))
        delete m_kSquads.Remove(slot);
    DeleteAll(m_aTraps);
    m_aTrapsToDelete.Clear();
    DeleteDungeons();
    m_aTeams.Clear();
    for (auto& entry : m_kNoticeRegistry)
        delete entry.value;
    m_kNoticeRegistry.Clear();
    if (CLevel* level = m_host.GetLevel())
        level->Clear();
    DeleteAll(m_aProjectiles);
    for (auto& entry : m_kPets)
        delete entry.value;
    m_kPets.Clear();
    if (Gfx::CWorld* world = m_host.GetGraphicsWorld())
        world->Release();
    m_kCharacterSlots.Clear();
    m_pPathFinder.reset();
    m_aExperienceThresholds.Clear();
    m_pActiveCutSceneZone = nullptr;
    m_bMegaCutScenePending = 0;
    // Another session may have taken over navigation in the meantime, and its setting must not be
    // wiped.
    if (GetNavigationWorld() == this)
        SetNavigationWorld(nullptr);
    CStateMachine::Shutdown();
}

void CActorSession::DeleteCutSceneZones()
{
    // A kept zone may still stand in the dungeon array: its place is emptied so that the
    // dungeons' deletion does not delete it a second time.
    for (auto& entry : m_kCutSceneZones)
    {
        for (int i = 0; i < m_aDungeons.Count(); ++i)
            if (m_aDungeons[i] == entry.value)
                m_aDungeons[i] = nullptr;
        entry.value->DeleteRooms();
        delete entry.value;
    }
    m_kCutSceneZones.Clear();
}

// Deletes the dungeons, rooms first, and passes over the null places that DeleteCutSceneZones
// leaves behind.
void CActorSession::DeleteDungeons()
{
    for (CActorDungeon* dungeon : m_aDungeons)
    {
        if (!dungeon)
            continue;
        dungeon->DeleteRooms();
        delete dungeon;
    }
    m_aDungeons.Clear();
}

// Queries.

CActorCentralZone* CActorSession::GetCentralZone() const
{
    return m_aDungeons.Count() > 0 ? dynamic_cast<CActorCentralZone*>(m_aDungeons[0]) : nullptr;
}

CActorDungeon* CActorSession::GetDungeon(int32_t index) const
{
    return index >= 0 && index < m_aDungeons.Count() ? m_aDungeons[index] : nullptr;
}

// Goes from the id to a slot and from there to the character. An unknown id, the empty slot 0 and
// a slot past the end all give null, so callers have to check the result.
CActorCharacter* CActorSession::GetCharacterById(uint16_t id) const
{
    const uint16_t* slot = m_kCharacterSlots.Find(id);
    if (!slot || *slot == 0 || *slot >= m_aCharacters.Count())
        return nullptr;
    return m_aCharacters[*slot];
}

CActorSquad* CActorSession::GetSquad(int32_t slot) const
{
    return m_kSquads.IsUsed(slot) ? m_kSquads.Get(slot) : nullptr;
}

// Asserts and still returns null if the index is out of range or names another kind of dungeon,
// such as the central zone at 0.
CActorPlayerDungeon* CActorSession::GetPlayerDungeon(int32_t index) const
{
    CActorPlayerDungeon* dungeon = dynamic_cast<CActorPlayerDungeon*>(GetDungeon(index));
    if (!dungeon)
        Common::ShowAssert("Specified ID does not correpond to a player dungeon! Imminent crash!");
    return dungeon;
}

// Outside a campaign each player beyond the first raises the rank by one, and the result is kept
// within 1 to 8. Difficulty 3 with four players gives 6; difficulty 7 with four gives 8, not 10.
int32_t CActorSession::GetDifficultyRank() const
{
    constexpr int32_t kLowestRank = 1, kHighestRank = 8;
    const int32_t players = IsCampaign() ? 0 : GetPlayerCount() - 1;
    return std::clamp(m_iDifficulty + players, kLowestRank, kHighestRank);
}

// The new team's number is its place in the team array, so it follows the entries added for the
// dungeons.
int32_t CActorSession::CreateTeam()
{
    const int32_t team = m_aTeams.Count();
    m_aTeams.Add(static_cast<uint8_t>(team));
    return team;
}

// Falls back to 0, the central zone's team, when there is no local player dungeon.
int32_t CActorSession::GetLocalTeam() const
{
    const CActorPlayerDungeon* dungeon = GetPlayerDungeon(m_iLocalDungeon);
    return dungeon ? dungeon->GetTeam() : 0;
}

CActorCharacter* CActorSession::GetLocalAvatar() const
{
    const CActorPlayerDungeon* dungeon = GetPlayerDungeon(m_iLocalDungeon);
    return dungeon ? GetCharacterById(dungeon->GetAvatarId()) : nullptr;
}

Common::Vector3 CActorSession::GetPlayerColor(int32_t colourIndex) const
{
    if (!m_pConfig)
        return {};
    const CDataSheet_TeamColor* colour = m_pConfig->TeamColors.GetAt(colourIndex);
    if (!colour)
        return {};
    // Scales the sheet's channels from 0-255 to 0-1, so 51 becomes 0.2. A missing config or colour
    // gives a default vector instead.
    return {static_cast<float>(colour->Red / 255.0), static_cast<float>(colour->Green / 255.0),
            static_cast<float>(colour->Blue / 255.0)};
}

// Sets visibility from the deletion mark alone; unlike Update, it does not take into account
// whether the world is shown.
void CActorSession::ApplyCharacterVisibility()
{
    for (int slot = 1; slot < m_aCharacters.Count(); ++slot)
    {
        CActorCharacter* character = m_aCharacters[slot];
        const bool visible = !character->IsMarkedForDeletion();
        character->GetRenderLink().SetHidden(!visible);
        character->SetFxVisible(visible);
    }
}

// The angle has no sign, so swapping the vectors gives the same result. Neither may have zero
// length, as the product of the lengths is the divisor.
float CActorSession::GetAngleBetweenVectors(const Common::Vector3& a, const Common::Vector3& b)
{
    return Common::Acos(a.Dot(b) / (a.Length() * b.Length()));
}

void CActorSession::DeletePathFinder(std::unique_ptr<CPathFinder>& pathFinder)
{
    pathFinder.reset();
}

// The navigation world.

CNavMap* CActorSession::GetDungeonGrid(int32_t dungeon)
{
    const CActorDungeon* found = GetDungeon(dungeon);
    return found ? found->GetGrid() : nullptr;
}

// A missing dungeon gives -1, which stays distinct from the central zone's team 0.
int32_t CActorSession::GetDungeonTeam(int32_t dungeon)
{
    const CActorDungeon* found = GetDungeon(dungeon);
    return found ? found->GetTeam() : -1;
}

int32_t CActorSession::GetGatewayCell(int32_t dungeon, int32_t target)
{
    const CActorDungeon* found = GetDungeon(dungeon);
    return found ? found->GetGatewayCell(target) : -1;
}

bool CActorSession::IsFogOfWarCreated()
{
    const CActorCentralZone* central = GetCentralZone();
    return central && central->IsFogOfWarCreated();
}

CPlayerFogOfWar* CActorSession::GetFogOfWar(int32_t team)
{
    const CActorCentralZone* central = GetCentralZone();
    return central ? central->GetFogOfWar(team) : nullptr;
}

CActorCharacter* CActorSession::FindCharacter(uint16_t id)
{
    return GetCharacterById(id);
}

// Like the character queries below, this reads through the pointer unchecked, so the caller must
// pass an existing character.
CNavCell* CActorSession::GetCharacterCell(const CActorCharacter* character)
{
    return character->GetCurrentCell();
}

int32_t CActorSession::GetCharacterZone(const CActorCharacter* character)
{
    return character->GetZone();
}

Common::FixedVector3 CActorSession::GetCharacterPosition(const CActorCharacter* character)
{
    return character->GetPosition();
}

int32_t CActorSession::GetCharacterDungeon(const CActorCharacter* character)
{
    return character->GetDungeon();
}

int32_t CActorSession::GetCharacterTeam(const CActorCharacter* character)
{
    return character->GetTeam();
}

uint32_t CActorSession::GetCharacterStateFlags(const CActorCharacter* character)
{
    return character->GetStateFlags();
}

CPathFindRequest* CActorSession::GetCharacterRequest(const CActorCharacter* character)
{
    return character->GetPathRequest();
}

void CActorSession::SetCharacterPathReady(CActorCharacter* character, bool ready)
{
    character->SetPathReady(ready);
}
} // namespace Gnar
