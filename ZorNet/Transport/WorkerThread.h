// A named worker thread that calls one function in a loop, sleeping a fixed interval after each
// pass, until its owner stops it (the transport thread is one).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace ZorNet
{
class WorkerThread
{
public:
    using Function = void (*)(void* context);

    WorkerThread(Function function, void* context, uint32_t intervalMs, std::string name,
                 bool runOnce = false);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread once; a second call does nothing.
    void Start();
    // Sets the stop flag and waits for the thread to end.
    void Stop();
    bool IsStarted() const { return m_started; }
    bool IsStopping() const { return m_stop; }
    const std::string& GetName() const { return m_name; }

    // Names the calling thread for debuggers and tools (cut to what the system keeps).
    static void NameCurrentThread(const std::string& name);

private:
    void Run();

    Function m_function;
    void* m_pContext;
    uint32_t m_intervalMs;
    std::string m_name;
    bool m_runOnce;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    std::thread m_thread;
};
} // namespace ZorNet
