// CLuaCoroutine: the record of one script thread: its wait timer, the values it hands to its
// parent or receives at its next resume, and the child threads it started. A record that only
// waits out its timer may be put asleep by its holder, which then leaves its updates out; the
// record wakes its holder before anything reads its timer or changes it.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Lua/CoroutineSleeper.h"
#include "lua.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CLuaManager;

class CLuaCoroutine
{
public:
    static constexpr int kNameSize = 32;
    static constexpr int kMaxValues = 5;

    // Answers whether a cut-scene zone is active and the record is the central zone's
    // coroutine; set by the game world.
    using MegaCutSceneCheck = bool (*)(const CLuaCoroutine* record);
    static void SetMegaCutSceneCheck(MegaCutSceneCheck check);

    CLuaCoroutine() = default;
    ~CLuaCoroutine();
    CLuaCoroutine(const CLuaCoroutine&) = delete;
    CLuaCoroutine& operator=(const CLuaCoroutine&) = delete;

    // Once per frame by the owner: runs the children, counts the wait timer down, resumes
    // when due. False when the record has finished and may be removed.
    bool Update(const float* pFrameMs);
    // Resumes the thread with the pending returns; true when it yielded again.
    bool Resume();
    // Starts a child running the global function name with the values above the first slot
    // of L's stack; its id, or -1 when it failed at once.
    int32_t StartNewThread(const char* name, lua_State* L);
    // Stops and removes the first child with that id; another id changes nothing.
    void StopThread(int32_t childId);
    // Takes a record over as its last child (its thread is started by the caller); a child
    // whose thread never suspends leaves at the next update.
    void AddChild(CLuaCoroutine* child);
    // Gives a child up to the caller, who owns it then; null outside the children.
    CLuaCoroutine* TakeChild(int32_t index);
    // Unregisters the thread from the script host and lets it go.
    void ReleaseThread();
    // Deletes the children, releases the thread and resets every counter.
    void Clear();
    // The record that runs now: down the first children of sequential records.
    CLuaCoroutine* GetActiveChild();
    // Saves the record and its children, which it owns; holders of a record save it as an
    // owned pointer, so a damaged save cannot make a record its own descendant.
    void Serialize(ZorRenderer::Serializer s);

    // Whether the next updates only count the timer down: a suspended thread, no children, a
    // timer of 0 or more.
    bool WaitsOnTimerOnly() const;
    // The updates of frameMs each until the one that resumes the thread (1: the next), at most
    // kMaxSleep; 1 for a length that never counts down.
    int32_t UpdatesUntilResume(float frameMs) const;
    static constexpr int32_t kMaxSleep = 1 << 16;
    // Counts the timer down as that many updates of frameMs would, nothing else.
    void CountDown(float frameMs, int32_t updates);
    // The holder that leaves the record's updates out, null when awake; set without a call.
    void SetSleeper(ICoroutineSleeper* sleeper) { m_pSleeper = sleeper; }
    ICoroutineSleeper* GetSleeper() const { return m_pSleeper; }
    // Tells a holder of the sleeping record to count its timer down now.
    void Wake()
    {
        if (ICoroutineSleeper* sleeper = m_pSleeper)
        {
            m_pSleeper = nullptr;
            sleeper->WakeCoroutine(*this);
        }
    }

    lua_State* GetThread() const { return m_pThread; }
    void SetThread(lua_State* thread, int32_t registryRef);
    int32_t GetRegistryRef() const { return m_iRegistryRef; }
    int32_t GetId() const { return m_iId; }
    void SetId(int32_t id) { m_iId = id; }
    const char* GetName() const { return m_szName; }
    // Copies the name, cut to 31 characters.
    void SetName(const char* name);
    // The timer as the updates left it (a sleeping record is woken for it).
    float GetWaitTimer() const
    {
        const_cast<CLuaCoroutine*>(this)->Wake();
        return m_fWaitTimer;
    }
    void SetWaitTimer(float seconds)
    {
        Wake();
        m_fWaitTimer = seconds;
    }
    bool GetResumeFlag() const { return m_bResume; }
    void SetResumeFlag(bool resume)
    {
        Wake();
        m_bResume = resume;
    }
    int32_t GetWaitCount() const { return m_iWaitCount; }
    void SetWaitCount(int32_t count)
    {
        Wake();
        m_iWaitCount = count;
    }
    int32_t GetResultsForParent() const { return m_iResultsForParent; }
    int32_t GetPendingReturns() const { return m_iPendingReturns; }
    const int32_t* GetValues() const { return m_aValues; }
    // The values handed to the parent when this record ends (count clamped to 0..5).
    void SetResultsForParent(int32_t count, const int32_t* values);
    // The values pushed into the thread at its next resume (count clamped to 0..5).
    void SetPendingReturns(int32_t count, const int32_t* values);
    bool IsSequential() const { return m_bSequential; }
    void SetSequential(bool sequential) { m_bSequential = sequential; }
    // One result slot (1 to 5), the counts left as they are; another slot changes nothing.
    void SetValue(int slot, int32_t value)
    {
        Wake();
        if (slot >= 1 && slot <= kMaxValues)
            m_aValues[slot - 1] = value;
    }
    // Set while the coroutine waits for a player click.
    bool GetClickWait() const { return m_bClickWait; }
    void SetClickWait(bool waiting)
    {
        Wake();
        m_bClickWait = waiting;
    }
    bool IsResuming() const { return m_bResuming; }
    const Common::TArray<CLuaCoroutine*>& GetChildren() const { return m_aChildren; }

private:
    void ClearChildren();
    static void DeleteChild(CLuaCoroutine* child);
    // The script host of a live calling state (the current one for a state no host made).
    static CLuaManager* HostOf(lua_State* L);

    lua_State* m_pThread = nullptr;
    int32_t m_iRegistryRef = 0;
    int32_t m_iId = -1;
    char m_szName[kNameSize] = {};
    float m_fWaitTimer = -1.0f;
    bool m_bResume = false;
    int32_t m_iWaitCount = 0;
    int32_t m_iResultsForParent = 0;
    int32_t m_iPendingReturns = 0;
    int32_t m_aValues[kMaxValues] = {};
    bool m_bSequential = false;
    bool m_bClickWait = false;
    bool m_bResuming = false;
    Common::TArray<CLuaCoroutine*> m_aChildren; // owned
    ICoroutineSleeper* m_pSleeper = nullptr;
};
} // namespace Gnar
