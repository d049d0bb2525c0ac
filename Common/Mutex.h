// The program's mutex: re-entrant for its owning thread, held over blocks with CScopeLock.
#pragma once

#include "Common/Linux/Mutex.h"

namespace Common
{
class CMutex : public Linux::CMutex
{
};

// A class that is locked as a whole holds its own mutex.
class CLockable
{
public:
    void Lock() { m_mutex.Lock(); }
    void Unlock() { m_mutex.Unlock(); }
    CMutex& GetMutex() { return m_mutex; }

private:
    CMutex m_mutex;
};
} // namespace Common
