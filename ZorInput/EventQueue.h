// TEventQueue: a device's queue of at most 50 events of one frame, over a pool of idle events
// made ahead, so that no event allocates once the pool is filled.
#pragma once

#include <memory>
#include <vector>

#include "Common/Utils/SlotList.h"

namespace ZorInput
{
enum EEventKind
{
    EVENT_PRESS = 1,
    EVENT_RELEASE = 2,
    EVENT_MOVE = 3,
};

template <typename TEvent> class TEventQueue
{
public:
    static constexpr int kCapacity = 50;

    TEventQueue() : m_kQueue(kCapacity)
    {
        for (int i = 0; i < kCapacity; ++i)
            m_kPool.push_back(std::make_unique<TEvent>());
    }
    ~TEventQueue() { Clear(); }
    TEventQueue(const TEventQueue&) = delete;
    TEventQueue& operator=(const TEventQueue&) = delete;

    int Free() const { return kCapacity - m_kQueue.Count(); }
    // An idle event to fill, or null when the queue is full (the event is dropped).
    TEvent* Acquire()
    {
        if (Free() <= 0)
            return nullptr;
        if (m_kPool.empty())
            return new TEvent();
        TEvent* event = m_kPool.back().release();
        m_kPool.pop_back();
        *event = TEvent();
        return event;
    }
    void Push(TEvent* event, EEventKind kind) { m_kQueue.Append(Entry{event, kind}); }

    // Takes events from the front, in order, and hands each back to the pool after deliver.
    template <typename TDeliver> void Drain(TDeliver deliver)
    {
        while (m_kQueue.Count() > 0)
        {
            const Entry entry = m_kQueue.RemoveAt(0);
            deliver(*entry.event, entry.kind);
            m_kPool.emplace_back(entry.event);
        }
    }
    void Clear()
    {
        while (m_kQueue.Count() > 0)
            m_kPool.emplace_back(m_kQueue.RemoveAt(0).event);
    }
    int Count() const { return m_kQueue.Count(); }

private:
    struct Entry
    {
        TEvent* event = nullptr;
        EEventKind kind = EVENT_PRESS;
        bool operator==(const Entry& other) const { return event == other.event; }
    };

    std::vector<std::unique_ptr<TEvent>> m_kPool;
    Common::TSlotList<Entry> m_kQueue;
};
} // namespace ZorInput
