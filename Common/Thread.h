// A named thread with a priority level and an affinity mask. Subclasses give the body.
// Deleting a CThread never stops or waits for the thread: the owner stops it first.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Linux/Thread.h"

namespace Common
{
// The kernel id of the calling thread.
uint32_t GetCurrentThreadId();

class CThreadBase
{
public:
    virtual ~CThreadBase() = default;
    // The thread's body; its result is the thread's exit code.
    virtual uint32_t ThreadMain() = 0;
};

class CThread : public CThreadBase
{
public:
    CThread();
    ~CThread() override;

    // Closes a previous handle, starts the thread and names it when a name is given.
    virtual bool Start(const char* name = nullptr);
    // Forgets the handle without waiting; the thread runs on.
    virtual void CloseHandle();
    bool IsRunning() const;
    bool IsCurrent() const;
    // Levels 0 (time critical) to 6 (idle), 3 is normal; false for any other level or when
    // the system refuses the level (reported in the log, never fatal).
    bool SetPriority(int level);
    bool SetAffinity(uint64_t mask);
    uint32_t GetExitCode() const { return m_exitCode; }
    // The kernel id of the thread; 0 before it started.
    uint32_t GetThreadId() const;

    // The nice value that stands for a priority level, or nothing for a level outside 0..6.
    static bool NiceForLevel(int level, int& nice);

private:
    std::unique_ptr<Linux::CThread> m_pPlatform;
    uint32_t m_exitCode = 0;
};
} // namespace Common
