// The cut-scene zone: set-up and re-entry, the step of its scene, its characters' real-time
// mark, the animated tiles and what leaving deletes.
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/PathFinder.h"
#include "ZorRenderer/MotionActor.h"

namespace Gnar
{
// Plays a scripted scene in a zone whose level can be entered again. Init builds the level, path
// finder and tile list once, Restart renews only the index, colour, root coroutine and start
// function, and either must come before Start, which hangs the script under that root. Run then
// takes the place of the base step: script first, characters next, pushes and path finder last,
// with the stop flag as its answer. DeleteProps ends the scene, while DeleteRooms also takes the
// level down.
CActorCutSceneZone::CActorCutSceneZone(CActorSession& session) : CActorDungeon(session) {}

CActorCutSceneZone::~CActorCutSceneZone()
{
    CActorSession::DeletePathFinder(m_pPathFinder);
}

uint32_t CActorCutSceneZone::GetClassId() const
{
    // The hash is computed at the first call and kept. A save stores this id to make the class
    // again, so changing the string breaks reading older saves.
    static const uint32_t s_id = Common::MakeClassId("CActorCutSceneZone");
    return s_id;
}

void CActorCutSceneZone::TakeCentralColour()
{
    // Index 0 is the central zone. Without it the zone keeps the colour it already had.
    const CActorDungeon* central = GetSession().GetDungeon(0);
    if (!central)
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    SetColour(central->GetColour());
}

void CActorCutSceneZone::SetStartFunction(const char* startFunction)
{
    // A null name becomes an empty one, which Start refuses without touching the script host.
    m_startFunction = startFunction ? startFunction : "";
    if (m_startFunction.size() > kStartFunctionLength)
        m_startFunction.resize(kStartFunctionLength);
}

bool CActorCutSceneZone::Init(int8_t index, const CDataSheet_DungeonInfo* info, const char* startFunction)
{
    m_bStopRequested = false;
    m_pSheet = info;
    SetTeam(0);
    TakeCentralColour();
    // The base result is not passed on: even when it is false, a level node and a ground exist, so
    // the tile list below can still be built.
    CActorDungeon::Init(index, info, CLevel::kNoClan);
    if (!m_pPathFinder)
        m_pPathFinder = std::make_unique<CPathFinder>();
    SetStartFunction(startFunction);
    m_kAnimatedTiles.Build(GetLevelNode());
    // The tiles play on while the world's time stands still.
    for (CPropAnim* tile : m_kAnimatedTiles.Get())
        if (Gfx::CObject* object = tile->GetObject())
            if (ZorRenderer::CMotionActor* actor = object->GetMotionActor())
                actor->SetRealTimeFallback(true);
    return true;
}

bool CActorCutSceneZone::Restart(int8_t index, const char* startFunction)
{
    GetSession().Trace("CutSceneZone::Restart", index);
    m_bStopRequested = false;
    SetTeam(0);
    SetIndex(index);
    TakeCentralColour();
    // Leaving the scene deleted the root, and Start can hang nothing without a new one.
    ResetRootCoroutine();
    SetStartFunction(startFunction);
    return true;
}

bool CActorCutSceneZone::Run(float stepMs)
{
    CActorSession& session = GetSession();
    session.Trace("CutSceneZone::Run", stepMs);
    if (CLuaCoroutine* root = GetRootCoroutine())
    {
        root->SetResumeFlag(true);
        root->Update(&stepMs);
    }
    // Collected after the script ran, so characters it has just created are updated in this same
    // step.
    Common::TArray<CActorCharacter*> characters;
    CollectCharacters(characters);
    // A character the script removed meanwhile is no longer listed.
    for (CActorCharacter* character : characters)
        character->Update(stepMs);
    // Player dungeons count from 1, since index 0 is the central zone.
    for (int32_t player = 1; player <= session.GetPlayerCount(); ++player)
        if (CActorPlayerDungeon* dungeon = session.GetPlayerDungeon(player))
            if (CDungeonScenario* scenario = dungeon->GetScenario())
                scenario->Step(stepMs);
    // The updates may have created or destroyed characters, so the pointers are gathered afresh
    // before the push pass uses them.
    characters.Clear();
    CollectCharacters(characters);
    CPushRecordArray& records = session.GetPushRecords();
    session.GetOverlapPairBuilder()(characters, records);
    ResolveOverlapPairs(records);
    ApplyOverlapPairs(characters, records);
    ApplyCharacterPushes(stepMs, characters);
    if (m_pPathFinder)
    {
        SetNavigationWorld(&session);
        m_pPathFinder->Update();
    }
    // Read last: a stop the script asks for during this step still lets the characters and pushes
    // finish, and this same call reports it.
    return !m_bStopRequested;
}

void CActorCutSceneZone::DeleteRooms()
{
    DeleteProps();
    CActorSession::DeletePathFinder(m_pPathFinder);
    // The tiles were gathered from the level node, which the base call deletes, so the list is
    // emptied first.
    m_kAnimatedTiles.Clear();
    // The base calls the virtual DeleteProps a second time. The lists are empty and the root is
    // null by then, so the repeat does nothing.
    CActorDungeon::DeleteRooms();
}

void CActorCutSceneZone::DeleteProps()
{
    CActorSession& session = GetSession();
    for (int32_t kind = 0; kind < kKindCount; ++kind)
        while (!GetKindIds(kind).IsEmpty())
        {
            // The head is read anew each pass because destroying a character may shorten the list.
            // Each pass loses at least this id, so the loop ends.
            const uint16_t id = GetKindIds(kind)[0];
            if (CActorCharacter* character = session.GetCharacterById(id))
                session.DestroyCharacter(character);
            // Without a live character (or one listed under another parent) the id goes here.
            if (!GetKindIds(kind).IsEmpty() && GetKindIds(kind)[0] == id)
                DropKindIdAt(kind, 0);
        }
    CActorDungeon::DeleteProps();
    // From here Start fails until Restart makes a new root.
    DeleteRootCoroutine();
}

void CActorCutSceneZone::Step(float stepMs)
{
    Common::ShowAssert("Step should never be called in ActorCutSceneZone");
    CActorDungeon::Step(stepMs);
}

void CActorCutSceneZone::Update(float frameMs)
{
    CActorDungeon::Update(frameMs);
    m_kAnimatedTiles.Update();
}

void CActorCutSceneZone::MarkRealTime(uint16_t id, bool on) const
{
    // An unknown id, a character without a render object or an object without a motion actor is
    // passed over, so the mark reaches only what exists at the time of the call.
    const CActorCharacter* character = GetSession().GetCharacterById(id);
    const Gfx::CObject* object = character ? character->GetRenderObject() : nullptr;
    if (ZorRenderer::CMotionActor* actor = object ? object->GetMotionActor() : nullptr)
        actor->SetRealTimeFallback(on);
}

void CActorCutSceneZone::AddKindId(int32_t kind, uint16_t id)
{
    CActorDungeon::AddKindId(kind, id);
    MarkRealTime(id, true);
}

void CActorCutSceneZone::RemoveKindId(int32_t kind, uint16_t id)
{
    MarkRealTime(id, false);
    CActorDungeon::RemoveKindId(kind, id);
}

bool CActorCutSceneZone::Start()
{
    GetSession().Trace("CutSceneZone::Start", GetIndex());
    if (m_startFunction.empty())
        return false;
    TLuaParams<int32_t> params(GetIndex());
    return StartRootScript(m_startFunction.c_str(), params);
}
} // namespace Gnar
