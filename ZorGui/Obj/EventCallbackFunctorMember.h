// EventCallbackFunctorMember: a callback that calls a member function of its subscriber, the way
// panels bind their buttons, lists and sliders.
#pragma once

#include "ZorGui/Obj/EventCallbackFunctorBase.h"

namespace ZorGui
{
template <typename T> class EventCallbackFunctorMember : public EventCallbackFunctorBase
{
public:
    using Function = bool (T::*)(EventArgs* args);

    EventCallbackFunctorMember(T* object, Function function) : m_pObject(object), m_pFunction(function) {}

    // False without a function (or an object to call it on), else the function's result.
    bool Call(EventArgs* args) override
    {
        if (!m_pFunction || !m_pObject)
            return false;
        return (m_pObject->*m_pFunction)(args);
    }

private:
    T* m_pObject;
    Function m_pFunction;
};
} // namespace ZorGui
