// Holds a lock over a block: enters on construction, leaves on destruction.
#pragma once

#include "Common/NonCopyable.h"

namespace Common::MT
{
template <typename T> class CScopeLock : public CNonCopyable
{
public:
    explicit CScopeLock(T* locked) : m_pLocked(locked)
    {
        if (m_pLocked)
            m_pLocked->Lock();
    }
    explicit CScopeLock(T& locked) : CScopeLock(&locked) {}
    ~CScopeLock()
    {
        if (m_pLocked)
            m_pLocked->Unlock();
    }

private:
    T* m_pLocked;
};
} // namespace Common::MT
