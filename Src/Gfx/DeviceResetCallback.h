// CDeviceResetCallback: what hears that the device was reset (grounds and decals). Every live
// listener is in one ring (CLinkedInstance): it joins when made, leaves when destroyed, and
// the frame calls each from the ring's tail on.
#pragma once

namespace Gnar::Gfx
{
template <typename T> class CLinkedInstance
{
public:
    CLinkedInstance(const CLinkedInstance&) = delete;
    CLinkedInstance& operator=(const CLinkedInstance&) = delete;

    // The tail of the ring, null when empty; follow GetNext until the tail comes back. Only
    // read once the members are made.
    static T* GetTail() { return static_cast<T*>(s_pTail); }
    T* GetNext() const { return static_cast<T*>(m_pNext); }
    T* GetPrevious() const { return static_cast<T*>(m_pPrevious); }

protected:
    CLinkedInstance()
    {
        if (!s_pTail)
        {
            m_pNext = m_pPrevious = this;
        }
        else
        {
            m_pPrevious = s_pTail;
            m_pNext = s_pTail->m_pNext;
            s_pTail->m_pNext->m_pPrevious = this;
            s_pTail->m_pNext = this;
        }
        s_pTail = this;
    }
    ~CLinkedInstance()
    {
        if (m_pNext == this)
        {
            s_pTail = nullptr;
            return;
        }
        m_pPrevious->m_pNext = m_pNext;
        m_pNext->m_pPrevious = m_pPrevious;
        if (s_pTail == this)
            s_pTail = m_pPrevious;
    }

private:
    inline static CLinkedInstance* s_pTail = nullptr;
    CLinkedInstance* m_pNext = nullptr;
    CLinkedInstance* m_pPrevious = nullptr;
};

class CDeviceResetCallback : public CLinkedInstance<CDeviceResetCallback>
{
public:
    virtual ~CDeviceResetCallback() = default;
    virtual void OnDeviceReset() = 0;
    // Calls every listener of the ring once, from the tail on.
    static void NotifyAll()
    {
        CDeviceResetCallback* tail = GetTail();
        if (!tail)
            return;
        CDeviceResetCallback* listener = tail;
        do
        {
            CDeviceResetCallback* next = listener->GetNext();
            listener->OnDeviceReset();
            listener = next;
        } while (listener != tail);
    }
};
} // namespace Gnar::Gfx
