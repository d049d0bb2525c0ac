// EventCallbackFunctorBase: one callback subscribed to a named event of an interface object.
// The subscriber owns it; an object only keeps its pointer.
#pragma once

namespace ZorGui
{
class EventArgs;

class EventCallbackFunctorBase
{
public:
    virtual ~EventCallbackFunctorBase() = default;
    // True when the callback handled the event.
    virtual bool Call(EventArgs* args) = 0;
};
} // namespace ZorGui
