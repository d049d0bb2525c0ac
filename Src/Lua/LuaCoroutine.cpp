// CLuaCoroutine: updating, resuming and saving one script thread and its children.
#include "Src/Lua/LuaCoroutine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Lua/LuaManager.h"
#include "lauxlib.h"

namespace Gnar
{
namespace
{
CLuaCoroutine::MegaCutSceneCheck s_pfnMegaCutSceneCheck = nullptr;

// A thread that is not being run: suspended, finished, failed or never started. Only such a
// thread may lose its registry reference (a running one is held by nothing else).
bool IsIdle(lua_State* thread)
{
    const int status = lua_status(thread);
    if (status != 0)
        return true;
    lua_Debug frame;
    return lua_getstack(thread, 0, &frame) == 0;
}

// One update's count-down of a timer.
float CountedDown(float seconds, float frameMs)
{
    return static_cast<float>(seconds - frameMs * 0.001);
}

int32_t ClampValueCount(int32_t count)
{
    return count < 0 ? 0 : (count > CLuaCoroutine::kMaxValues ? CLuaCoroutine::kMaxValues : count);
}
} // namespace

void CLuaCoroutine::SetMegaCutSceneCheck(MegaCutSceneCheck check)
{
    s_pfnMegaCutSceneCheck = check;
}

CLuaCoroutine::~CLuaCoroutine()
{
    Clear();
}

void CLuaCoroutine::SetThread(lua_State* thread, int32_t registryRef)
{
    Wake();
    m_pThread = thread;
    m_iRegistryRef = registryRef;
}

void CLuaCoroutine::SetName(const char* name)
{
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void CLuaCoroutine::SetResultsForParent(int32_t count, const int32_t* values)
{
    Wake();
    m_iResultsForParent = ClampValueCount(count);
    for (int32_t i = 0; i < m_iResultsForParent; ++i)
        m_aValues[i] = values[i];
}

void CLuaCoroutine::SetPendingReturns(int32_t count, const int32_t* values)
{
    Wake();
    m_iPendingReturns = ClampValueCount(count);
    for (int32_t i = 0; i < m_iPendingReturns; ++i)
        m_aValues[i] = values[i];
}

bool CLuaCoroutine::WaitsOnTimerOnly() const
{
    return m_aChildren.Count() == 0 && m_pThread && m_fWaitTimer >= 0.0f &&
           lua_status(m_pThread) == LUA_YIELD;
}

int32_t CLuaCoroutine::UpdatesUntilResume(float frameMs) const
{
    float seconds = m_fWaitTimer;
    int32_t updates = 0;
    do
    {
        const float next = CountedDown(seconds, frameMs);
        ++updates;
        // A length that does not count the timer down (0, or too small for it) never resumes.
        if (!(next < seconds))
            return 1;
        seconds = next;
    } while (seconds > 0.0f && updates < kMaxSleep);
    return updates;
}

void CLuaCoroutine::CountDown(float frameMs, int32_t updates)
{
    for (int32_t i = 0; i < updates; ++i)
        m_fWaitTimer = CountedDown(m_fWaitTimer, frameMs);
}

bool CLuaCoroutine::Update(const float* pFrameMs)
{
    Wake();
    for (int32_t i = 0; i < m_aChildren.Count();)
    {
        CLuaCoroutine* child = m_aChildren[i];
        child->m_bResume = true;
        if (child->Update(pFrameMs))
        {
            ++i;
            continue;
        }
        m_aChildren.RemoveAt(i);
        if (child->m_pThread)
            child->ReleaseThread();
        if (m_bSequential && child->m_iResultsForParent != 0)
        {
            std::memcpy(m_aValues, child->m_aValues, sizeof(m_aValues));
            m_iPendingReturns = child->m_iResultsForParent;
        }
        if (child->m_iWaitCount < 1)
            DeleteChild(child);
    }
    if (m_bSequential && m_aChildren.Count() > 0)
        return true;
    if (!m_pThread)
        return false;
    if (lua_status(m_pThread) != LUA_YIELD)
    {
        ReleaseThread();
        return false;
    }
    if (m_fWaitTimer >= 0.0f)
    {
        m_fWaitTimer = CountedDown(m_fWaitTimer, *pFrameMs);
        if (m_fWaitTimer <= 0.0f)
        {
            m_fWaitTimer = -1.0f;
            return Resume();
        }
        return true;
    }
    if (m_iWaitCount < 1 && m_bResume)
        return Resume();
    return true;
}

bool CLuaCoroutine::Resume()
{
    Wake();
    if (!m_pThread)
        return false;
    // A thread that runs now (the caller itself, or a thread that resumed it) is not resumed
    // from inside: it keeps its pending values for its next resume.
    if (!IsIdle(m_pThread))
        return true;
    if (s_pfnMegaCutSceneCheck && s_pfnMegaCutSceneCheck(this))
        Common::ShowAssert("shouldn't resume this coroutine during mega cutscene"); // and it resumes
    m_iWaitCount = 0;
    const int32_t count = m_iPendingReturns;
    for (int32_t i = 0; i < count; ++i)
        lua_pushnumber(m_pThread, static_cast<lua_Number>(m_aValues[i]));
    m_bResuming = true;
    m_iPendingReturns = 0;
    lua_resume(m_pThread, count);
    m_bResuming = false;
    // A script may have cleared this record while it ran.
    if (!m_pThread)
        return false;
    if (lua_status(m_pThread) == LUA_YIELD)
        return true;
    ReleaseThread();
    return false;
}

CLuaManager* CLuaCoroutine::HostOf(lua_State* L)
{
    // The host whose state runs the thread, so that worlds on hosts of their own never mix.
    CLuaManager* host = CLuaManager::FromState(L);
    return host ? host : CLuaManager::GetInstance();
}

int32_t CLuaCoroutine::StartNewThread(const char* name, lua_State* L)
{
    Wake();
    CLuaManager* manager = HostOf(L);
    if (!manager || !L)
        return -1;
    auto* child = new CLuaCoroutine();
    lua_State* thread = manager->NewThread(child, L, name);
    lua_getglobal(thread, name);
    const int count = lua_gettop(L) - 1;
    if (count > 0)
        lua_xmove(L, thread, count);
    const int status = lua_resume(thread, count > 0 ? count : 0);
    if (status != 0 && status != LUA_YIELD)
    {
        LogMessage(LOG_POS, "Lua coroutine resume error: %s (thread: %s)", lua_tostring(thread, -1),
                   child->m_szName);
        Common::ShowAssert("StartNewThread Crash!");
        // The child never joins the children: it is released and deleted here.
        delete child;
        return -1;
    }
    m_aChildren.Add(child);
    return child->m_iId;
}

void CLuaCoroutine::StopThread(int32_t childId)
{
    Wake();
    for (int32_t i = 0; i < m_aChildren.Count(); ++i)
    {
        CLuaCoroutine* child = m_aChildren[i];
        if (child->m_iId != childId)
            continue;
        m_aChildren.RemoveAt(i);
        child->ReleaseThread();
        if (child->m_iWaitCount <= 0)
            DeleteChild(child);
        return;
    }
}

void CLuaCoroutine::AddChild(CLuaCoroutine* child)
{
    Wake();
    if (child)
        m_aChildren.Add(child);
}

CLuaCoroutine* CLuaCoroutine::TakeChild(int32_t index)
{
    Wake();
    if (index < 0 || index >= m_aChildren.Count())
        return nullptr;
    CLuaCoroutine* child = m_aChildren[index];
    m_aChildren.RemoveAt(index);
    return child;
}

void CLuaCoroutine::ReleaseThread()
{
    Wake();
    if (!m_pThread)
        return;
    // The current host: the thread's own state may be gone with a host that ended first.
    CLuaManager* manager = CLuaManager::GetInstance();
    if (manager)
    {
        manager->UnregisterCoroutine(this);
        // Finished and failed threads let their reference go as suspended ones do, or the
        // registry would keep (and every save would carry) each thread that ever ended.
        if (IsIdle(m_pThread))
            manager->ReleaseReference(m_iRegistryRef);
    }
    m_pThread = nullptr;
}

void CLuaCoroutine::Clear()
{
    Wake();
    if (m_bResuming)
        Common::ShowAssert("DONT'T SKIP ME, Coroutine shouldn't be destroyed now");
    ClearChildren();
    ReleaseThread();
    m_fWaitTimer = -1.0f;
    m_bResume = false;
    m_iWaitCount = 0;
    m_iResultsForParent = 0;
    m_iPendingReturns = 0;
    std::memset(m_aValues, 0, sizeof(m_aValues));
    m_bSequential = false;
    m_aChildren.Clear();
}

void CLuaCoroutine::ClearChildren()
{
    for (CLuaCoroutine* child : m_aChildren)
        DeleteChild(child);
    m_aChildren.Clear();
}

void CLuaCoroutine::DeleteChild(CLuaCoroutine* child)
{
    child->Clear();
    delete child;
}

CLuaCoroutine* CLuaCoroutine::GetActiveChild()
{
    CLuaCoroutine* current = this;
    while (current->m_bSequential && current->m_aChildren.Count() > 0)
        current = current->m_aChildren[0];
    return current;
}

void CLuaCoroutine::Serialize(ZorRenderer::Serializer s)
{
    Wake();
    s.SerializeInteger(&m_iRegistryRef);
    s.SerializeChars(m_szName, kNameSize);
    s.SerializeFloat(&m_fWaitTimer);
    s.SerializeBool(&m_bResume);
    s.SerializeInteger(&m_iWaitCount);
    s.SerializeInteger(&m_iResultsForParent);
    s.SerializeInteger(&m_iPendingReturns);
    for (int32_t& value : m_aValues)
        s.SerializeInteger(&value);
    s.SerializeBool(&m_bSequential);
    // The record owns its children: a child named twice, or also named elsewhere as owned,
    // fails the read (it would be deleted twice), and so does a missing child.
    s.SerializeOwnedArray(m_aChildren);
    if (s.IsReading() && !s.HasFailed() &&
        std::find(m_aChildren.begin(), m_aChildren.end(), nullptr) != m_aChildren.end())
        s.Fail("a coroutine record has a missing child");
    s.SerializeBool(&m_bClickWait);
    s.SerializeInteger(&m_iId);
    if (!s.IsReading() || s.HasFailed())
        return;
    // Saved counts beyond the five values are clamped: they index the values.
    m_iResultsForParent = ClampValueCount(m_iResultsForParent);
    m_iPendingReturns = ClampValueCount(m_iPendingReturns);
    CLuaManager* manager = CLuaManager::GetInstance();
    lua_State* thread = manager ? manager->GetRegistryThread(m_iRegistryRef) : nullptr;
    if (!thread)
    {
        // A record without its thread can never be resumed: nothing waits on it, so it goes
        // with its parent's next update instead of being kept for a waiter that cannot come.
        m_iWaitCount = 0;
        return;
    }
    m_pThread = thread;
    m_iRegistryRef = manager->ReferenceRegistryThread(m_iRegistryRef);
    manager->RegisterCoroutine(thread, this);
}
} // namespace Gnar
