// Queued callbacks and their handlers.
#include "Platform/Online/CallbackQueue.h"

#include <algorithm>

namespace Platform
{
// Queues callback records and hands them to handlers by number: Post appends, and Run empties the
// queue and calls the handlers whose number matches the k_iCallback of the record type held in the
// variant.
int CallbackNumber(const OnlineCallback& callback)
{
    return std::visit([](const auto& record) { return std::decay_t<decltype(record)>::k_iCallback; },
                      callback);
}

int CCallbackQueue::Register(int number, Handler handler)
{
    const int handle = m_iNextHandle++;
    m_kHandlers.push_back(Entry{handle, number, std::move(handler)});
    return handle;
}

void CCallbackQueue::Unregister(int handle)
{
    std::erase_if(m_kHandlers, [handle](const Entry& entry) { return entry.handle == handle; });
}

bool CCallbackQueue::IsRegistered(int handle) const
{
    return std::any_of(m_kHandlers.begin(), m_kHandlers.end(),
                       [handle](const Entry& e) { return e.handle == handle; });
}

void CCallbackQueue::Post(const OnlineCallback& callback)
{
    m_kPending.push_back(callback);
}

void CCallbackQueue::Run()
{
    std::deque<OnlineCallback> pending;
    // Swapping first means a record posted by a handler waits for the next Run instead of
    // extending this loop.
    pending.swap(m_kPending);
    for (const OnlineCallback& callback : pending)
    {
        const int number = CallbackNumber(callback);
        // A handler may register or unregister others: walk a copy.
        const std::vector<Entry> handlers = m_kHandlers;
        // IsRegistered looks at the live list, so a handler removed by an earlier one is skipped.
        for (const Entry& entry : handlers)
            if (entry.number == number && IsRegistered(entry.handle))
                entry.handler(callback);
    }
}
} // namespace Platform
