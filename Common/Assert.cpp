// The assertion sink: every failed check is logged and handed to the listeners.
#include "Common/Assert.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Common
{
namespace
{
// The function-local static is built on first use, so a check that fails during static
// initialisation elsewhere still finds a ready mutex.
std::mutex& ListenerMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::vector<CAssertListener*>& Listeners()
{
    static std::vector<CAssertListener*> s_listeners;
    return s_listeners;
}

void Notify(const char* text)
{
    // Held through the callbacks and not recursive, so OnAssert must not raise another assertion
    // or add or remove a listener.
    std::lock_guard lock(ListenerMutex());
    for (CAssertListener* listener : Listeners())
        listener->OnAssert(text);
}
} // namespace

void ShowAssert(const char* text)
{
    const char* shown = text ? text : "";
    LogFormat("Assert: %s", shown);
    Notify(shown);
}

void EngineAssert(const char* prefix, const char* text)
{
    const char* shown = text ? text : "";
    LogMessage(prefix, "Assert: %s", shown);
    Notify(shown);
}

void AddAssertListener(CAssertListener* listener)
{
    std::lock_guard lock(ListenerMutex());
    Listeners().push_back(listener);
}

void RemoveAssertListener(CAssertListener* listener)
{
    std::lock_guard lock(ListenerMutex());
    auto& listeners = Listeners();
    // Drops every copy of the pointer, so a listener added twice is gone after one call; an
    // unknown pointer changes nothing.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}
} // namespace Common
