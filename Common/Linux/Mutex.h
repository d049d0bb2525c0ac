// Platform half of the mutex: a re-entrant POSIX mutex.
#pragma once

#include <pthread.h>

namespace Common::Linux
{
class CMutex
{
public:
    CMutex();
    virtual ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};
} // namespace Common::Linux
