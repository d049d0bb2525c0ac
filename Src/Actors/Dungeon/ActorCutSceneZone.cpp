// The cut-scene zone: set-up, reuse, its run and its start script.
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"

#include "Common/Crc32.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/PathFinder.h"

namespace Gnar
{
CActorCutSceneZone::CActorCutSceneZone(CActorSession& session) : CActorDungeon(session) {}

CActorCutSceneZone::~CActorCutSceneZone()
{
    CActorSession::DeletePathFinder(m_pPathFinder);
}

uint32_t CActorCutSceneZone::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorCutSceneZone");
    return s_id;
}

bool CActorCutSceneZone::Init(int8_t index, const CDataSheet_DungeonInfo* info, const char* argument)
{
    m_argument = argument ? argument : "";
    m_bRunning = true;
    if (!m_pPathFinder)
        m_pPathFinder = std::make_unique<CPathFinder>();
    return CActorDungeon::Init(index, info, CLevel::kNoClan);
}

void CActorCutSceneZone::Restart(int8_t index, const char* argument)
{
    GetSession().Trace("CutSceneZone::Restart", index);
    m_argument = argument ? argument : "";
    m_bRunning = true;
    SetIndex(index);
    ResetRootCoroutine();
}

bool CActorCutSceneZone::Run()
{
    GetSession().Trace("CutSceneZone::Run");
    return m_bRunning;
}

bool CActorCutSceneZone::Start()
{
    GetSession().Trace("CutSceneZone::Start", GetIndex());
    if (m_argument.empty())
        return false;
    TLuaParams<int32_t> params(GetIndex());
    return StartRootScript(m_argument.c_str(), params);
}
} // namespace Gnar
