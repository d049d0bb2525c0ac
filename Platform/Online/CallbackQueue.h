// CCallbackQueue: the queued callback records of the online service and the handlers registered
// by number. Posting may happen from the service's own code; running happens on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "Platform/Online/OnlineCallbacks.h"

namespace Platform
{
class CCallbackQueue
{
public:
    using Handler = std::function<void(const OnlineCallback& callback)>;

    // Registers a handler for one callback number; returns its handle (never 0).
    int Register(int number, Handler handler);
    void Unregister(int handle);
    bool IsRegistered(int handle) const;

    void Post(const OnlineCallback& callback);
    // Hands every record queued so far to the handlers of its number, in posting order.
    void Run();
    size_t GetPendingCount() const { return m_kPending.size(); }

private:
    struct Entry
    {
        int handle = 0;
        int number = 0;
        Handler handler;
    };
    std::vector<Entry> m_kHandlers;
    std::deque<OnlineCallback> m_kPending;
    int m_iNextHandle = 1;
};
} // namespace Platform
