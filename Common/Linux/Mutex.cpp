/*
 * Wraps a POSIX mutex made recursive, so a thread that holds it can lock it again; each Lock needs
 * its own Unlock before another thread gets in.
 */
#include "Common/Linux/Mutex.h"

namespace Common::Linux
{
CMutex::CMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CMutex::~CMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void CMutex::Lock()
{
    pthread_mutex_lock(&m_mutex);
}

void CMutex::Unlock()
{
    pthread_mutex_unlock(&m_mutex);
}
} // namespace Common::Linux
