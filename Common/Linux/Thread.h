// Platform half of the thread: a POSIX thread handle and the kernel thread id.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <pthread.h>

namespace Common::Linux
{
// The kernel id of the calling thread, asked of the kernel once per thread (and again in the
// child of a fork).
uint32_t CurrentThreadId();

class CThread
{
public:
    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts a thread that runs body; waits until the thread knows its id.
    bool Start(std::function<void()> body);
    // Lets the thread run on unwatched; the handle is gone.
    void CloseHandle();
    bool HasHandle() const { return m_hasHandle; }
    bool IsRunning() const { return m_hasHandle && m_running.load(); }
    bool IsCurrent() const;
    uint32_t GetId() const { return m_id.load(); }
    bool SetName(const char* name);
    bool SetNice(int nice);
    bool SetAffinity(uint64_t mask);

private:
    static void* Run(void* self);

    pthread_t m_handle{};
    bool m_hasHandle = false;
    std::atomic<uint32_t> m_id{0};
    std::atomic<bool> m_running{false};
    std::function<void()> m_body;
};
} // namespace Common::Linux
