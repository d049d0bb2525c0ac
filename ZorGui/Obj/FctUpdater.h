// FctUpdater: an updater that calls a member function of its object when dirty: the transform
// of every object, and what widgets recompute of their own.
#pragma once

#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
template <typename T> class FctUpdater : public ObjUpdater
{
public:
    using Function = void (T::*)();

    FctUpdater(T* object, Function function) : ObjUpdater(object), m_pObject(object), m_pFunction(function) {}

    void Update() override
    {
        if (TakeDirty() && m_pFunction)
            (m_pObject->*m_pFunction)();
    }

private:
    T* m_pObject;
    Function m_pFunction;
};
} // namespace ZorGui
